// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ReversePnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MBtnPanel.h"

namespace
{
const juce::Rectangle<float> placed;

PanelContent reverseTable()
{
    // Knobs count from 1: the engine publishes the reverse switch's modulation first.
    return {
        syncToggle ("b", true, "0010"),
        modKnob ("c", 1, "Duration", 0.4f, placed, "Sets the recording time.").withText (TextRule::repeatDuration, 2),
        modKnob ("d", 2, "Play Spd", 0.5f, placed, "Sets the playback speed.")
            .withText (TextRule::playSpeed)
            .withProperty ("cent", 1),
        modKnob ("e", 3, "Volume", 0.5f, placed, "ontrols the output volume.").withText (TextRule::volume),
        modKnob ("f", 4, "Mix", 1.0f, placed, "Adjusts the mix balance.").withText (TextRule::percent),
        modKnob ("g", 5, "Pan", 0.5f, placed, "Controls the pan position.").withText (TextRule::pan).withProperty ("cent", 1),
        numberBox ("h", "S", 0.0f, TextRule::repeatHighPass, 0, "Sets the cutoff frequency of the highpass filter."),
        numberBox ("i", "R", 1.0f, TextRule::repeatLowPass, 0, "Sets the cutoff frequency of the lowpass filter."),
        modToggle ("j", 0, "---", placed),
    };
}

fxlayout::TriggerBoxSpec reverseBox()
{
    fxlayout::TriggerBoxSpec s;
    s.side = fxlayout::TriggerBoxSpec::Side::fixed;
    s.sideWidth = 67;
    s.sideOutlined = true; // the Pan plate
    s.insetX = 54;
    s.insetY = 12;
    s.stripButtonWidth = 56;
    s.leftCaption = "HP";
    s.rightCaption = "LP";
    return s;
}
} // namespace

FX_ReversePnl::FX_ReversePnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TriggerBoxPnl (id, title, tree, undo, m, 262, reverseTable(), reverseBox(),
                        { "j", "reverse", false, "b", "h", "i" })
{
    presetExtension = ".fxrvrs";
    for (auto* box : { "h", "i" })
        findControl (box)->setMouseCursor (juce::MouseCursor::NormalCursor);
    switchTriggerOffWithPowerClick (*this, getTrigger());
}

void FX_ReversePnl::layoutTriggerPanel (const fxlayout::TriggerBoxAreas& a)
{
    const auto knobs = fxlayout::knobRow (a.knobRow, 4);
    int i = 0;
    for (auto* p : { "c", "d", "e", "f" })
        findControl (p)->setBounds (knobs[(size_t) i++]);
    const auto plate = a.side;
    findControl ("g")->setBounds (plate.getX() + 4, a.upper.getY() + 18, juce::jmax (0, plate.getWidth() - 8),
                                  juce::jmax (0, a.upper.getHeight() - 36));
}
