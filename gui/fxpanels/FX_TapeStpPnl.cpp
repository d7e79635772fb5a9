// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_TapeStpPnl.h"

#include "gui/widgets/MBtnPanel.h"

namespace
{
const juce::Rectangle<float> placed;

PanelContent tapeStopTable()
{
    // The sync toggle is given no rectangle and the other two an empty one; layoutTriggerPanel
    // places just the knob.
    return {
        syncToggle ("b", true, "0011"),
        modKnob ("c", 1, "Time", 0.5f, placed, "Sets the amount of time until tape reel stops.")
            .withText (TextRule::tapeStopTime, 2),
        // The engine publishes the trigger's modulation first.
        modToggle ("d", 0, "---", placed),
    };
}

fxlayout::TriggerBoxSpec tapeStopBox()
{
    fxlayout::TriggerBoxSpec s;
    s.insetX = 2;
    s.insetY = 12;
    s.topOffset = 1;
    s.stripButtonWidth = -1; // the toggle takes the whole strip
    return s;
}
} // namespace

// "d" and "b" name the trigger and sync rows of tapeStopTable, so a renamed property has to change
// in both places.
FX_TapeStpPnl::FX_TapeStpPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TriggerBoxPnl (id, title, tree, undo, m, 89, tapeStopTable(), tapeStopBox(), { "d", "pause", false, "b", {}, {} })
{
    switchTriggerOffWithPowerClick (*this, getTrigger());
}

void FX_TapeStpPnl::layoutTriggerPanel (const fxlayout::TriggerBoxAreas& a)
{
    // The knob centred in the column.
    const auto row = a.knobRow;
    // 28 is half the knob's width of 56. A row at x = 0 that is 84 wide puts the knob at 14 to 70.
    findControl ("c")->setBounds (row.getX() + row.getWidth() / 2 - 28, row.getY(), 56, row.getHeight());
}
