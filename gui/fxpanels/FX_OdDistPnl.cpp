// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_OdDistPnl.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/fxpanels/FxSelector.h"

namespace
{
// Passed to modKnob as empty bounds; layoutExtras places the knobs, the tone boxes and the mode
// strip.
const juce::Rectangle<float> placedByPanel;

// A span of 20 less an offset of 10, so the boxes' default of 0.5 is 0 dB and 0.75 is 5 dB.
juce::String toneText (double x) { return fxtext::centredOneDecimal (x, 20.0, 10.0, " dB"); }

// The box is created with TextRule::none because toneText supplies the reading straight
// afterwards.
PanelControl toneBox (const char* property, const char* name, const char* tooltip)
{
    return numberBox (property, name, 0.5f, TextRule::none, 25, tooltip)
        .withText (toneText)
        .withProperty ("bi", 1)
        .popupLate();
}

// The tone keys run HI, MID, LO, the reverse of the order on screen; layoutExtras maps them back.
// "b" is left out of the common reset and handled in initialize.
PanelContent odTable()
{
    return {
        selectorRow<OdModeButton> ("b", 0).noInitReset(),
        modKnob ("c", 0, "Drive", 0.0f, placedByPanel, "Sets the drive level.").withText (TextRule::plainAmount),
        modKnob ("d", 1, "Gain", 0.5f, placedByPanel, "Sets the output gain.")
            .withText ([] (double x) { return fxtext::signedOneDecimal (x, 24.0, 12.0, " dB"); })
            .withProperty ("cent", 1),
        modKnob ("e", 2, "Mix", 1.0f, placedByPanel, "Adjusts the mix balance.")
            .withText ([] (double x) { return fxtext::percentOf (x, 100.0); }),
        toneBox ("f", "HI", "Adjusts the high gain."),
        toneBox ("g", "MID", "Adjusts the mid gain."),
        toneBox ("h", "LO", "Adjusts the low gain."),
    };
}
} // namespace

FX_OdDistPnl::FX_OdDistPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, odTable())
{
}

// The unchecked cast depends on odTable creating "b" as an OdModeButton.
OdModeButton& FX_OdDistPnl::getModeSelector() const
{
    return *static_cast<OdModeButton*> (findControl ("b"));
}

// The base resets the other controls; the mode is set separately because its row is marked
// noInitReset.
void FX_OdDistPnl::initialize()
{
    FX_TablePnl::initialize();
    // Through the binding, one undoable write; the strip follows asynchronously.
    getModeSelector().getHiddenSlider().setValue (0.0, juce::sendNotificationAsync);
}

// Places all the controls and rebuilds both paths from the body area. A folded panel returns
// early, so displayArea keeps its last unfolded value.
void FX_OdDistPnl::layoutExtras()
{
    if (isFolded())
        return;

    const auto f = fxlayout::filterAreas (getBodyArea(), theme->unitMargin, theme->unitRowHeight);
    const auto knobs = fxlayout::knobRow (f.knobRow, 3);
    findControl ("c")->setBounds (knobs[0]);
    findControl ("d")->setBounds (knobs[1]);
    findControl ("e")->setBounds (knobs[2]);

    // The tone box rounded at the top, the character strip under it rounded at the bottom.
    const float R = theme->displayCornerRadius;
    // Built from scratch and then set as a whole, so shapes from an earlier size do not pile up.
    // Empty areas add nothing.
    juce::Path frame;
    const auto box = f.box.toFloat(), strip = f.strip.toFloat();
    if (! box.isEmpty())
        frame.addRoundedRectangle (box.getX(), box.getY(), box.getWidth(), box.getHeight(), R, R, true, true, false, false);
    if (! strip.isEmpty())
        frame.addRoundedRectangle (strip.getX(), strip.getY(), strip.getWidth(), strip.getHeight(), R, R, false, false,
                                   true, true);
    getCardPath().setPath (frame);
    findControl ("b")->setBounds (f.strip.reduced (1));

    // Must be set before the columns below, which are measured from it.
    displayArea = { box.getX() + 1.0f, box.getY() + 1.0f, juce::jmax (0.0f, box.getWidth() - 2.0f),
                    juce::jmax (0.0f, box.getHeight() - 2.0f) };

    // Three tone columns LO, MID, HI: a label band 20 px down and the boxes under it.
    const auto a = displayArea;
    // Takes off 4 px at each side, and 20 px above and below the labels and boxes.
    const float w8 = juce::jmax (0.0f, a.getWidth() - 8.0f), h40 = juce::jmax (0.0f, a.getHeight() - 40.0f);
    // Thirds formed by subtraction, so they add up to w8: a w8 of 180 gives three columns of about
    // 60.
    const float widths[3] = { w8 - 0.666666f * w8, 0.666666f * w8 - 0.333333f * w8, 0.333333f * w8 };
    const char* const names[3] = { "LO", "MID", "HI" };
    // Runs parallel to names: entry i of both belongs to column i, so reorder them together.
    const char* const boxes[3] = { "h", "g", "f" };
    // Seven percent of the first column, cut to whole pixels and used for all three: 60 gives 4.
    const int inset = (int) (0.07 * juce::roundToInt (widths[0]));
    const float band = 0.3f * h40;
    juce::Path labels;
    float x = a.getX() + 4.0f;
    for (int i = 0; i < 3; ++i)
    {
        fxlayout::addLabel (labels, names[i], { x, a.getY() + 20.0f, widths[i], band }, juce::Justification::centredLeft, 12.0f);
        // The box starts 7 px under the label band and ends 7 px early. With h40 = 100 the band is
        // 30 and the box 56 high; a 60 px column with an inset of 4 leaves 52 px of width. The
        // clamps stop small panels producing negative sizes.
        findControl (boxes[i])->setBounds (
            juce::roundToInt (x) + inset, juce::roundToInt (a.getY() + 20.0f + band) + 7,
            juce::jmax (0, juce::jmax (0, juce::roundToInt (widths[i]) - inset) - inset),
            juce::jmax (0, juce::roundToInt (h40 - band) - 14));
        x += widths[i];
    }
    getLabelPath().setPath (labels);
}
