// The effect panels' value texts and the layout kit's rectangles.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxLayoutKit.h"
#include "gui/frame/FxTextRules.h"

#include <gtest/gtest.h>

#include <limits>

// Feeds normalised positions to the text rules, with the ends of the range, values just beside a
// centre and input outside 0 to 1.
TEST (FxTextRules, TableOfCases)
{
    // NaN must give the same text as position 0, for example "0 %", "-12.0 dB" or "L: 40 ms".
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity also falls back to position 0, so the synced phaser rate reads "64". A finite value
    // that is too large goes to the top instead: percent at 7.0 reads "100 %".
    const double inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        TextRule rule;
        double x;
        // Makes a difference for the phaser rate: position 0.4 reads "1.22 Hz" when free and "1"
        // when synced.
        bool synced;
        const char* text;
    };
    // Percent halves go to the even number: 12.5 gives 12 and 37.5 gives 38. Gain is 24 * x - 12,
    // so 0.501 is 0.024 dB and keeps its plus sign as "+0.0 dB", while exactly 0.5 has none. The
    // rounded amount is 200 * x - 100: 0.6026 is 20.52 and reads +21, and 0.4974 is -0.52 and
    // reads -1. The Haas delay drops fractions: 0.49 is 0.8 ms to the left and reads "L: 0 ms".
    const Row rows[] = {
        { TextRule::percent, 0.125, false, "12 %" },      { TextRule::percent, 0.375, false, "38 %" },
        { TextRule::percent, 0.4, false, "40 %" },        { TextRule::percent, 1.0, false, "100 %" },
        { TextRule::percent, nan, false, "0 %" },         { TextRule::percent, 7.0, false, "100 %" },
        { TextRule::chorusRate, 0.0, false, "0.10 Hz" },  { TextRule::chorusRate, 1.0, false, "5.00 Hz" },
        { TextRule::chorusRate, 0.7, false, "0.97 Hz" },  { TextRule::vibratoRate, 1.0, false, "10.00 Hz" },
        { TextRule::vibratoRate, 0.5, false, "0.64 Hz" }, { TextRule::phaserRate, 0.4, false, "1.22 Hz" },
        { TextRule::phaserRate, 0.4, true, "1" },         { TextRule::phaserRate, 1.0, false, "40.00 Hz" },
        { TextRule::phaserRate, 1.0, true, "1/64" },      { TextRule::phaserRate, 0.0, false, "0.05 Hz" },
        { TextRule::phaserRate, 0.0, true, "64" },        { TextRule::phaserRate, nan, true, "64" },
        { TextRule::phaserRate, inf, true, "64" },        { TextRule::phaserRate, -3.0, true, "64" },
        { TextRule::centre, 0.0, false, "100 Hz" },       { TextRule::centre, 0.481, false, "1 kHz" },
        { TextRule::centre, 0.5, false, "1.09 kHz" },     { TextRule::centre, 1.0, false, "12 kHz" },
        { TextRule::centre, nan, false, "100 Hz" },       { TextRule::highPass, 0.0, false, "20.0Hz" },
        { TextRule::highPass, 0.8, false, "457.3Hz" },    { TextRule::highPass, (double) 0.1033f, false, "30.0Hz" },
        { TextRule::lowPass, 1.0, false, "20000.0Hz" },   { TextRule::lowPass, 0.8, false, "10506.1Hz" },
        { TextRule::lowPass, (double) 0.96731f, false, "18002.4Hz" },
        { TextRule::chorusDelay, 0.0, false, "2 ms" },    { TextRule::chorusDelay, 0.2, false, "2.7 ms" },
        { TextRule::chorusDelay, 0.5, false, "5.2 ms" },  { TextRule::chorusDelay, 1.0, false, "20 ms" },
        { TextRule::gain, 0.0, false, "-12.0 dB" },       { TextRule::gain, 0.5, false, "0.0 dB" },
        { TextRule::gain, 0.75, false, "+6.0 dB" },       { TextRule::gain, 1.0, false, "+12.0 dB" },
        { TextRule::gain, 0.501, false, "+0.0 dB" },      { TextRule::gain, nan, false, "-12.0 dB" },
        { TextRule::plainAmount, 0.5, false, "50" },      { TextRule::plainAmount, 0.8, false, "80" },
        { TextRule::signedAmount, 0.0, false, "-100" },   { TextRule::signedAmount, 0.25, false, "-50" },
        { TextRule::signedAmount, 0.5, false, "0" },      { TextRule::signedAmount, 0.502, false, "+0" },
        { TextRule::signedAmount, 0.75, false, "+50" },   { TextRule::signedAmount, 1.0, false, "+100" },
        { TextRule::signedAmount, nan, false, "-100" },   { TextRule::haasDelay, 0.5, false, "---" },
        { TextRule::roundedSignedAmount, 0.0, false, "-100" },  { TextRule::roundedSignedAmount, 0.5, false, "0" },
        { TextRule::roundedSignedAmount, 0.6026, false, "+21" }, { TextRule::roundedSignedAmount, 0.4974, false, "-1" },
        { TextRule::roundedSignedAmount, 0.502, false, "+0" },  { TextRule::roundedSignedAmount, 1.0, false, "+100" },
        { TextRule::roundedSignedAmount, nan, false, "-100" },
        { TextRule::haasDelay, 0.25, false, "L: 20 ms" }, { TextRule::haasDelay, 0.75, false, "R: 20 ms" },
        { TextRule::haasDelay, 0.0, false, "L: 40 ms" },  { TextRule::haasDelay, 1.0, false, "R: 40 ms" },
        { TextRule::haasDelay, 0.49, false, "L: 0 ms" },  { TextRule::haasDelay, nan, false, "L: 40 ms" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (applyTextRule (r.rule, r.x, r.synced), juce::String (r.text))
            << "rule " << (int) r.rule << " x " << r.x << " synced " << r.synced;

    // The general number format: six significant digits, no trailing zeros.
    EXPECT_EQ (fxtext::general (1234.0 * 0.001), "1.234");
    EXPECT_EQ (fxtext::general (2.0), "2");
    // A value that is not a number must still give a readable text.
    EXPECT_EQ (fxtext::general (nan), "0");
}

// Checks three stacked knob cells for heights that divide unevenly and for one too small to hold
// anything.
TEST (FxLayoutKit, NarrowColumnRows)
{
    // A panel H px high: t = int((H - 9) * 0.333333f), knob k at (28, k t + 6, 56, t - 2).
    for (int h : { 87, 90, 200, 8 })
    {
        SCOPED_TRACE (h);
        const auto rows = fxlayout::narrowColumn ({ 24, 0, 65, h }, 4);
        // The same truncating float sum as the layout has to be used. At 87 px, 78 * 0.333333f is
        // just under 26 and becomes 25, so the second row starts at 25 + 6 = 31. At 8 px the
        // product is negative and t is 0.
        const int t = juce::jmax (0, (int) ((float) (h - 9) * 0.333333f));
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ (rows[(size_t) k].getX(), 28);
            EXPECT_EQ (rows[(size_t) k].getWidth(), 56);
            EXPECT_EQ (rows[(size_t) k].getHeight(), juce::jmax (0, t - 2));
            // With t below 2 the cell has no height, so its position is left open.
            if (t >= 2)
                EXPECT_EQ (rows[(size_t) k].getY(), k * t + 6);
        }
    }
    // 78 px available: 25, not 26.
    EXPECT_EQ (fxlayout::narrowColumn ({ 24, 0, 65, 87 }, 4)[1], juce::Rectangle<int> (28, 31, 56, 23));
}

// The areas are stacked from the bottom up, so a shrinking lane takes space from the card first
// and then from the strip, while the knob rows keep their 52 px.
TEST (FxLayoutKit, ModulationEffectAreasAtTwoHeights)
{
    // 200 px lane: card, strip and rows; the knob rows hold cells 56, 56 and 52 px wide.
    auto a = fxlayout::modFxAreas ({ 24, 0, 176, 200 }, 4, 52);
    // Ends at 196, 4 px above the bottom of the 200 px lane. The upper row ends 2 px above this
    // one.
    EXPECT_EQ (a.lowerRow, juce::Rectangle<int> (28, 144, 168, 52));
    EXPECT_EQ (a.upperRow, juce::Rectangle<int> (28, 90, 168, 52));
    EXPECT_EQ (a.strip, juce::Rectangle<int> (28, 63, 168, 22));
    EXPECT_EQ (a.card, juce::Rectangle<int> (28, 4, 168, 58));
    const auto cells = fxlayout::knobRow (a.upperRow, 3);
    // Stops the test here if the count is wrong, because the cells are indexed next.
    ASSERT_EQ (cells.size(), 3u);
    EXPECT_EQ (cells[0], juce::Rectangle<int> (28, 90, 56, 52));
    EXPECT_EQ (cells[1], juce::Rectangle<int> (86, 90, 56, 52));
    // Two cells of 56 px and two gaps of 2 px use 116 of the 168 px, which leaves 52 for the last
    // one.
    EXPECT_EQ (cells[2], juce::Rectangle<int> (144, 90, 52, 52));

    // A low lane: the card is empty, the rows and the strip keep their places from the bottom.
    a = fxlayout::modFxAreas ({ 24, 0, 176, 120 }, 4, 52);
    EXPECT_EQ (a.card.getHeight(), 0);
    EXPECT_EQ (a.lowerRow, juce::Rectangle<int> (28, 64, 168, 52));
    // The upper row starts at 10 and the strip ends 5 px above it, at 5. Its top stays at the 4 px
    // margin, so 1 px is left.
    EXPECT_EQ (a.strip.getHeight(), 1);
    EXPECT_GE (a.cardContent.getWidth(), 0.0f);
    EXPECT_GE (a.cardContent.getHeight(), 0.0f);
    // Splitting the collapsed content must not yield a negative height either.
    const auto zero = fxlayout::hpLpAreas (a.cardContent);
    EXPECT_GE (zero.left.getHeight(), 0);
    juce::Path p;
    fxlayout::addCard (p, a.card.toFloat(), 2.0f, true, true, false, false);
    // An empty card adds nothing to the path, not even a degenerate outline.
    EXPECT_TRUE (p.isEmpty());

    // Vibrato (148 px): HP and LP lose 5 px (a tenth of a 53 px half) on each side.
    a = fxlayout::modFxAreas ({ 24, 0, 124, 200 }, 4, 52);
    const auto hl = fxlayout::hpLpAreas (a.cardContent);
    // The content area is in floats and the resulting cells are in whole pixels, so its edge is
    // rounded before it is compared.
    const auto halfLeft = juce::roundToInt (a.cardContent.getX());
    EXPECT_EQ (hl.left.getX(), halfLeft + 5);
    EXPECT_EQ (hl.left.getWidth(), 53 - 10);
    // The right half starts 53 px after the left one and gets the same 5 px inset.
    EXPECT_EQ (hl.right.getX(), halfLeft + 53 + 5);
}
