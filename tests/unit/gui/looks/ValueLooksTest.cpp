// Number boxes, segment displays, labels, the step-range slider, menus and scroll bars,
// drawn offscreen and probed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/gui/looks/LookTestSupport.h"

using namespace juce;
using namespace zvtest;

namespace
{
// Paints value boxes, sliders, labels, menus and buttons into offscreen images and compares chosen
// pixels, painted extents or sums of ink with numbers worked out from the geometry. The slider
// tests call a look's draw method directly and leave the position arguments at fixed values, so
// the look has to read the value from the slider itself. Options such as the bipolar flag travel
// as named component properties, set before painting. The struct here pairs one slider with one
// look: its render stores a value and then paints, and its destructor detaches the look.
struct LookedSlider
{
    Slider slider { Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox };
    LookAndFeel& look;

    LookedSlider (LookAndFeel& l, int w, int h, double lo = 0.0, double hi = 1.0) : look (l)
    {
        slider.setLookAndFeel (&look);
        slider.setRange (lo, hi);
        slider.setBounds (0, 0, w, h);
        // Black, red and green keep background, outline and bar apart by channel, so a single
        // pixel tells which of them was painted.
        slider.setColour (Slider::textBoxBackgroundColourId, Colours::black);
        slider.setColour (Slider::textBoxOutlineColourId, Colours::red);
        slider.setColour (Slider::thumbColourId, Colour (0xff00ff00));
    }
    ~LookedSlider() { slider.setLookAndFeel (nullptr); }

    Image render (double value)
    {
        // Slider::setValue constrains to the range, so 5.0 on a -1..1 slider is stored as 1.0. A
        // test that wants an out-of-range value to reach the look must widen the range first.
        slider.setValue (value, dontSendNotification);
        return paint (slider.getWidth(), slider.getHeight(), [this] (Graphics& g)
        { look.drawRotarySlider (g, 0, 0, slider.getWidth(), slider.getHeight(), 0.0f, 0.0f, 1.0f, slider); });
    }
};

// The limits admit the full green of the thumb colour and also the translucent bar, whose green is
// 102 over black. The low red limit rejects the red outline and any white or grey text.
bool isBar (Colour c) { return c.getGreen() > 90 && c.getRed() < 40; }
}

TEST_F (LookTest, NumberBoxBarsGrowFromTheirOrigin)
{
    // Both boxes must pass the same table. For -0.4 the share is (-0.4 + 1) / 2 = 0.3: a unipolar
    // bar covers x 0 to 30, a bipolar one runs from the centre back to it, x 30 to 50.
    ZvShared<ZvCLAF_Numbox> box1;
    ZvShared<ZvCLAF_Numbox2> box2;
    // Probed on row 2, above the value text: 100 x 20 boxes of range -1..1 (value share E).
    const struct { double value; bool bipolar; float litX, darkX; } cases[] = {
        { -0.4, false, 15.0f, 50.0f },     // E 0.3: from the left edge to 30 %
        { 0.4, true, 60.0f, 40.0f },       // E 0.7: from the centre rightwards
        { -0.4, true, 40.0f, 60.0f },      // E 0.3: from the centre leftwards
        { 1.0, true, 95.0f, 30.0f },
        { 5.0, false, 95.0f, -1.0f },      // out of range: clamped full
    };
    for (auto* look : { (LookAndFeel*) &box1.get(), (LookAndFeel*) &box2.get() })
        for (auto& c : cases)
        {
            LookedSlider s (*look, 100, 20, -1.0, 1.0);
            s.slider.setRange (-1.0, 1.0);
            if (c.bipolar)
                s.slider.getProperties().set ("biflag", 1);
            const auto image = s.render (c.value);
            EXPECT_TRUE (isBar (pixel (image, c.litX, 2.5f))) << c.value << " bi " << c.bipolar;
            // A negative darkX marks a full bar, which has no dark spot to probe.
            if (c.darkX >= 0.0f)
                EXPECT_FALSE (isBar (pixel (image, c.darkX, 2.5f))) << c.value << " bi " << c.bipolar;
        }

    // At the middle a bipolar box draws no bar; a disabled box shows background and outline only.
    for (auto* look : { (LookAndFeel*) &box1.get(), (LookAndFeel*) &box2.get() })
    {
        LookedSlider s (*look, 100, 20, -1.0, 1.0);
        s.slider.getProperties().set ("biflag", 1);
        auto image = s.render (0.0);
        // Value 0 is share 0.5, so the bar has no width; the probes sit on both sides of the
        // centre to catch a stray sliver.
        for (float x : { 45.0f, 49.0f, 51.0f, 55.0f })
            EXPECT_FALSE (isBar (pixel (image, x, 2.5f))) << x;

        s.slider.getProperties().set ("outline", 1);
        s.slider.setEnabled (false);
        image = s.render (0.8);
        EXPECT_TRUE (near (pixel (image, 95.0f, 2.5f), Colours::black));
        EXPECT_TRUE (near (pixel (image, 50.0f, 10.0f), Colours::black)) << "no text";
        EXPECT_GT (pixel (image, 50.0f, 0.5f).getRed(), 100) << "outline";
    }

    // The unipolar bar of the second box is translucent: green at alpha 102 over black.
    LookedSlider s (*box2, 100, 20);
    // The default range 0..1 puts the end of the bar at x 50, so x 20 lies well inside it.
    EXPECT_TRUE (near (pixel (s.render (0.5), 20.0f, 2.5f), Colour (0xff006600)));
}

TEST_F (LookTest, NumberBoxPrefixTakesItsShareOfTheWidth)
{
    ZvShared<ZvCLAF_Numbox> look;
    // Ink of the value text left of the prefix column's edge tells where the text starts.
    auto inkIn = [&] (const var& prefix, float from, float to)
    {
        LookedSlider s (*look, 200, 20);
        // With bar and background transparent, the ink that is left comes from the texts.
        s.slider.setColour (Slider::thumbColourId, Colours::transparentBlack);
        s.slider.setColour (Slider::textBoxBackgroundColourId, Colours::transparentBlack);
        s.slider.setNumDecimalPlacesToDisplay (1);
        // A void prefix leaves the property unset, which is a different case from an empty string.
        if (! prefix.isVoid())
            s.slider.getProperties().set ("preval", prefix);
        const auto image = s.render (0.5).getClippedImage (Rectangle<int> ((int) from, 0, (int) (to - from), 20));
        return ink (image);
    };
    // K = 195: a one-character prefix takes 29.25 px, a longer one 78; the value is right-aligned after it.
    EXPECT_GT (inkIn (var(), 80.0f, 120.0f), 10.0f) << "without a prefix the value is centred";
    // The window starts at 35, past the 29.25 px prefix column, and must be blank up to 150,
    // because the value now sits against the right edge instead of in the middle.
    EXPECT_EQ (inkIn ("R", 35.0f, 150.0f), 0.0f) << "one character: value right-aligned";
    EXPECT_GT (inkIn ("R", 150.0f, 200.0f), 10.0f);
    EXPECT_GT (inkIn ("R", 0.0f, 20.0f), 5.0f) << "the prefix at the left";
    // Both calls measure the same window, up to just past the 78 px column, so the difference
    // comes from the prefix alone.
    EXPECT_GT (inkIn ("Rate", 2.0f, 80.0f), inkIn ("R", 2.0f, 80.0f)) << "longer prefix, wider column";
}

TEST_F (LookTest, SegmentDisplayLightsBySegmentRule)
{
    // Segment i starts at share i / n. Unipolar lights the starts at or below the value, so 0.5
    // includes segment 5, but a value of 0 lights nothing. Bipolar lights the starts between the
    // value and 0.5, leaving out 0.5 itself: 0.25 gives 3 and 4, 0.8 gives 6 to 8.
    ZvShared<ZvCLAF_Numbox3> look;
    // 10 segments in 102 px: segment i spans 6 + 10 i .. 11 + 10 i.
    const struct { double v; bool bi; std::vector<int> lit; } cases[] = {
        { 0.0, false, {} }, { 0.35, false, { 0, 1, 2, 3 } }, { 0.5, false, { 0, 1, 2, 3, 4, 5 } },
        { 1.0, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } }, { -0.2, false, {} }, { 3.0, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { 0.25, true, { 3, 4 } }, { 0.0, true, { 0, 1, 2, 3, 4 } }, { 0.8, true, { 6, 7, 8 } }, { 0.5, true, {} },
        { 1.0, true, { 6, 7, 8, 9 } },
    };
    for (auto& c : cases)
    {
        // The range -5..5 lets -0.2 and 3.0 through the slider unclamped, so the look has to cope
        // with them. It also shows that the raw value counts, not its share of the range.
        LookedSlider s (*look, 102, 10, -5.0, 5.0);
        s.slider.getProperties().set ("numlines", 10);
        s.slider.getProperties().set ("bi", c.bi ? 1 : 0);
        const auto image = s.render (c.v);
        for (int i = 0; i < 10; ++i)
        {
            const bool lit = std::find (c.lit.begin(), c.lit.end(), i) != c.lit.end();
            EXPECT_TRUE (near (pixel (image, 8.5f + 10.0f * (float) i, 5.0f), Colour (lit ? 0xffeeeeee : 0xff404040)))
                << "v " << c.v << " bi " << c.bi << " segment " << i;
            EXPECT_EQ (pixel (image, 3.5f + 10.0f * (float) i, 5.0f).getAlpha(), 0) << "gap";
            // The static rule is checked beside the pixels, so rule and painting cannot drift
            // apart.
            EXPECT_EQ (ZvCLAF_Numbox3::isSegmentLit (i, 10, (float) c.v, c.bi), lit);
        }
    }
    EXPECT_FALSE (ZvCLAF_Numbox3::isSegmentLit (10, 20, 0.6f, true)) << "never the segment at exactly 0.5";

    LookedSlider s (*look, 102, 10);
    // 20 segments by default: segment i spans 3.5 + 5 i .. 6 + 5 i.
    EXPECT_TRUE (near (pixel (s.render (0.3), 4.75f + 5.0f * 6.0f, 5.0f), Colour (0xffeeeeee))) << "20 by default";
    // With 20 segments, number 6 starts at 6 / 20 = 0.3 and is lit, while number 7 starts at 0.35
    // and stays dark.
    EXPECT_TRUE (near (pixel (s.render (0.3), 4.75f + 5.0f * 7.0f, 5.0f), Colour (0xff404040)));
    s.slider.setEnabled (false);
    // Segment 0 would be lit at 0.9; disabled, it takes a darker grey than an unlit one.
    EXPECT_TRUE (near (pixel (s.render (0.9), 4.75f, 5.0f), Colour (0xff303030)));
    s.slider.setEnabled (true);
    for (var n : { var (0), var (-3) })
    {
        s.slider.getProperties().set ("numlines", n);
        // A segment count of zero or below must leave the image fully transparent.
        EXPECT_EQ (maxAlpha (s.render (0.9)), 0) << n.toString();
    }
}

TEST_F (LookTest, RangeSliderCellsAndBand)
{
    ZvShared<ZvCLAF_RangeSlider> look;
    // The cell width jumps between 300 and 301 px. The widths 224 and 832 below are exactly 16
    // cells of 14 and 52 px.
    EXPECT_EQ (ZvCLAF_RangeSlider::cellWidth (300), 14.0f);
    EXPECT_EQ (ZvCLAF_RangeSlider::cellWidth (301), 52.0f);

    // The band runs from a * w / 16 to (b + 1) * w / 16. For 2..9 at 224 px that is 28 to 140,
    // with lines one cell in from either end: 28 + 13 = 41 and 140 - 14 = 126. When both values
    // are 5 the band is 70 to 84 and the lines fall on its own edges, 83 and 70.
    const Colour thumb (0xffc0c0c0), band (thumb.darker (0.8f));
    const struct { int w; double a, b; std::vector<float> lines, inBand, outside; } cases[] = {
        { 224, 2, 9, { 41.0f, 126.0f }, { 30.0f, 60.0f, 139.0f }, { 20.0f, 150.0f } },        // 14 px cells
        { 224, 5, 5, { 83.0f, 70.0f }, { 75.0f }, { 60.0f, 90.0f } },                        // one cell
        { 832, 3, 6, { 207.0f, 312.0f }, { 160.0f, 260.0f, 363.0f }, { 150.0f, 370.0f } },   // 52 px cells
        { 300, 0, 15, { 13.0f, 286.0f }, { 5.0f, 150.0f, 299.0f }, {} },
    };
    for (auto& c : cases)
    {
        Slider s (Slider::TwoValueHorizontal, Slider::NoTextBox);
        s.setBounds (0, 0, c.w, 18);
        s.setRange (0.0, 15.0, 1.0);
        // The range has to be set first, since the slider constrains both values to it.
        s.setMinAndMaxValues (c.a, c.b, dontSendNotification);
        s.setColour (Slider::thumbColourId, thumb);
        s.setColour (Slider::backgroundColourId, Colours::black);
        // The three position arguments are 0, so the band can come only from the slider's minimum
        // and maximum values.
        const auto image = paint (c.w, 18, [&] (Graphics& g)
        { look->drawLinearSlider (g, 0, 0, c.w, 18, 0, 0, 0, Slider::TwoValueHorizontal, s); });

        for (auto x : c.lines)   EXPECT_TRUE (near (pixel (image, x, 2.0f), Colours::black)) << c.w << " line " << x;
        for (auto x : c.inBand)  EXPECT_TRUE (near (pixel (image, x, 2.0f), band)) << c.w << " band " << x;
        for (auto x : c.outside) EXPECT_EQ (pixel (image, x, 2.0f).getAlpha(), 0) << c.w << " outside " << x;
        // The other probes use row 2 to stay clear of this line. In the first three cases x 1 lies
        // left of the band, so the line must extend beyond it.
        EXPECT_GT (pixel (image, 1.0f, 8.5f).getAlpha(), 0) << "middle line";

        s.setEnabled (false);
        const auto disabled = paint (c.w, 18, [&] (Graphics& g)
        { look->drawLinearSlider (g, 0, 0, c.w, 18, 0, 0, 0, Slider::TwoValueHorizontal, s); });
        for (auto x : c.inBand)
            EXPECT_FALSE (near (pixel (disabled, x, 2.0f), band)) << "no band when disabled";
    }
}

TEST_F (LookTest, LabelsReplaceTheirTextAlpha)
{
    ZvShared<ZvCLAF_McrLabel> macro;
    for (auto* look : { (LookAndFeel*) &base.get(), (LookAndFeel*) &macro.get() })
    {
        Label label ({}, "HgMW");
        label.setLookAndFeel (look);
        // Large letters have strokes wide enough for fully covered pixels, so the highest alpha is
        // that of the text and not of a soft edge.
        label.setFont (Font (40.0f));
        label.getProperties().set ("fnth", 30);
        label.setBounds (0, 0, 160, 50);

        label.setColour (Label::textColourId, Colours::white.withAlpha ((uint8) 50));
        EXPECT_EQ (maxAlpha (paintComponent (label)), 255) << "enabled: opaque whatever its colour";
        label.setColour (Label::textColourId, Colours::white);
        label.setEnabled (false);
        const auto dimmed = maxAlpha (paintComponent (label));
        EXPECT_LE (dimmed, 97);
        EXPECT_GE (dimmed, 90);
        label.setLookAndFeel (nullptr);
    }

    // A text colour of no alpha draws nothing (the alert window's hidden copy of its text).
    Label hidden ({}, "HgMW");
    hidden.setColour (Label::textColourId, Colours::transparentBlack);
    hidden.setBounds (0, 0, 160, 50);
    EXPECT_EQ (maxAlpha (paintComponent (hidden)), 0);

    // A macro label without text shows "----".
    Label empty;
    empty.setLookAndFeel (&macro.get());
    empty.setColour (Label::textColourId, Colours::white);
    empty.setBounds (0, 0, 80, 20);
    EXPECT_GT (ink (paintComponent (empty)), 5.0f);
    empty.setLookAndFeel (nullptr);
}

TEST_F (LookTest, CornerGripKeepsItsProportions)
{
    ZvShared<ZvCLAF_CornerLabel> look;
    // Painted extent of the grip: a square of side 0.79 H centred in a wide label, of side W in a narrow one.
    const struct { int w, h; float side; } cases[] = { { 100, 40, 31.6f }, { 20, 60, 20.0f } };
    for (auto& c : cases)
    {
        Label label;
        label.setLookAndFeel (&look.get());
        label.setColour (Label::textColourId, Colours::white);
        label.setBounds (0, 0, c.w, c.h);
        const auto image = paintComponent (label);
        label.setLookAndFeel (nullptr);

        // The extents start inverted, so the first painted pixel sets them. If nothing is painted
        // the side comes out negative and the checks below fail.
        int left = c.w, right = -1, top = c.h, bottom = -1;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    left = jmin (left, x); right = jmax (right, x);
                    top = jmin (top, y); bottom = jmax (bottom, y);
                }
        // Both ends are inclusive, hence the + 1; the tolerance allows for partly covered edge
        // pixels.
        EXPECT_NEAR ((float) (right - left + 1), c.side, 1.5f);
        EXPECT_NEAR ((float) (bottom - top + 1), c.side, 1.5f);
        EXPECT_NEAR ((float) (left + right + 1) * 0.5f, (float) c.w * 0.5f, 1.0f);
        // The dots fill the lower-right triangle: the lower-left corner has one, the upper-left none.
        EXPECT_GT (image.getPixelAt (left + 1, bottom - 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (left + 1, top + 1).getAlpha(), 0);
    }
}

TEST_F (LookTest, MenuItemsAlphaHighlightAndSeparators)
{
    ZvShared<ZvCLAF_PopupMenu> panelMenu;
    panelMenu->setColour (PopupMenu::textColourId, Colours::white);
    panelMenu->setColour (PopupMenu::highlightedBackgroundColourId, Colour (0xff606060));
    panelMenu->setColour (PopupMenu::highlightedTextColourId, Colours::white);

    const Rectangle<int> area (0, 0, 160, 26);
    auto item = [&] (LookAndFeel_V4& look, bool separator, bool active, bool highlighted, const Colour* colour = nullptr)
    {
        return paint (160, 26, [&] (Graphics& g)
        { look.drawPopupMenuItem (g, area, separator, active, highlighted, false, false, "Initialize", {}, nullptr, colour); });
    };

    // The common look: text at 178 of 255, inactive 64; a custom text colour has no effect.
    EXPECT_NEAR (maxAlpha (item (*base, false, true, false)), 178, 2);
    EXPECT_NEAR (maxAlpha (item (*base, false, false, false)), 64, 2);
    const Colour red (0xffff0000);
    EXPECT_TRUE (sameImage (item (*base, false, true, false, &red), item (*base, false, true, false)));
    // At alpha 20 a premultiplied channel has only about 20 steps, some 13 apart when read back,
    // which is why the tolerance is 8 here.
    EXPECT_TRUE (near (pixel (item (*base, false, true, true), 2.0f, 2.0f), Colour (0x14dce8ff), 8)) << "alpha 20: coarse channels";
    const auto sep = item (*base, true, true, false);
    EXPECT_TRUE (near (pixel (sep, 80.0f, 12.0f), Colour (0x33000000), 1));
    EXPECT_TRUE (near (pixel (sep, 80.0f, 13.0f), Colour (0x40ffffff), 1));
    EXPECT_EQ (pixel (sep, 2.0f, 12.0f).getAlpha(), 0);

    // The panels' menu look: a highlighted inactive item keeps its full highlight, its text fades to 0.3.
    const auto inactive = item (*panelMenu, false, false, true);
    EXPECT_TRUE (near (pixel (inactive, 2.0f, 2.0f), Colour (0xff606060)));
    EXPECT_EQ (pixel (inactive, 0.0f, 0.0f).getAlpha(), 0) << "inset by one pixel";
    float brightest = 0.0f;
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 26; ++y)
            brightest = jmax (brightest, inactive.getPixelAt (x, y).getBrightness());
    // Grey 0x60 is 0.376; white at 0.3 over it gives 0.376 + 0.3 * 0.624 = 0.56. Unfaded text
    // would reach 1.0.
    EXPECT_LT (brightest, 0.6f) << "white text at opacity 0.3 over grey";
    const auto panelSep = item (*panelMenu, true, true, false);
    EXPECT_TRUE (near (pixel (panelSep, 80.0f, 12.0f), Colour (0x33000000), 1));
    EXPECT_TRUE (near (pixel (panelSep, 80.0f, 13.0f), Colour (0x66ffffff), 1));
}

TEST_F (LookTest, ScrollThumbAndPopupSizes)
{
    ScrollBar bar (true);
    bar.setColour (ScrollBar::thumbColourId, Colour (0xff505050));
    // The thumb starts at 20, so with size 40 it covers 20 to 60: row 40 is its middle and row 10
    // lies above it.
    auto thumb = [&] (int size, bool over)
    {
        return paint (10, 100, [&] (Graphics& g) { base->drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, size, over, false); });
    };
    EXPECT_TRUE (near (pixel (thumb (40, false), 5.0f, 40.0f), Colour (0xff505050)));
    EXPECT_TRUE (near (pixel (thumb (40, true), 5.0f, 40.0f), Colour (0xff505050).brighter (0.4f)));
    EXPECT_EQ (pixel (thumb (40, false), 5.0f, 10.0f).getAlpha(), 0) << "no track";
    EXPECT_EQ (maxAlpha (thumb (2, false)), 0) << "a thumb of 2 px shrinks to nothing";

    int w = 0, h = 0;
    // The standard height of 99 is ignored, both for separators and for text items, whose height
    // follows the font.
    base->getIdealPopupMenuItemSize ({}, true, 99, w, h);
    EXPECT_EQ (w, 75);
    EXPECT_EQ (h, 2);
    base->getIdealPopupMenuItemSize ("Duplicate", false, 99, w, h);
    const auto f = base->getPopupMenuFont().getHeight();
    EXPECT_EQ (h, (int) (1.6f * f));
    EXPECT_GT (w, (int) (3.0f * f));

    // A preset named with 200 characters keeps the menu to its widest item width and is
    // drawn shortened within its text column.
    const auto longName = String::repeatedString ("Wide Evolving Pad ", 12).trim();
    base->getIdealPopupMenuItemSize (longName, false, 32, w, h);
    EXPECT_EQ (w, ZvCLAF_Base::maxPopupMenuItemWidth);
    const auto item = paint (w, 32, [&] (Graphics& g)
    { base->drawPopupMenuItem (g, { 0, 0, w, 32 }, false, true, false, false, false, longName, {}, nullptr, nullptr); });
    // Without this check an item that drew no text at all would pass the test for a blank right
    // margin.
    EXPECT_GT (ink (item), 100.0f);
    float beyond = 0.0f;   // right of the text column (16 + 20 from the edge)
    for (int y = 0; y < 32; ++y)
        for (int x = w - 36; x < w; ++x)
            beyond += item.getPixelAt (x, y).getFloatAlpha();
    EXPECT_EQ (beyond, 0.0f);
}

TEST_F (LookTest, TitleBarButtonsOfDocumentWindows)
{
    std::unique_ptr<Button> close (base->createDocumentWindowButton (DocumentWindow::closeButton));
    std::unique_ptr<Button> maximise (base->createDocumentWindowButton (DocumentWindow::maximiseButton));
    std::unique_ptr<Button> minimise (base->createDocumentWindowButton (DocumentWindow::minimiseButton));
    // The pointers are dereferenced from here on, so a null one has to end the test.
    ASSERT_TRUE (close != nullptr && maximise != nullptr && minimise != nullptr);
    EXPECT_EQ (close->getName(), "close");
    EXPECT_EQ (maximise->getName(), "maximise");
    EXPECT_EQ (minimise->getName(), "minimise");
    // 3 is the minimise and maximise flags combined, not a single button, and yields null.
    EXPECT_EQ (std::unique_ptr<Button> (base->createDocumentWindowButton (3)), nullptr);

    // Right-aligned from the close button leftwards, each 1.2 title heights wide; absent ones take no room.
    DocumentWindow window ("w", Colours::black, DocumentWindow::allButtons, false);
    base->positionDocumentWindowButtons (window, 0, 0, 300, 26, minimise.get(), maximise.get(), close.get(), false);
    // 1.2 * 26 = 31.2 is cut to 31, so the left edges are 300 - 31 = 269, then 238, then 207.
    EXPECT_EQ (close->getBounds(), Rectangle<int> (269, 0, 31, 26));
    EXPECT_EQ (maximise->getBounds(), Rectangle<int> (238, 0, 31, 26));
    EXPECT_EQ (minimise->getBounds(), Rectangle<int> (207, 0, 31, 26));
    base->positionDocumentWindowButtons (window, 0, 0, 300, 26, minimise.get(), nullptr, close.get(), false);
    // Without a maximise button, minimise moves up into its place at 238.
    EXPECT_EQ (minimise->getBounds(), Rectangle<int> (238, 0, 31, 26));

    // Outside a window: grey background; the cross in its colour, at alpha 0x99 when pressed or disabled.
    close->setBounds (0, 0, 30, 25);
    const Colour grey (0xff808080), red (0xfff45551);
    EXPECT_TRUE (near (pixel (paintComponent (*close), 2.0f, 2.0f), grey));
    EXPECT_TRUE (near (pixel (paintComponent (*close), 15.0f, 12.5f), red));
    close->setState (Button::buttonDown);
    // 0x99 is 0.6, so the red channel becomes 128 + 0.6 * (244 - 128), about 198.
    EXPECT_TRUE (near (pixel (paintComponent (*close), 15.0f, 12.5f), grey.overlaidWith (red.withAlpha ((uint8) 0x99)), 4));
    // Back to normal first, so that the dimming checked next comes from the disabled state and not
    // from the press.
    close->setState (Button::buttonNormal);
    close->setEnabled (false);
    EXPECT_TRUE (near (pixel (paintComponent (*close), 15.0f, 12.5f), grey.overlaidWith (red.withAlpha ((uint8) 0x99)), 4));
}
