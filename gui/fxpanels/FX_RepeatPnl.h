// The repeat's panel: a latching trigger in its box beside the Pan plate, the sync toggle
// and HP / LP boxes under them, and the Duration, Play Spd, Volume and Mix knobs. The
// reverse's panel is the same box with its own icon.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxTriggerBox.h"

class FX_RepeatPnl : public FX_TriggerBoxPnl
{
public:
    FX_RepeatPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

protected:
    // What a unit on the repeat's box has of its own.
    struct Identity
    {
        juce::String icon;          // the trigger's "svgname"
        juce::String volumeTooltip;
    };
    FX_RepeatPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&,
                  const Identity&);

    void layoutTriggerPanel (const fxlayout::TriggerBoxAreas&) override;
};
