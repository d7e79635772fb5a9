// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxLayoutKit.h"

#include "gui/looks/ZvLookFonts.h"

namespace fxlayout
{
// Cuts from a by-value copy of the row, so the caller's rectangle stays whole. The result has
// count cells even when the row runs out: a 200 px row and a count of 4 give widths 56, 56, 56 and
// 26, and a fifth cell would be 0 wide. Callers can therefore index the result without checking
// its size.
std::vector<juce::Rectangle<int>> knobRow (juce::Rectangle<int> row, int count)
{
    std::vector<juce::Rectangle<int>> cells;
    for (int i = 0; i < count; ++i)
    {
        cells.push_back (row.removeFromLeft (juce::jmin (knobWidth, row.getWidth())));
        row.removeFromLeft (juce::jmin (knobGap, row.getWidth()));
    }
    return cells;
}

// The knobs keep their 56 px even when the column is narrower; only their heights follow the
// content.
std::array<juce::Rectangle<int>, 3> narrowColumn (juce::Rectangle<int> content, int margin)
{
    auto work = content.reduced (margin);
    work.removeFromTop (1);
    // The factor lies just under a third and the cast truncates, so a height that divides by three
    // loses a pixel per row: 300 gives 99, not 100, and the 3 px left over stay free at the
    // bottom.
    const int t = (int) ((float) work.getHeight() * 0.333333f);
    std::array<juce::Rectangle<int>, 3> knobs;
    for (auto& k : knobs)
    {
        const auto row = work.removeFromTop (juce::jmin (t, work.getHeight()));
        k = { work.getX(), row.getY() + 1, knobWidth, juce::jmax (0, row.getHeight() - 2) };
    }
    return knobs;
}

// Works out the heights first and places the areas afterwards. With k = 40 and H = 192 the lower
// row takes 40, the upper slice 42 and the gap 5, which leaves a box 105 high and a display 103
// high.
ReadoutAreas readoutAreas (juce::Rectangle<int> content, int margin, int k)
{
    const int x0 = content.getX() + margin, y0 = content.getY() + margin;
    const int W = juce::jmax (0, content.getWidth() - 2 * margin), H = juce::jmax (0, content.getHeight() - 2 * margin);
    // The bottom row is served first and the box last, so a short lane loses the box before the
    // knobs: H = 60 and k = 40 give b = 40, a = 20 and nothing for the box.
    const int b = juce::jmin (H, k);
    const int a = juce::jmin (H - b, k + 2);
    const int r = H - b - a;
    const int g = juce::jmin (r, 5);
    ReadoutAreas areas;
    areas.lowerRow = { x0, y0 + H - b, W, b };
    areas.upperRow = { x0, y0 + H - b - a, W, juce::jmax (0, a - 2) };
    areas.box = { x0, y0, W, r - g };
    areas.display = { (float) x0 + 1.0f, (float) y0 + 1.0f, (float) juce::jmax (0, W - 2),
                      (float) juce::jmax (0, r - g - 2) };
    return areas;
}

// With 201 px inside the margin, h is 200 and half is 100: the knobs start 14 and 114 px down and
// are both 74 high. A half of 26 px or less gives a knob of height 0.
std::array<juce::Rectangle<int>, 2> halvesColumn (juce::Rectangle<int> content, int margin)
{
    const auto a = content.reduced (margin);
    const int h = juce::jmax (0, a.getHeight() - 1);
    const int half = (int) (0.5 * h);
    // When h is odd the lower half has one pixel more; the jmin drops it so that both knobs come
    // out the same height.
    return { juce::Rectangle<int> { a.getX(), a.getY() + 14, knobWidth, juce::jmax (0, half - 26) },
             juce::Rectangle<int> { a.getX(), a.getY() + 14 + half, knobWidth,
                                    juce::jmax (0, juce::jmin (h - half, half) - 26) } };
}

// Each call shortens work from below, so the order of the calls is the layout. With k = 40 and 200
// px of height the lower row is at 160..200, the upper at 118..158, the strip at 91..113 and the
// card at 0..90.
ModFxAreas modFxAreas (juce::Rectangle<int> content, int margin, int k)
{
    auto work = content.reduced (margin);
    ModFxAreas a;
    a.lowerRow = work.removeFromBottom (k);
    // Takes k + 2 and keeps the top k, which leaves 2 px free between the two knob rows. The strip
    // below gets its 1 px distance from the card in the same way.
    a.upperRow = work.removeFromBottom (k + 2).removeFromTop (k);
    work.removeFromBottom (5);
    a.strip = work.removeFromBottom (23).removeFromBottom (22);
    a.card = work;
    a.cardContent = a.card.toFloat().reduced (1.0f).reduced (4.0f, 0.0f);
    if (a.cardContent.getWidth() < 0.0f || a.cardContent.getHeight() < 0.0f)
        a.cardContent = a.cardContent.withSize (juce::jmax (0.0f, a.cardContent.getWidth()),
                                                juce::jmax (0.0f, a.cardContent.getHeight()));
    return a;
}

HpLpAreas hpLpAreas (juce::Rectangle<float> c)
{
    HpLpAreas a;
    const float half = c.getWidth() * 0.5f;
    const float labelH = c.getHeight() * 0.3f;
    a.leftLabel = { c.getX(), c.getY(), half, labelH };
    a.rightLabel = { c.getX() + half, c.getY(), half, labelH };
    const juce::Rectangle<float> leftBox { c.getX(), c.getY() + labelH, half, c.getHeight() * 0.7f };
    // Moved as a float before rounding, so both boxes round the same width and stay equally wide.
    const auto rightBox = leftBox.translated (half, 0.0f);
    auto round = [] (juce::Rectangle<float> r)
    {
        return juce::Rectangle<int> (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                     juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()));
    };
    const auto l = round (leftBox), r = round (rightBox);
    // One inset, from the left box, serves both sides: a card content 190 px wide gives boxes of
    // 95, e = 9 and number boxes 77 wide.
    const int e = (int) (0.1 * l.getWidth());
    a.left = l.reduced (e, 5);
    a.right = r.reduced (e, 5);
    return a;
}

void addCard (juce::Path& path, juce::Rectangle<float> r, float corner, bool tl, bool tr, bool bl, bool br)
{
    if (r.isEmpty())
        return;
    // A single radius for both axes keeps the corners circular: a corner of 6 on a card 8 px high
    // becomes 4 in x and in y.
    const float c = juce::jmin (corner, r.getWidth() * 0.5f, r.getHeight() * 0.5f);
    path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), c, c, tl, tr, bl, br);
}

FilterAreas filterAreas (juce::Rectangle<int> content, int margin, int knobRowHeight)
{
    auto f = cardOverStrip (content, margin, knobRowHeight, 6);
    // The box is already in whole pixels, so the rounding between the two 1 px insets moves
    // nothing.
    f.display = f.box.toFloat().reduced (1.0f).toNearestInt().reduced (1);
    f.display.setSize (juce::jmax (0, f.display.getWidth()), juce::jmax (0, f.display.getHeight()));
    return f;
}

// Slices from the bottom up. A height of 200 with a knob row of 40 and a gap of 6 puts the knobs
// at 160..200, the strip at 132..154 and the box at 0..131.
FilterAreas cardOverStrip (juce::Rectangle<int> content, int margin, int knobRowHeight, int gap)
{
    FilterAreas f;
    auto a = content.reduced (margin);
    a.setSize (juce::jmax (0, a.getWidth()), juce::jmax (0, a.getHeight()));
    f.knobRow = a.removeFromBottom (juce::jmin (a.getHeight(), knobRowHeight));
    a.removeFromBottom (juce::jmin (a.getHeight(), gap));
    const int s = juce::jmin (a.getHeight(), 23);
    // Reads the bottom edge of a, so it has to come before the slice is removed. The slice's top
    // pixel stays free between box and strip.
    f.strip = { a.getX(), a.getBottom() - s + 1, a.getWidth(), juce::jmax (0, s - 1) };
    a.removeFromBottom (s);
    f.box = a;
    return f;
}

std::vector<juce::Rectangle<int>> filterKnobs (juce::Rectangle<int> row)
{
    std::vector<juce::Rectangle<int>> cells;
    for (int i = 0; i < 3; ++i)
    {
        // The 56 and 2 are written out here, so a change of knobWidth or knobGap does not reach
        // this row. Three full knobs need 172 px; a row of 150 cuts the third to 34.
        cells.push_back (row.removeFromLeft (juce::jmin (56, row.getWidth())));
        row.removeFromLeft (juce::jmin (2, row.getWidth()));
    }
    return cells;
}

void addLabel (juce::Path& path, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, float pointHeight, const juce::String& face)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    juce::GlyphArrangement glyphs;
    // One line at most: text that is too wide is squeezed to 0.9 of its width at the least, then
    // shortened with an ellipsis.
    glyphs.addFittedText (zvFont (face, pointHeight), text, area.getX(), area.getY(), area.getWidth(),
                          area.getHeight(), justification, 1, 0.9f);
    juce::Path p;
    glyphs.createPath (p);
    path.addPath (p);
}

// Starts a path of its own where addLabel extends the caller's. An area without width or height
// gives an empty path.
juce::Path readoutPath (const juce::String& text, juce::Rectangle<float> area, float pointHeight,
                        const juce::String& face)
{
    juce::Path p;
    addLabel (p, text, area, juce::Justification::centred, pointHeight, face);
    return p;
}
} // namespace fxlayout
