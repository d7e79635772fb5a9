// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ReverbColumnPnls.h"

#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/widgets/MKnobPanel.h"

#include <cmath>

namespace
{
// Empty bounds for modKnob; the knobs get their places in layoutExtras and the other column
// controls in layoutColumnTop.
const juce::Rectangle<float> placed;

// Puts the common reverb rows first and the unit's own after them. The keys "j", "k" and "l" are
// taken by the common rows, so a column must not use them; layoutExtras passes the same three.
PanelContent withColumn (PanelContent rows)
{
    auto table = fxlayout::reverbSectionRows ("j", "k", "l");
    for (auto& r : rows)
        table.push_back (std::move (r));
    return table;
}

PanelControl positionRow (PanelControl row)
{
    row.power = PanelControl::Power::enable; // greyed while off, like the knobs
    return row;
}
} // namespace

// The derived class supplies only its column rows, which must include "h" and "i", since
// layoutExtras places both without checking for them.
FX_ReverbColumnPnl::FX_ReverbColumnPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo,
                                        MasterData& m, PanelContent columnRows)
    : FX_TablePnl (id, title, tree, undo, m, 271, withColumn (std::move (columnRows)))
{
}

// Splits the body into the reverb section on the left and the column on the right, places the two
// column knobs from the bottom up, and leaves the space above them to the derived class through
// layoutColumnTop. The paths are set last, once that call has added its shapes and captions.
void FX_ReverbColumnPnl::layoutExtras()
{
    if (isFolded())
        return;
    auto a = getBodyArea().reduced (theme->unitMargin);
    a.setSize (juce::jmax (0, a.getWidth()), juce::jmax (0, a.getHeight()));
    auto block = a.removeFromRight (juce::jmin (columnBlock, a.getWidth()));
    auto gap = block.removeFromLeft (juce::jmin (9, block.getWidth()));
    // A full 9 px gap loses 4 px on each side and leaves a 1 px line. Limiting the cut to half the
    // gap keeps a narrow one from going negative.
    divider = gap.reduced (juce::jmin (4, gap.getWidth() / 2), 0);
    column = block;

    // The areas must be worked out before placeReverbSection reads them, and their paths are used
    // again below.
    areas = fxlayout::reverbSection (a, theme->unitRowHeight, theme->displayCornerRadius);
    fxlayout::placeReverbSection (*this, areas, "j", "k", "l");

    // Column knobs from the bottom: ModDep, then ModRate 2 px above it.
    const int H = theme->unitRowHeight;
    auto rest = column;
    auto take = [&rest] (int n) { return rest.removeFromBottom (juce::jmin (n, rest.getHeight())); };
    const auto lower = take (H);
    // Takes H + 2 px and keeps the top H, so the 2 px left over separate the two knobs.
    const auto upper = take (H + 2).removeFromTop (H);
    // Knobs start 3 px in from the divider side and are at most 56 px wide, less if the column is
    // narrower.
    auto knobAt = [] (juce::Rectangle<int> row, juce::Rectangle<int> col)
    {
        return juce::Rectangle<int> (col.getX() + 3, row.getY(), juce::jmin (56, juce::jmax (0, col.getWidth() - 3)),
                                     row.getHeight());
    };
    findControl ("i")->setBounds (knobAt (lower, column));
    findControl ("h")->setBounds (knobAt (upper, column));

    // Copies, so the column's shapes are added without changing the paths held in areas.
    juce::Path cards (areas.background), captions (areas.captions);
    cards.addRectangle (divider);
    layoutColumnTop (rest, cards, captions);
    getCardPath().setPath (cards);
    getLabelPath().setPath (captions);
}

//==============================================================================
juce::String FX_TremverbPnl::rateText (double x, bool synced)
{
    // The two figures for the free rate play no part while synced.
    return synced ? fxtext::syncedRate (x) : fxtext::freeRate (x, 0.05, 19.95);
}

// The rate's text asks isRateSynced each time it is made, so it uses the state of the toggle at
// that moment rather than one fixed at construction.
FX_TremverbPnl::FX_TremverbPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_ReverbColumnPnl (id, title, tree, undo, m,
                          {
                              modKnob ("h", 6, "ModRate", 0.3f, placed, "Sets the tremolo speed.")
                                  .withText ([this] (double x) { return rateText (x, isRateSynced()); }),
                              modKnob ("i", 7, "ModDep", 0.3f, placed, "Sets the tremolo depth.").withText (TextRule::percent),
                              positionRow (selectorRow<TverbPosButton> ("m", 0)),
                              syncToggle ("n", false, "0011"),
                          })
{
}

// Divides the space above the knobs into the header, the position selector and the sync toggle,
// from top to bottom.
void FX_TremverbPnl::layoutColumnTop (juce::Rectangle<int> rest, juce::Path& cards, juce::Path& captions)
{
    rest.removeFromBottom (juce::jmin (4, rest.getHeight()));
    const int h = rest.getHeight();
    // About two thirds go to the selector and toggle: for h = 60, 39 + 1 = 40 px, leaving 20 for
    // the header. After the 2 px gap the remaining 38 split into 19 and 19.
    auto lowerBlock = rest.removeFromBottom (juce::jmin (h, (int) (h * 0.6666) + 1));
    header = rest;
    lowerBlock.removeFromTop (juce::jmin (2, lowerBlock.getHeight()));
    const int q = lowerBlock.getHeight();
    // The cast rounds down, so an odd height gives its spare pixel to the selector.
    auto syncArea = lowerBlock.removeFromBottom ((int) (q * 0.5));
    selectorArea = lowerBlock;

    findControl ("m")->setBounds (selectorArea.getX() + 1, selectorArea.getY() + 2,
                                  juce::jmax (0, selectorArea.getWidth() - 2), juce::jmax (0, selectorArea.getHeight() - 4));
    findControl ("n")->setBounds (syncArea.getX(), syncArea.getY() + 1, syncArea.getWidth(),
                                  juce::jmax (0, syncArea.getHeight() - 2));
    fxlayout::addCard (cards, header.toFloat(), theme->displayCornerRadius, true, true, false, false);
    // The selector's backing is a plain rectangle, since the sync toggle continues below it.
    if (! selectorArea.isEmpty())
        cards.addRectangle (selectorArea);
    fxlayout::addLabel (captions, "Tremolo", header.toFloat(), juce::Justification::centred, 12.0f);
}

//==============================================================================
juce::String FX_ModverbPnl::rateText (double x)
{
    // An exponential curve in hundredths of a hertz, giving finer control at the slow end. At 0 it
    // is 5 (0.05 Hz) and at 1 it is 501 (5.01 Hz). At 0.5 the square root of 300, 17.32, gives
    // 16.32 / 299 * 496 + 5 = 32.07, which is cut to 32 and shown as 0.32.
    const double r = (std::exp (std::log (300.0) * fxtext::unit (x)) - 1.0) / 299.0 * 496.0 + 5.0;
    // The top of the range is 501 exactly; in doubles it lands a hair below and would be cut
    // to 5 Hz, so a rounding error's worth is added before the cut.
    auto text = fxtext::general (std::floor (r + 1.0e-9) * 0.01);
    // Pads the number to five characters, so "0.32" reads "0.32 Hz" and the unit stays in place as
    // the digits change.
    while (text.length() < 5)
        text << " ";
    return text + "Hz";
}

// This unit has no sync toggle, so its rate text depends on the value alone and needs no access to
// the panel.
FX_ModverbPnl::FX_ModverbPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_ReverbColumnPnl (id, title, tree, undo, m,
                          {
                              modKnob ("h", 6, "ModRate", 0.3f, placed, "Sets the modulation speed.").withText (rateText),
                              modKnob ("i", 7, "ModDep", 0.3f, placed, "Sets the modulation depth.")
                                  .withText (TextRule::percent),
                              positionRow (selectorRow<MverbPosButton> ("m", 0)),
                          })
{
}

// Takes a 5 px gap and a 23 px strip from the bottom. The strip loses 2 px at the top as a gap to
// the header, leaving 21 px, and the selector inside it is 17 px high. The header gets all the
// remaining height.
void FX_ModverbPnl::layoutColumnTop (juce::Rectangle<int> rest, juce::Path& cards, juce::Path& captions)
{
    rest.removeFromBottom (juce::jmin (5, rest.getHeight()));
    auto strip = rest.removeFromBottom (juce::jmin (23, rest.getHeight()));
    strip.removeFromTop (juce::jmin (2, strip.getHeight()));
    selectorArea = strip;
    header = rest;
    findControl ("m")->setBounds (strip.getX() + 1, strip.getY() + 2, juce::jmax (0, strip.getWidth() - 2),
                                  juce::jmax (0, strip.getHeight() - 4));
    const float corner = theme->displayCornerRadius;
    // With no toggle below it, the selector strip closes the block and has rounded corners of its
    // own, unlike the tremolo's.
    fxlayout::addCard (cards, header.toFloat(), corner, true, true, false, false);
    fxlayout::addCard (cards, selectorArea.toFloat(), corner, false, false, true, true);
    fxlayout::addLabel (captions, "Mod Pos", header.toFloat(), juce::Justification::centred, 12.0f);
}
