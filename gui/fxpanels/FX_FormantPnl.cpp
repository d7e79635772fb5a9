// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_FormantPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"

#include <cmath>

// Shows the vowel the engine reports as a large letter beside the Vowel knob, and lays the panel
// out around it. A frame turns the published value into an index, and only a change of index
// rebuilds the letter's outline. The stored index doubles as a redraw request: at -1 no letter
// counts as drawn, so the next frame draws one. The panel's power and fold state decide whether
// the display is visible, and hiding it is what resets that index.
VowelDisplay::VowelDisplay (MasterData& m, int id) : FxDisplayBase (m, id)
{
    letter.setFill (juce::Colour (0xffeeeeee));
    addAndMakeVisible (letter);
    setInterceptsMouseClicks (false, false);
}

const juce::StringArray& VowelDisplay::names()
{
    static const juce::StringArray vowels { "A", "E", "I", "O", "U" };
    return vowels;
}

juce::Path VowelDisplay::letterPath (const juce::String& name, float w, float h)
{
    juce::Path p;
    // "Medium" is drawn with the regular face.
    fxlayout::addLabel (p, name, { 0.0f, 0.0f, w, h }, juce::Justification::centred, 32.0f, "Medium");
    return p;
}

// The conversion cuts the fraction off: 2.9 still shows index 2, "I", and "U" needs the full 4.0.
void VowelDisplay::frame()
{
    // Clamped before the conversion: a value far out of range has no int.
    const int index = (int) juce::jlimit (0.0f, 4.0f, readValue (vowelKey));
    if (index != shown)
    {
        shown = index;
        draw();
    }
}

void VowelDisplay::draw()
{
    // A resize can come before the first frame. There is no vowel to draw then, and frame() calls
    // again once it has one.
    if (shown < 0)
        return;
    letter.setPath (letterPath (names()[juce::jlimit (0, 4, shown)], (float) getWidth(), (float) getHeight()));
}

void VowelDisplay::visibilityChanged()
{
    // Out of sight: drawn afresh when it comes back.
    if (! isVisible())
        shown = -1;
    updateRunning();
}

// The outline is fitted to the component's size, so a new size needs a new outline even though the
// index is unchanged.
void VowelDisplay::resized() { draw(); }

//==============================================================================
namespace
{
const juce::Rectangle<float> none;

// The knobs get empty bounds because layoutExtras() places them. The Vowel text cuts to an index
// as the display does: 0.25 gives 1, "E", and 0.5 gives 2, "I".
PanelContent formantTable()
{
    return {
        selectorRow<VowelModeButton> ("b", 0),
        modKnob ("c", 0, "Vowel", 0.0f, none, "Sets the vowel.")
            .withInterval (0.25)
            .withText ([names = VowelDisplay::names()] (double x) { return names[juce::jlimit (0, 4, (int) (4.0 * fxtext::unit (x)))]; }),
        modKnob ("d", 1, "Smooth", 0.5f, none, "Sets the smoothness of the vowel change.").withText (TextRule::percent),
        modKnob ("e", 2, "Gain", 0.5f, none, "Sets the output gain.")
            .withText (TextRule::eqGain)
            .withProperty ("cent", 1),
        modKnob ("f", 3, "Mix", 1.0f, none, "Adjusts the mix balance.").withText (TextRule::percent),
    };
}
} // namespace

FX_FormantPnl::FX_FormantPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, formantTable()), display (m, id)
{
    underlay.setFill (theme->darkFill);
    addAndMakeVisible (underlay);
    // toBehind() only reorders siblings, so both components are added to the panel first.
    underlay.toBehind (&getLabelPath());
    addAndMakeVisible (display);
    display.toBehind (getControl (0));
}

void FX_FormantPnl::updatePowerState()
{
    FX_TablePnl::updatePowerState();
    // The letter goes with the labels; the knob box stays.
    display.setVisible (isPowerOn() && ! isFolded());
}

void FX_FormantPnl::layoutExtras()
{
    // Keep this the same as the condition in updatePowerState(), or the letter's visibility would
    // depend on which of the two ran last.
    display.setVisible (! isFolded() && isPowerOn());
    underlay.setVisible (! isFolded());
    if (isFolded())
        return;

    const auto a = fxlayout::cardOverStrip (getBodyArea(), theme->unitMargin, theme->unitRowHeight, 6);
    const int X = a.box.getX(), Y = a.box.getY(), W = a.box.getWidth(), t = a.box.getHeight();
    // The knob box takes 67 px at most and the display gets the rest: W = 200 leaves a card of 133
    // px and a display area of 131.
    const int lc = juce::jmin (W, 67);
    const float corner = theme->displayCornerRadius;

    const int bw = juce::jmax (0, juce::jmax (0, lc - 2) - 1), bh = juce::jmax (0, juce::jmax (0, t - 2) - 1);
    juce::Path box, outline;
    fxlayout::addCard (box, { (float) (X + 1), (float) (Y + 1), (float) bw, (float) bh }, corner, true, false, false, false);
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, box);
    underlay.setPath (outline);

    juce::Path cards;
    fxlayout::addCard (cards, { (float) (X + lc), (float) Y, (float) (W - lc), (float) t }, corner, false, true, false, false);
    fxlayout::addCard (cards, a.strip.toFloat(), corner, false, false, true, true);
    getCardPath().setPath (cards);

    displayArea = { (float) (X + lc + 1), (float) (Y + 1), (float) juce::jmax (0, W - lc - 2), (float) juce::jmax (0, t - 2) };
    display.setBounds (displayArea.toNearestInt());
    // With lc = 67 the outline is 64 px wide and the knob 56, so 4 px stay free on either side,
    // and 18 px above and below.
    findControl ("c")->setBounds (X + 5, Y + 19, juce::jmax (0, bw - 8), juce::jmax (0, bh - 36));

    const auto cells = fxlayout::knobRow (a.knobRow, 3);
    findControl ("d")->setBounds (cells[0]);
    findControl ("e")->setBounds (cells[1]);
    findControl ("f")->setBounds (cells[2]);

    findControl ("b")->setBounds (X + 1, a.strip.getY() + 1, juce::jmax (0, W - 2), juce::jmax (0, a.strip.getHeight() - 2));
    getLabelPath().setPath ({});
}
