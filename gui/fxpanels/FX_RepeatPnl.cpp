// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_RepeatPnl.h"

#include "gui/fxpanels/FxCommonRows.h"
#include "gui/fxpanels/FxLayoutKit.h"

namespace
{
// Empty bounds for modKnob and modToggle; the real positions are set when the panel is laid out.
const juce::Rectangle<float> placed;

// Only the volume tooltip varies between the units sharing this table. The knobs use modulation
// offsets 1 to 5, as 0 belongs to the trigger "j".
PanelContent repeatTable (const juce::String& volumeTooltip)
{
    return {
        syncToggle ("b", true, "0010"),
        modKnob ("c", 1, "Duration", 0.4f, placed, "Sets the recording time.").withText (TextRule::repeatDuration, 2),
        modKnob ("d", 2, "Play Spd", 0.5f, placed, "Sets the playback speed.").withText (TextRule::playSpeed)
            .withProperty ("cent", 1),
        modKnob ("e", 3, "Volume", 0.5f, placed, volumeTooltip).withText (TextRule::volume),
        fxrows::mixKnob ("f", 4, 1.0f),
        modKnob ("g", 5, "Pan", 0.5f, placed, "Controls the pan position.").withText (TextRule::pan)
            .withProperty ("cent", 1),
        numberBox ("h", "S", 0.0f, TextRule::repeatHighPass, 0, "Sets the cutoff frequency of the highpass filter."),
        numberBox ("i", "R", 1.0f, TextRule::repeatLowPass, 0, "Sets the cutoff frequency of the lowpass filter."),
        // The engine publishes the trigger's modulation first; the knobs follow from + 1.
        modToggle ("j", 0, "---", placed),
    };
}

// Fields not set here keep the initial values of TriggerBoxSpec. The side area is the one
// layoutTriggerPanel puts the Pan knob in.
fxlayout::TriggerBoxSpec repeatBox()
{
    fxlayout::TriggerBoxSpec s;
    s.side = fxlayout::TriggerBoxSpec::Side::fixed;
    s.sideWidth = 67;
    s.sideOutlined = true;
    s.insetX = 54;
    s.insetY = 12;
    s.stripButtonWidth = 56;
    s.captionFraction = 0.3f;
    s.leftCaption = "HP";
    s.rightCaption = "LP";
    return s;
}
} // namespace

// Delegates to the protected constructor, so a derived unit differs only in the Identity it
// passes.
FX_RepeatPnl::FX_RepeatPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_RepeatPnl (id, title, tree, undo, m, { "repeat", "Controls the output volume." })
{
}

// The last braces name the trigger, sync toggle and filter boxes by key; they must match the keys
// in repeatTable.
FX_RepeatPnl::FX_RepeatPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m,
                            const Identity& identity)
    : FX_TriggerBoxPnl (id, title, tree, undo, m, 262, repeatTable (identity.volumeTooltip), repeatBox(),
                        { "j", identity.icon, false, "b", "h", "i" })
{
    for (auto* box : { "h", "i" })
        findControl (box)->setMouseCursor (juce::MouseCursor::NormalCursor);
    // Needs the trigger, which the base constructor has already made by now.
    switchTriggerOffWithPowerClick (*this, getTrigger());
}

// The four row knobs are placed from left to right in key order; Pan, "g", is placed apart in the
// side area.
void FX_RepeatPnl::layoutTriggerPanel (const fxlayout::TriggerBoxAreas& a)
{
    const auto knobs = fxlayout::knobRow (a.knobRow, 4);
    int i = 0;
    for (auto* p : { "c", "d", "e", "f" })
        findControl (p)->setBounds (knobs[(size_t) i++]);
    // Leaves 4 px at each side and 18 px above and below: a side 67 px wide gives a 59 px knob.
    const juce::Rectangle<int> pan { a.side.getX() + 4, a.upper.getY() + 18, a.side.getWidth() - 8,
                                     a.upper.getHeight() - 36 };
    // A low box can make the height negative, for example 30 - 36 = -6, so both sizes are raised
    // to at least 0.
    findControl ("g")->setBounds (pan.withSize (juce::jmax (0, pan.getWidth()), juce::jmax (0, pan.getHeight())));
}
