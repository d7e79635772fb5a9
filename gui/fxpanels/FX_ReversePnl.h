// The reverse's panel: the latching reverse switch in its box with the Pan knob on a plate
// beside it, the "sync" toggle and the HP / LP boxes under both, and the Duration, Play Spd,
// Volume and Mix knobs at the bottom.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxTriggerBox.h"

class FX_ReversePnl : public FX_TriggerBoxPnl
{
public:
    FX_ReversePnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

protected:
    void layoutTriggerPanel (const fxlayout::TriggerBoxAreas&) override;
};
