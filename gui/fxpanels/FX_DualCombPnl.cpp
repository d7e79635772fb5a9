// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_DualCombPnl.h"

#include "gui/widgets/MKnobPanel.h"

namespace
{
using Place = PanelControl::Place;
// Describes the dual comb's controls in one table and leaves their placing to the base class
// through the Place given to each row. The constructor then adds what the table does not hold: a
// text function for the two delay knobs and the looks of the three toggles. That text function
// asks isLong() for the state of the comb's own switch each time it runs, so no copy of the range
// is kept.
const juce::Rectangle<float> none;

PanelControl knob (const char* p, int k, const char* name, float def, TextRule rule, const char* tip, Place where)
{
    return modKnob (p, k, name, def, none, tip).withText (rule).at (where);
}

// Delay1 and Delay2 have TextRule::none because the constructor gives them a text function of
// their own.
PanelContent dualCombTable()
{
    // A range switch changes only its own property; the delay knob shows the new range the
    // next time its text is formed.
    return {
        knob ("e", 0, "Delay1", 0.3f, TextRule::none, "Sets the delay time of the first comb filter.", Place::upperRow)
            .withText (TextRule::none, 2),
        knob ("f", 1, "Delay2", 0.3f, TextRule::none, "Sets the delay time of the second comb filter.", Place::upperRow)
            .withText (TextRule::none, 2),
        knob ("g", 2, "FB", 0.5f, TextRule::percent, "Sets the feedback level.", Place::upperRow),
        knob ("h", 3, "Tone", 0.5f, TextRule::roundedSignedAmount, "Controls the tone of the feedback signal.", Place::lowerRow)
            .withProperty ("cent", 1),
        knob ("i", 4, "Gain", 0.5f, TextRule::gain, "Sets the output gain.", Place::lowerRow).withProperty ("cent", 1),
        knob ("j", 5, "Mix", 0.5f, TextRule::percent, "Adjusts the mix balance.", Place::lowerRow),
        toggle ("b", "Long", false, none, "Extends the delay range of the first comb filter to 300 ms.")
            .at (Place::toggleRow).withProperty ("cnrflg", "0010").withHover(),
        toggle ("c", "Long", false, none, "Extends the delay range of the second comb filter to 300 ms.")
            .at (Place::toggleRow).withProperty ("cnrflg", "0000").withHover(),
        toggle ("d", "xfb", false, none, "Enables cross feedback.").at (Place::toggleRow).withProperty ("cnrflg", "0001")
            .withHover(),
        numberBox ("k", "HP", 0.0f, TextRule::highPass, 24, "Sets the cutoff frequency of the highpass filter.")
            .at (Place::cardLeft),
        numberBox ("l", "LP", 0.8f, TextRule::lowPass, 24, "Sets the cutoff frequency of the lowpass filter.")
            .at (Place::cardRight),
    };
}
} // namespace

FX_DualCombPnl::FX_DualCombPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, dualCombTable())
{
    // Pairs each delay knob with its range switch: "e" reads "b" and "f" reads "c". The lambda
    // copies the property pointer, which stays valid because it points to a string literal, and
    // looks the button up on each call.
    for (auto [knobProperty, toggleProperty] : { std::pair<const char*, const char*> { "e", "b" }, { "f", "c" } })
        if (auto* k = dynamic_cast<MKnobPanel*> (findControl (knobProperty)))
            k->knob.textFromValueFunction = [this, t = toggleProperty] (double v)
            { return fxtext::combDelay (v, isLong (t)); };

    for (auto* p : { "b", "c", "d" })
        if (auto* b = dynamic_cast<juce::TextButton*> (findControl (p)))
        {
            // Only "d" uses the icon look; both range switches use the text look. The casts give
            // the two branches one common pointer type.
            b->setLookAndFeel (juce::String (p) == "d" ? static_cast<juce::LookAndFeel*> (&iconLook.get())
                                                       : static_cast<juce::LookAndFeel*> (&textLook.get()));
            b->getProperties().set ("fnth", 12.0);
            b->getProperties().set ("cnr", theme->toggleCornerSize);
            b->setColour (juce::TextButton::buttonColourId, theme->darkFill);
        }
}

FX_DualCombPnl::~FX_DualCombPnl()
{
    // Both looks are members of this class and go before the base class does, so the toggles must
    // let go of them first.
    for (auto* p : { "b", "c", "d" })
        if (auto* b = findControl (p))
            b->setLookAndFeel (nullptr);
}

bool FX_DualCombPnl::isLong (const char* toggleProperty) const
{
    // A control that is absent or not a button counts as switched off, which selects the normal
    // range.
    if (auto* b = dynamic_cast<juce::Button*> (findControl (toggleProperty)))
        return b->getToggleState();
    return false;
}
