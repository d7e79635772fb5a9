// The tape stop's panel: a narrow column with the latching trigger that stops the tape in
// its outlined box, the "sync" toggle under it and the stopping time knob at the bottom.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxTriggerBox.h"

class FX_TapeStpPnl : public FX_TriggerBoxPnl
{
public:
    FX_TapeStpPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

protected:
    void layoutTriggerPanel (const fxlayout::TriggerBoxAreas&) override;
};
