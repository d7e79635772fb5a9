// Direction, arrow, icon and preset button looks drawn offscreen.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/gui/looks/LookTestSupport.h"

using namespace juce;
using namespace zvtest;

namespace
{
// Paints button looks into offscreen images and judges them by single pixels, by summed alpha
// ("ink") or by comparing whole images. Btn ties a TextButton to the look under test and draws its
// caption and its background separately, so each can be measured without the other. Tests steer a
// look through the button's toggle, enabled and pressed state and through its named properties,
// then draw again, because an image taken earlier does not follow later changes. State set on a
// Btn stays for the rest of its test, so the order of the checks matters. The look is declared
// before the Btns that use it and so outlives them.
const Colour offFill (0xff202020), onFill (0xffd0d0d0), textOff (0xffffffff), textOn (0xff0000ff);

// A button whose off fill, on fill, off text and on text colours all differ, so that a sampled
// pixel tells which one the look picked. It refers to the look without owning it.
struct Btn
{
    TextButton button;
    Btn (LookAndFeel& look, int w, int h, const String& text = {})
    {
        button.setButtonText (text);
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, w, h);
        button.setColour (TextButton::buttonColourId, offFill);
        button.setColour (TextButton::buttonOnColourId, onFill);
        button.setColour (TextButton::textColourOffId, textOff);
        button.setColour (TextButton::textColourOnId, textOn);
    }
    // Detaches the look before the button is destroyed; JUCE expects no component to be using a
    // look when that look is deleted.
    ~Btn() { button.setLookAndFeel (nullptr); }
    Image render() { return paintComponent (button); }
    // Calls the look's caption drawing alone, on an otherwise empty image, so that alpha comes
    // from the caption only. The pressed argument is fixed at false: a test that needs a pressed
    // caption sets the state on the button itself.
    Image text (bool highlighted = false)
    {
        return paint (button.getWidth(), button.getHeight(), [&] (Graphics& g)
                      { button.getLookAndFeel().drawButtonText (g, button, highlighted, false); });
    }
    // Passes offFill as the background colour whatever the button's state. Where a test then finds
    // onFill, the look has fetched it from the button's own colours.
    Image background (bool highlighted = false)
    {
        return paint (button.getWidth(), button.getHeight(), [&] (Graphics& g)
                      { button.getLookAndFeel().drawButtonBackground (g, button, offFill, highlighted, false); });
    }
};

// Coverage in a column range, in pixels of alpha.
float inkIn (const Image& image, int x0, int x1)
{
    // A fully opaque pixel counts as 1 and a half covered one as about 0.5. The range leaves out
    // x1, so 0 to 20 and 20 to 40 split a 40-pixel image with no column counted twice.
    float sum = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = x0; x < x1; ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();
    return sum;
}

// Mean pixel position weighted by alpha. Positions are pixel indices, not pixel centres; the
// half-pixel offset cancels when two results are compared.
Point<float> centroid (const Image& image)
{
    float sx = 0, sy = 0, s = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const float a = image.getPixelAt (x, y).getFloatAlpha();
            sx += a * (float) x; sy += a * (float) y; s += a;
        }
    // An image without ink has no centre; the origin stands in and the division by zero is
    // avoided.
    return s > 0 ? Point<float> (sx / s, sy / s) : Point<float>();
}
} // namespace

TEST_F (LookTest, DirButtonBackgroundCornersAndDisabledState)
{
    ZvShared<ZvCLAF_DirButton> look;
    Btn b (*look, 60, 30, ">");
    // With a radius of 8 the corner arc is centred on (8, 8). The point (0.5, 0.5) lies about 10.6
    // from it, so it is outside the fill and must stay transparent.
    b.button.getProperties().set ("cnr", 8.0);
    EXPECT_EQ (pixel (b.background(), 0.5f, 0.5f).getAlpha(), 0) << "rounded corner";
    EXPECT_TRUE (near (pixel (b.background(), 30, 15), offFill));
    b.button.setConnectedEdges (Button::ConnectedOnLeft);
    EXPECT_TRUE (near (pixel (b.background(), 1, 1), offFill)) << "square where connected";
    // Only the left side is connected, so the right corners keep their arcs: (58.5, 0.5) is about
    // 9.9 from the arc centre at (52, 8).
    EXPECT_EQ (pixel (b.background(), 58.5f, 0.5f).getAlpha(), 0);

    b.button.setToggleState (true, dontSendNotification);
    EXPECT_TRUE (near (pixel (b.background(), 30, 15), onFill));
    EXPECT_GT (ink (b.text()), 20.0f);
    b.button.setEnabled (false);
    EXPECT_TRUE (near (pixel (b.background(), 30, 15), offFill)) << "disabled: off colour even when toggled";
    EXPECT_EQ (maxAlpha (b.text()), 0) << "disabled: no caption";

    // A button one pixel wide or high has no room for a shape; the look must leave the image
    // empty.
    for (auto size : { Point<int> (1, 30), Point<int> (30, 1) })
    {
        Btn tiny (*look, size.x, size.y, "x");
        EXPECT_EQ (maxAlpha (tiny.background()), 0);
    }
}

TEST_F (LookTest, DirButtonSymbolsAndText)
{
    ZvShared<ZvCLAF_DirButton> look;
    // Every symbol caption draws ink in the caption colour; text captions draw text.
    for (auto caption : { ">", "<", ">>", "<<", "><1", "><2", "?", "??", "Menu", "Save as new" })
    {
        Btn b (*look, 60, 40, caption);
        EXPECT_GT (ink (b.text()), 30.0f) << caption;
    }
    // ">" points right: more ink right of its centre line at mid height than "<" has.
    Btn right (*look, 40, 40, ">"), left (*look, 40, 40, "<");
    EXPECT_GT (inkIn (right.text(), 20, 40), inkIn (left.text(), 20, 40));

    // "??" two equal marks; "?" one, larger than either of them.
    Btn two (*look, 40, 40, "??"), one (*look, 40, 40, "?");
    const auto twoImage = two.text();
    // The image is split at its middle column, one mark in each half; the halves may differ by a
    // tenth of the left one's ink.
    EXPECT_NEAR (inkIn (twoImage, 0, 20), inkIn (twoImage, 20, 40), 0.1f * inkIn (twoImage, 0, 20));
    EXPECT_GT (ink (one.text()), 1.2f * inkIn (twoImage, 0, 20));

    // "><1": the digit sits in the right 30 %, from 10 px below the inset; no room, no digit.
    Btn swap (*look, 100, 40, "><1");
    const auto s = swap.text();
    EXPECT_GT (inkIn (s, 72, 92), 5.0f);
    // At a height of 10 a digit that starts 10 px below the inset would begin past the bottom
    // edge. The limit of 0.5 rather than 0 leaves room for faint antialiased pixels.
    Btn flat (*look, 100, 10, "><2");
    EXPECT_LT (inkIn (flat.text(), 72, 100), 0.5f);

    // Text: "fnth" and "fontface" change the drawing; the default is 12 px Medium.
    Btn t (*look, 120, 30, "Save as new");
    const auto plain = t.text();
    t.button.getProperties().set ("fnth", 12.0);
    t.button.getProperties().set ("fontface", "Medium");
    EXPECT_TRUE (sameImage (plain, t.text()));
    t.button.getProperties().set ("fnth", 18.0);
    // Glyph area grows with the square of the height: 18 / 12 squared is 2.25, well above the 1.5
    // asked for.
    EXPECT_GT (ink (t.text()), ink (plain) * 1.5f);
    // "svgflag" 1 with an unknown caption: symbol mode, nothing drawn.
    t.button.getProperties().set ("svgflag", "1");
    EXPECT_EQ (maxAlpha (t.text()), 0);
}

TEST_F (LookTest, ArrowButtonDirectionDisabledOutlineAndHover)
{
    ZvShared<ZvCLAF_ArrowButton> look;
    // Only "<" gives a left arrow here; an empty caption and an unrelated one both give the right
    // arrow.
    Btn l (*look, 40, 40, "<"), r (*look, 40, 40, ""), other (*look, 40, 40, "anything");
    // A left arrow has its point at the left and its base at the right; a right one the reverse.
    const auto li = l.render(), ri = r.render();
    EXPECT_TRUE (near (pixel (li, 8, 20), textOff));
    EXPECT_TRUE (near (pixel (li, 8, 8), offFill));
    EXPECT_TRUE (near (pixel (li, 32, 8), textOff));
    EXPECT_TRUE (near (pixel (ri, 30, 20), textOff));
    EXPECT_TRUE (near (pixel (ri, 32, 8), offFill));
    EXPECT_TRUE (near (pixel (ri, 8, 8), textOff));
    EXPECT_TRUE (sameImage (ri, other.render()));

    // Toggled but not pressed keeps the off colour.
    r.button.setToggleState (true, dontSendNotification);
    EXPECT_TRUE (near (pixel (r.render(), 10, 20), textOff));
    r.button.setState (Button::buttonDown);
    // The button is still toggled at this point, so the press is what changes the colour from the
    // check before.
    EXPECT_TRUE (near (pixel (r.render(), 10, 20), textOn));
    r.button.setState (Button::buttonNormal);

    // Hover frame only while enabled; disabled shows only the outline.
    EXPECT_TRUE (near (pixel (r.background (true), 20, 0), Colour (0xff909090), 4));
    const float filled = ink (r.background());
    r.button.setEnabled (false);
    EXPECT_TRUE (near (pixel (r.background (true), 20, 0), offFill));
    EXPECT_TRUE (near (pixel (r.background(), 10, 20), offFill)) << "inside the outline";
    EXPECT_GT (filled, 0.0f);
}

TEST_F (LookTest, IconButtonCornersOnStateAndPlaceholder)
{
    ZvShared<ZvCLAF_IconButton> look;
    // The flags are read in the order top left, top right, bottom left, bottom right. A missing
    // flag means a square corner: "1" rounds only the top left, and without the property all four
    // stay square although "cnr" is set.
    const struct { const char* flags; bool tl, tr, bl, br; } corners[] = {
        { nullptr, false, false, false, false }, { "0010", false, false, true, false },
        { "1111", true, true, true, true }, { "1", true, false, false, false },
    };
    for (auto& c : corners)
    {
        Btn b (*look, 40, 40, "Add");
        b.button.getProperties().set ("cnr", 10.0);
        if (c.flags != nullptr)
            b.button.getProperties().set ("cnrflg", c.flags);
        const auto img = b.background();
        // A corner pixel counts as rounded when less than half covered. For a radius of 10 the
        // centre of pixel (0, 0) is about 13.4 from the arc centre, so a rounded corner leaves it
        // clear.
        const bool rounded[] = { pixel (img, 0, 0).getAlpha() < 128, pixel (img, 39, 0).getAlpha() < 128,
                                 pixel (img, 0, 39).getAlpha() < 128, pixel (img, 39, 39).getAlpha() < 128 };
        EXPECT_EQ (rounded[0], c.tl) << (c.flags ? c.flags : "none");
        EXPECT_EQ (rounded[1], c.tr) << (c.flags ? c.flags : "none");
        EXPECT_EQ (rounded[2], c.bl) << (c.flags ? c.flags : "none");
        EXPECT_EQ (rounded[3], c.br) << (c.flags ? c.flags : "none");
    }

    Btn b (*look, 40, 40, "Trash");
    b.button.setToggleState (true, dontSendNotification);
    auto img = b.background();
    EXPECT_TRUE (near (pixel (img, 20, 20), onFill));
    // A 1-pixel line centred on the edge covers half of the first pixel row, so the two fills mix
    // evenly there: 0xd0 and 0x20, that is 208 and 32, give 120 per channel.
    EXPECT_TRUE (near (pixel (img, 20, 0), onFill.interpolatedWith (offFill, 0.5f), 8)) << "1-pixel outline in the off colour";
    // The symbol need not cover the exact centre, so enough ink anywhere is accepted as well.
    EXPECT_TRUE (near (pixel (b.text(), 20, 20), textOn, 60) || ink (b.text()) > 50.0f);
    b.button.setEnabled (false);
    EXPECT_TRUE (near (pixel (b.background(), 20, 20), offFill));
    EXPECT_EQ (maxAlpha (b.text()), 0);

    // The caption "----" marks an empty slot: even when toggled it keeps the off fill and draws no
    // symbol.
    Btn placeholder (*look, 40, 40, "----");
    placeholder.button.setToggleState (true, dontSendNotification);
    EXPECT_TRUE (near (pixel (placeholder.background(), 20, 20), offFill));
    EXPECT_EQ (maxAlpha (placeholder.text()), 0);
}

TEST_F (LookTest, IconButtonSymbolsScaleAndStates)
{
    ZvShared<ZvCLAF_IconButton> look;
    const char* keys[] = { "Sync", "sync", "Phi", "Exp", "Sat", "sc", "lin", "Ext", "Open", "Close", "Connect", "cnct",
                           "Trash", "Trash2", "Dice", "Add", "xfb", "inv", "pingpong", "PP", "Duck", "Bi", "Rev",
                           "Cross", "Diam" };
    for (auto key : keys)
    {
        Btn b (*look, 48, 48, key);
        EXPECT_GT (ink (b.text()), 40.0f) << key;
    }
    for (auto pair : { std::pair ("Sync", "sync"), std::pair ("pingpong", "PP"), std::pair ("Connect", "cnct") })
    {
        Btn a (*look, 48, 48, pair.first), b (*look, 48, 48, pair.second);
        EXPECT_TRUE (sameImage (a.text(), b.text())) << pair.first;
    }
    // Keys are matched exactly, so the trailing space makes this one unknown and nothing is drawn.
    Btn unknown (*look, 48, 48, "sync "), sc (*look, 48, 48, "sc");
    EXPECT_EQ (maxAlpha (unknown.text()), 0);
    const auto apart = sc.text();
    sc.button.setToggleState (true, dontSendNotification);
    EXPECT_FALSE (sameImage (apart, sc.text())) << "plug and socket join when on";

    // "scale" 0.5: a quarter of the ink about the same centre; 2 changes nothing.
    Btn s (*look, 60, 60, "Add");
    const auto full = s.text();
    s.button.getProperties().set ("scale", 0.5);
    const auto half = s.text();
    // Halving both sides leaves 0.5 x 0.5 = 0.25 of the area. The tolerance is 6 % of the full
    // ink, since antialiased edges do not shrink in exact proportion.
    EXPECT_NEAR (ink (half), ink (full) / 4.0f, ink (full) * 0.06f);
    EXPECT_NEAR (centroid (half).x, centroid (full).x, 0.6f);
    EXPECT_NEAR (centroid (half).y, centroid (full).y, 0.6f);
    s.button.getProperties().set ("scale", 2.0);
    EXPECT_TRUE (sameImage (full, s.text()));
}

TEST_F (LookTest, PresetButtonStates)
{
    ZvShared<ZvCLAF_PresetButton> look;
    Btn b (*look, 80, 30, "Save");
    EXPECT_TRUE (near (pixel (b.background(), 40, 15), offFill));
    EXPECT_TRUE (near (pixel (b.background(), 40, 0), Colour (0xff101010), 90)) << "0.5-pixel dark outline";
    EXPECT_TRUE (near (pixel (b.background (true), 40, 15), offFill.darker (0.55f)));
    EXPECT_TRUE (near (pixel (b.background (true), 40, 0), onFill, 40)) << "hover: outline in the on colour";

    // Disabled and toggled: the on colour darkened, the caption in "svgoncolor".
    b.button.setToggleState (true, dontSendNotification);
    b.button.setEnabled (false);
    // JUCE's darker() divides each channel by 1 plus the amount: 208 / 1.38 gives 150.
    EXPECT_TRUE (near (pixel (b.background(), 40, 15), onFill.darker (0.38f)));
    b.button.getProperties().set ("svgoncolor", "0xffff0000");
    // Starts with alpha 0, so the first pixel with ink replaces it. The most opaque pixel shows
    // the caption colour best, as faint edge pixels lose colour precision.
    Colour strongest;
    const auto img = b.text();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            if (img.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = img.getPixelAt (x, y);
    EXPECT_TRUE (near (strongest, Colour (0xffff0000), 10));

    // Disabled, not toggled: the caption darkened by 0.8.
    b.button.setToggleState (false, dontSendNotification);
    // Cleared so that the red pixel found above cannot win over the dimmer caption drawn next.
    strongest = {};
    const auto dim = b.text();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            if (dim.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = dim.getPixelAt (x, y);
    // "svgoncolor" is still set but must not apply when the button is off: white darkened by 0.8
    // is 255 / 1.8, about 141 per channel.
    EXPECT_TRUE (near (strongest, textOff.darker (0.8f), 10));

    // Held down with a transparent "on" text colour: nothing shows.
    Btn held (*look, 80, 30, "<");
    held.button.setColour (TextButton::textColourOnId, Colours::transparentBlack);
    EXPECT_GT (ink (held.text()), 10.0f);
    // text() passes false for pressed, so the caption vanishes only if the look reads the state
    // from the button.
    held.button.setState (Button::buttonDown);
    EXPECT_EQ (maxAlpha (held.text()), 0);

    // Symbols draw; "Bottom" draws nothing; a long text is shortened, not dropped.
    for (auto caption : { "<", ">", "Undo", "Redo", "Menu" })
    {
        Btn s (*look, 40, 30, caption);
        EXPECT_GT (ink (s.text()), 10.0f) << caption;
    }
    Btn undo (*look, 40, 30, "Undo"), redo (*look, 40, 30, "Redo");
    EXPECT_FALSE (sameImage (undo.text(), redo.text()));
    Btn bottom (*look, 40, 30, "Bottom");
    EXPECT_EQ (maxAlpha (bottom.text()), 0);
    Btn narrow (*look, 22, 30, "Save as");
    EXPECT_GT (ink (narrow.text()), 10.0f);
}

TEST_F (LookTest, PresetCaptionTooLongIsCutWithAnEllipsisNotSqueezed)
{
    ZvShared<ZvCLAF_PresetButton> look;
    // The reference for natural glyph widths below; the width ratios mean something only while the
    // look sets its captions in this same face and size.
    const auto font = zvFont ("Regular", 12.0f);
    // The preset button as the bar places it (271 x 29).
    const struct { String caption; bool cut; } cases[] = {
        { "Bass", false },
        { "Very Long Preset Name For A Wide Pad", false },
        { String::repeatedString ("Wide Evolving Pad ", 12).trim(), true },   // 200 characters
    };
    for (auto& k : cases)
    {
        Btn b (*look, 271, 29, k.caption);
        auto glyphs = ZvCLAF_PresetButton::captionGlyphs (b.button);
        const int n = glyphs.getNumGlyphs();
        // Stops here on a failure, because the last glyph is read by index below.
        ASSERT_GT (n, 2) << k.caption;
        // Fewer glyphs than characters means the caption was cut. The dots of the ellipsis count
        // as glyphs too.
        EXPECT_EQ (n < k.caption.length(), k.cut) << k.caption;
        if (k.cut)
            EXPECT_EQ (glyphs.getGlyph (n - 1).getCharacter(), '.') << "ends in an ellipsis";
        // Inside the button, and readable: no glyph narrower than 0.9 of its natural width.
        EXPECT_TRUE (Rectangle<float> (0.0f, 0.0f, 271.0f, 29.0f).contains (glyphs.getBoundingBox (0, n, true)));
        for (int i = 0; i < n; ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);
            const auto natural = font.getStringWidthFloat (String::charToString (glyph.getCharacter()));
            // Leaves out glyphs with almost no width, where the ratio would be meaningless. The
            // limit of 0.89 gives 0.9 a little room for rounding.
            if (natural > 1.0f)
                EXPECT_GE (glyph.getBounds().getWidth() / natural, 0.89f) << k.caption << " at " << i;
        }
    }
    // And the button draws the long name.
    Btn longName (*look, 271, 29, cases[2].caption);
    EXPECT_GT (ink (longName.text()), 100.0f);
}
