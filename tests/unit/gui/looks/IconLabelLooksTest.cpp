// Icon, pause and stage button looks and the three label looks, drawn offscreen.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_LabelLooks.h"
#include "gui/looks/ZvCLAF_SvgButton.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

using namespace juce;
using namespace zvtest;

namespace
{
// Holds a button of a fixed size and draws it straight through a look into an image, so the tests
// below can set state, colours and properties and then read pixels. The button tests change the
// button between two renders and compare what each image shows: countNear tells which colour was
// used, litBounds where something was drawn. The look must outlive the button, so each test
// creates the look first. The label and table tests call their looks or tables directly instead.
struct IconButton
{
    // Open to the tests, which change its toggle state, enablement and properties between renders;
    // the next render picks the change up.
    TextButton button;

    // Without svgname the property is left unset rather than set to an empty text, which lets a
    // test reach what a look does when the property is missing.
    IconButton (LookAndFeel& look, int w, int h, const String& svgname = {})
    {
        // The button does not own the look, so the destructor has to detach it again.
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, w, h);
        if (svgname.isNotEmpty())
            button.getProperties().set ("svgname", svgname);
        // Four clearly different colours, so a pixel tells which colour id the look read: dark
        // grey and green for the fill, blue and white for the icon or text.
        button.setColour (TextButton::buttonColourId, Colour (0xff202020));
        button.setColour (TextButton::buttonOnColourId, Colour (0xff00a000));
        button.setColour (TextButton::textColourOnId, Colour (0xff0000ff));
        button.setColour (TextButton::textColourOffId, Colour (0xffffffff));
    }
    // JUCE expects that no component still refers to a look when that look is destroyed, so the
    // link is cut here while both exist.
    ~IconButton() { button.setLookAndFeel (nullptr); }

    // Starts from a transparent image, so alpha alone shows where the look has drawn. Background
    // comes before text, because the text or icon has to lie on top of the fill.
    Image render (bool highlighted = false)
    {
        auto image = blankImage (button.getWidth(), button.getHeight());
        Graphics g (image);
        // The colour passed in is transparent, so a fill that a test finds must come from the
        // button's own colour ids. The last argument, the pressed state, stays false in both
        // calls.
        button.getLookAndFeel().drawButtonBackground (g, button, {}, highlighted, false);
        button.getLookAndFeel().drawButtonText (g, button, highlighted, false);
        return image;
    }
};

// Counts the pixels whose alpha, red, green and blue all lie within the tolerance. With the
// default 40, white is matched by channel values from 215 up, which takes in well covered edge
// pixels but not faint ones.
int countNear (const Image& im, Colour c, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < im.getHeight(); ++y)
        for (int x = 0; x < im.getWidth(); ++x)
            n += near (im.getPixelAt (x, y), c, tolerance) ? 1 : 0;
    return n;
}

// Smallest rectangle around the pixels more than half opaque. Lit pixels at (3, 5) and (7, 6) give
// x 3, y 5, width 5, height 2. If nothing is lit the result is empty, which the wave button test
// relies on.
Rectangle<int> litBounds (const Image& im)
{
    Rectangle<int> r;
    bool any = false;
    for (int y = 0; y < im.getHeight(); ++y)
        for (int x = 0; x < im.getWidth(); ++x)
            if (im.getPixelAt (x, y).getAlpha() > 128)
            {
                // Each pixel counts as a 1 x 1 rectangle, so right and bottom lie one past the
                // last lit pixel.
                r = any ? r.getUnion ({ x, y, 1, 1 }) : Rectangle<int> (x, y, 1, 1);
                any = true;
            }
    return r;
}
} // namespace

// Works on the paths alone, without drawing. Both looks answer an unknown name with an empty path,
// so a misspelt or dropped icon shows up here as an empty one.
TEST_F (LookTest, SvgButtonIconsEachNamedOneIsDrawable)
{
    for (auto name : { "power", "power2", "minimize", "menu", "<", ">", "mod", "show", "sync", "rev", "lock", "del" })
    {
        const auto p = ZvCLAF_SvgButton::iconPath (name, false);
        EXPECT_FALSE (p.isEmpty()) << name;
        // Icons live in a 100 x 100 square; the box reaches from -0.01 to 100.01 on both axes to
        // allow for float rounding.
        EXPECT_TRUE (Rectangle<float> (-0.01f, -0.01f, 100.02f, 100.02f).contains (p.getBounds())) << name;
    }
    EXPECT_TRUE (ZvCLAF_SvgButton::iconPath ("unknown", false).isEmpty());
    for (auto name : { "pause", "reverse", "repeat", "trig" })
        EXPECT_FALSE (ZvCLAF_PauseButton::iconPath (name).isEmpty()) << name;
    // "power" is known to the other look, so this shows that the two sets of names are separate.
    EXPECT_TRUE (ZvCLAF_PauseButton::iconPath ("power").isEmpty());
}

// Each block makes its own buttons, so toggle state and properties do not carry over from one
// block to the next.
TEST_F (LookTest, SvgButtonColoursScaleHoverAndMinimize)
{
    ZvShared<ZvCLAF_SvgButton> look;

    // No name: only the hover outline.
    {
        IconButton b (*look, 40, 40);
        EXPECT_EQ (countNear (b.render(), Colours::white), 0);
        const auto hovered = b.render (true);
        // Column 0 half way down lies on the left edge, where the outline runs; the centre probed
        // next must stay fully transparent, so neither fill nor icon is drawn.
        EXPECT_TRUE (near (pixel (hovered, 0, 20), Colour (ZvCLAF_SvgButton::hoverOutlineColour), 10));
        EXPECT_EQ (pixel (hovered, 20, 20).getAlpha(), 0);
    }

    // Off: the off text colour; on: the on colour; on but disabled: the off colour.
    {
        IconButton b (*look, 40, 40, "del");
        EXPECT_GT (countNear (b.render(), Colours::white), 50);
        b.button.setToggleState (true, dontSendNotification);
        EXPECT_GT (countNear (b.render(), Colour (0xff0000ff)), 50);
        // The toggle state stays on here, so the change back to white is due to the disabling
        // alone.
        b.button.setEnabled (false);
        const auto disabled = b.render();
        EXPECT_GT (countNear (disabled, Colours::white), 50);
        EXPECT_EQ (countNear (disabled, Colour (0xff0000ff)), 0);
    }

    // "scale" 0.5: half the size about the same centre.
    {
        IconButton full (*look, 60, 60, "menu"), half (*look, 60, 60, "menu");
        half.button.getProperties().set ("scale", 0.5);
        // The bounds are whole pixels and their centre is an integer division: a width of 31 from
        // x 10 gives centre 25, not 25.5. That and the antialiased edges are why the checks allow
        // 1.5 to 2 pixels.
        const auto a = litBounds (full.render()), b = litBounds (half.render());
        EXPECT_NEAR (b.getWidth(), a.getWidth() * 0.5, 2.0);
        EXPECT_NEAR (b.getCentreX(), a.getCentreX(), 1.5);
        EXPECT_NEAR (b.getCentreY(), a.getCentreY(), 1.5);
    }

    // "minimize": right-pointing while off (wider at the left), down-pointing while on.
    {
        IconButton b (*look, 40, 40, "minimize");
        const auto off = b.render();
        b.button.setToggleState (true, dontSendNotification);
        const auto on = b.render();
        // Adds one for each pixel more than half opaque in a column; the fixed 40 here and in
        // rowCount has to match the button's size.
        auto columnCount = [] (const Image& im, int x) { int n = 0; for (int y = 0; y < 40; ++y) n += im.getPixelAt (x, y).getAlpha() > 128; return n; };
        auto rowCount = [] (const Image& im, int y) { int n = 0; for (int x = 0; x < 40; ++x) n += im.getPixelAt (x, y).getAlpha() > 128; return n; };
        // Columns 14 and 26 lie six pixels either side of the centre at 20. A right-pointing
        // triangle is taller in the left one; turned downwards, it is wider in the upper row.
        EXPECT_GT (columnCount (off, 14), columnCount (off, 26));
        EXPECT_GT (rowCount (on, 14), rowCount (on, 26));
    }
}

// One button is reused throughout, so the order matters: each step starts from the properties and
// state that the step before it left behind.
TEST_F (LookTest, PauseButtonIconOnlyWhenEnabledAndKnown)
{
    ZvShared<ZvCLAF_PauseButton> look;
    IconButton b (*look, 40, 40);
    const auto image = b.render();
    EXPECT_GT (countNear (image, Colours::white), 40);            // default "pause"
    EXPECT_TRUE (near (pixel (image, 1, 1), Colour (0xff202020)));  // background fill

    b.button.getProperties().set ("svgname", "trig");
    EXPECT_GT (countNear (b.render(), Colours::white), 40);
    b.button.getProperties().set ("svgname", "other");
    // Only a missing name falls back to "pause"; a name that is set but unknown draws no icon.
    EXPECT_EQ (countNear (b.render(), Colours::white), 0);

    b.button.getProperties().set ("svgname", "pause");
    b.button.setToggleState (true, dontSendNotification);
    EXPECT_GT (countNear (b.render(), Colour (0xff0000ff)), 40);
    b.button.setEnabled (false);
    // Rendered as highlighted on purpose: the checks after it show that disabling removes both the
    // icon and the hover outline.
    const auto disabled = b.render (true);
    // Counts cannot be negative, so a sum of 0 means that neither the on colour nor the off colour
    // appears.
    EXPECT_EQ (countNear (disabled, Colour (0xff0000ff)) + countNear (disabled, Colours::white), 0);
    EXPECT_FALSE (near (pixel (disabled, 0, 20), Colour (ZvCLAF_PauseButton::hoverOutlineColour), 10));
}

// Goes from a button standing alone to one joined on both sides, then to on, then to on but
// disabled. The edges stay connected once set.
TEST_F (LookTest, StageButtonCornersFollowTheConnectedEdges)
{
    ZvShared<ZvCLAF_StgButton> look;
    IconButton b (*look, 30, 20);
    b.button.setButtonText ("8");
    const auto single = b.render();
    EXPECT_LT (pixel (single, 0, 0).getAlpha(), 30);       // rounded corner
    EXPECT_GT (countNear (single, Colours::white), 5);     // the text

    b.button.setConnectedEdges (Button::ConnectedOnLeft | Button::ConnectedOnRight);
    const auto grouped = b.render();
    // The last pixel of a 30 x 20 button is (29, 19). All four corners are probed, as joining left
    // and right must square each of them.
    for (auto corner : { Point<int> (0, 0), Point<int> (29, 0), Point<int> (0, 19), Point<int> (29, 19) })
        EXPECT_GT (pixel (grouped, (float) corner.x, (float) corner.y).getAlpha(), 50) << corner.toString();   // square

    b.button.setToggleState (true, dontSendNotification);
    // Row 3 lies above the digit, so the probe reads the fill and not the text.
    EXPECT_TRUE (near (pixel (b.render(), 15, 3), Colour (0xff00a000)));
    b.button.setEnabled (false);
    const auto disabled = b.render();
    EXPECT_TRUE (near (pixel (disabled, 15, 3), Colour (0xff202020)));
    // The wider tolerance makes this check stricter: text with all channels at 195 or more would
    // still be counted as white.
    EXPECT_EQ (countNear (disabled, Colours::white, 60), 0);
}

TEST_F (LookTest, LabelLooks)
{
    ZvShared<ZvCLAF_InfoSvgLabel> info;
    ZvShared<ZvCLAF_VerticalLabel> vertical;
    ZvShared<ZvCLAF_Label> plain;

    // Calls drawLabel directly, without the label painting itself. The image is at least 1 x 1
    // because a JUCE image needs a positive size, while the label may be 0 x 0.
    auto render = [] (Label& l, LookAndFeel& look)
    {
        auto image = blankImage (jmax (1, l.getWidth()), jmax (1, l.getHeight()));
        Graphics g (image);
        look.drawLabel (g, l);
        return image;
    };

    // Information icon: centred at the label's height minus 2, alpha 0.9, same when disabled.
    {
        Label l;
        l.setColour (Label::textColourId, Colours::white);
        l.setBounds (0, 0, 60, 20);
        const auto im = render (l, *info);
        const auto lit = litBounds (im);
        // 20 - 2 = 18 pixels high, centred at 60 / 2 = 30; one pixel is allowed for soft edges.
        EXPECT_NEAR (lit.getHeight(), 18, 1);
        EXPECT_NEAR (lit.getCentreX(), 30, 1);
        // 0.9 x 255 = 229.5, so about 230. The probe sits six pixels left of the centre, in the
        // middle row.
        EXPECT_NEAR (pixel (im, 24, 10).getAlpha(), 230, 3);   // the disc, beside the "i"
        EXPECT_LT (pixel (im, 29, 13).getAlpha(), 60);          // the "i" cut out of it
        l.setEnabled (false);
        EXPECT_EQ (render (l, *info).getPixelAt (24, 10), im.getPixelAt (24, 10));
        // With the height minus 2, these sizes leave -2, -1 and 0 for the icon, so the look has to
        // cope with an area that is empty or negative.
        for (auto size : { 0, 1, 2 })
        {
            l.setSize (size, size);
            render (l, *info);   // nothing to draw, nothing fails
        }
    }

    // Vertical label: text runs upwards (taller than wide), 0.38 alpha when disabled.
    {
        Label l ({}, "MOD SOURCE");
        l.setColour (Label::textColourId, Colours::white);
        l.setJustificationType (Justification::centred);
        l.setBounds (0, 0, 20, 160);
        const auto im = render (l, *vertical);
        const auto lit = litBounds (im);
        EXPECT_GT (lit.getHeight(), 3 * lit.getWidth());
        // The font is 20 x 0.6 = 12 pixels high and capitals take about 0.75 of that, so 9 is
        // expected. The wide tolerance leaves room for differences between typefaces.
        EXPECT_NEAR (lit.getWidth(), 20 * 0.6 * 0.75, 4.0);   // cap height of a 12-pixel font
        // The strongest pixel of the whole image is taken, since where the strokes fall depends on
        // the font. 0.38 x 255 = 96.9 gives the 97 expected below.
        int maxAlpha = 0;
        l.setEnabled (false);
        const auto dim = render (l, *vertical);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 20; ++x)
                maxAlpha = jmax (maxAlpha, (int) dim.getPixelAt (x, y).getAlpha());
        EXPECT_NEAR (maxAlpha, 97, 3);
        l.setSize (1, 1);
        render (l, *vertical);
    }

    // Plain label: never squeezed, so a long text runs past the label's right edge.
    {
        Label l ({}, "A long label text that does not fit");
        l.setColour (Label::textColourId, Colours::white);
        l.setJustificationType (Justification::centredLeft);
        l.setBounds (0, 0, 60, 20);
        const auto im = render (l, *plain);
        // The image is as wide as the label and cuts off what lies beyond it, so the test looks
        // for lit pixels in column 55 or later.
        EXPECT_GT (litBounds (im).getRight(), 55);
        // Sets the text height by property; the same label drawn again must come out lower than
        // before.
        l.getProperties().set ("fnth", 8.0);
        const auto small = litBounds (render (l, *plain));
        EXPECT_LT (small.getHeight(), litBounds (im).getHeight());
    }
}

// Comparing the paths as text makes the match exact. The last loop starts j at i + 1, so each of
// the 45 pairs of directions is compared once and none with itself.
TEST_F (LookTest, IconTablesFollowTheSourcesTables)
{
    ZvShared<ZvStepWaveData> waves;
    ZvShared<ZvTdWaveData> figures;
    ZvShared<ZvGateDirData> directions;
    // The sizes are fixed here, so adding or removing an icon means changing these numbers, and
    // for the directions the loop limits below as well.
    EXPECT_EQ (waves->size(), 40);
    EXPECT_EQ (figures->size(), 6);
    EXPECT_EQ (directions->size(), 10);
    // The casts bring three different table types to one pointer type, which the braced list needs
    // for its element type.
    for (const ZvIconTable* t : { (const ZvIconTable*) &*waves, (const ZvIconTable*) &*figures, (const ZvIconTable*) &*directions })
        for (int i = 0; i < t->size(); ++i)
        {
            const auto b = t->icon (i).getBounds();
            EXPECT_TRUE (Rectangle<float> (-0.5f, -0.5f, 101.0f, 101.0f).contains (b)) << i;
        }
    // Out-of-range indices read the nearest icon.
    EXPECT_EQ (waves->icon (-3).toString(), waves->icon (0).toString());
    // There are six figures, so the last index is 5 and 9 is brought back to it.
    EXPECT_EQ (figures->icon (9).toString(), figures->icon (5).toString());
    // Each direction is its own route through the grid.
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j)
            EXPECT_NE (directions->icon (i).toString(), directions->icon (j).toString()) << i << " " << j;
}

// First the wave button in its off, on and disabled states, then the picker cell, whose "typ" and
// "wave" properties choose the picture.
TEST_F (LookTest, WaveButtonsAndShapePickerCells)
{
    ZvShared<ZvCLAF_TpWavBtn> wave;
    {
        IconButton b (*wave, 40, 24);
        b.button.setButtonText ("12");
        // Small text is mostly soft edges, so the tolerance is 90: a white pixel counts from alpha
        // 165 up.
        EXPECT_GT (countNear (b.render(), Colours::white, 90), 10);
        EXPECT_EQ (pixel (b.render(), 2, 2).getAlpha(), 0);          // no fill while off
        b.button.setToggleState (true, dontSendNotification);
        const auto on = b.render();
        EXPECT_TRUE (near (pixel (on, 2, 2), Colour (0xff00a000)));
        EXPECT_GT (countNear (on, Colour (0xff0000ff), 90), 10);
        b.button.setEnabled (false);
        // An empty rectangle from litBounds has width 0, so even the fill is gone, although the
        // button is still switched on.
        EXPECT_EQ (litBounds (b.render()).getWidth(), 0);               // not drawn at all
    }

    ZvShared<ZvCLAF_PlyFxButton> cell;
    ZvShared<ZvTdWaveData> figures;
    // Cell a gets the index out of range and cell b the index it should come to; equal images show
    // that the two are treated alike.
    IconButton a (*cell, 40, 40), b (*cell, 40, 40);
    a.button.getProperties().set ("typ", 1);
    a.button.getProperties().set ("wave", 9);
    b.button.getProperties().set ("typ", 1);
    b.button.getProperties().set ("wave", 5);
    EXPECT_EQ (a.render().getPixelAt (20, 20), b.render().getPixelAt (20, 20));
    // Counts equal pixels over the whole cell: 40 x 40 = 1600 means that the images are identical.
    int same = 0;
    {
        const auto ia = a.render(), ib = b.render();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                same += ia.getPixelAt (x, y) == ib.getPixelAt (x, y);
    }
    EXPECT_EQ (same, 1600);   // "wave" 9 of the 2-D figures draws figure 5
    // The same at the lower end: -3 must draw as index 0 does.
    a.button.getProperties().set ("wave", -3);
    b.button.getProperties().set ("wave", 0);
    EXPECT_EQ (a.render().getPixelAt (20, 20), b.render().getPixelAt (20, 20));
    EXPECT_GT (countNear (a.render(), Colours::white, 90), 10);
    a.button.getProperties().set ("typ", 7);                                // no such table: background only
    EXPECT_EQ (countNear (a.render(), Colours::white, 90), 0);
    EXPECT_TRUE (near (pixel (a.render(), 20, 20), Colour (0xff202020)));
}
