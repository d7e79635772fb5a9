// Button looks drawn offscreen: band-path diagrams, frames, icons, corners and dots.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/gui/looks/LookTestSupport.h"

using namespace juce;
using namespace zvtest;

namespace
{
// Pairs a TextButton with the look under test and gives every colour role its own value: dark grey
// fill when off, light grey when on, blue text when on, white when off. A sampled pixel then tells
// which role was painted. The button does not own the look, so the look must be declared first and
// outlive it.
struct LookedButton
{
    TextButton button;

    LookedButton (LookAndFeel& look, int w, int h, const String& text = {})
    {
        button.setButtonText (text);
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, w, h);
        button.setColour (TextButton::buttonColourId, Colour (0xff202020));
        button.setColour (TextButton::buttonOnColourId, Colour (0xffd0d0d0));
        button.setColour (TextButton::textColourOnId, Colours::blue);
        button.setColour (TextButton::textColourOffId, Colours::white);
    }
    // JUCE expects no component to still refer to a look when that look is destroyed, so the
    // button lets go of it here.
    ~LookedButton() { button.setLookAndFeel (nullptr); }

    // Paints the button as it stands at the call, so a test can change one state or property and
    // render again.
    Image render() { return paintComponent (button); }
};
}

TEST_F (LookTest, BandPathBoxesLightWhenOn)
{
    ZvShared<ZvCLAF_BndPathBtn> look;
    // A spot inside the first box of each diagram, clear of its label and lines, at the design size.
    const struct { int idx, w, h; float x, y; } cases[] = {
        { 0, 208, 63, 42.0f, 22.0f }, { 1, 208, 63, 122.0f, 22.0f }, { 2, 101, 79, 33.0f, 6.0f },
        { 3, 101, 79, 10.0f, 32.0f }, { 4, 101, 79, 19.0f, 31.0f }, { 5, 101, 79, 60.0f, 31.0f },
    };
    for (auto& c : cases)
    {
        LookedButton b (*look, c.w, c.h);
        b.button.getProperties().set ("idx", c.idx);
        // Neither this grey nor the lit one is a colour set by LookedButton: the diagram boxes are
        // expected to ignore the button's own colours.
        EXPECT_TRUE (near (pixel (b.render(), c.x, c.y), Colour (0xff606060))) << "off " << c.idx;
        b.button.setToggleState (true, dontSendNotification);
        EXPECT_TRUE (near (pixel (b.render(), c.x, c.y), Colour (0xffdddddd))) << "on " << c.idx;
    }

    // Backdrop from "fade"; indices outside the table draw no diagram.
    LookedButton b (*look, 101, 79);
    b.button.setToggleState (true, dontSendNotification);
    b.button.getProperties().set ("idx", 3);
    EXPECT_EQ (pixel (b.render(), 50.0f, 5.0f).getAlpha(), 0) << "no fade, no backdrop";
    b.button.getProperties().set ("fade", 0.5);
    // Half of 255 is 127.5, hence an expected alpha of 128: "fade" sets the backdrop's opacity.
    EXPECT_TRUE (near (pixel (b.render(), 50.0f, 5.0f), Colour (0xff505050).withAlpha ((uint8) 128)));
    // With the backdrop gone, a maximum alpha of 0 proves that no part of a diagram was drawn.
    b.button.getProperties().remove ("fade");
    // The table ends at index 5, so 6 is the first value past it. The text "7" checks that an
    // index stored as a string is bounded too.
    for (var idx : { var (6), var (-1), var (1000000), var ("7") })
    {
        b.button.getProperties().set ("idx", idx);
        EXPECT_EQ (maxAlpha (b.render()), 0) << idx.toString();
    }
}

TEST_F (LookTest, ModeButtonsFrameAndFill)
{
    ZvShared<ZvCLAF_ModeButton> mode;
    ZvShared<ZvCLAF_FilterModeButton> filter;
    // The casts give both list elements one pointer type; without them the loop's initializer list
    // could not be deduced.
    for (LookAndFeel* look : { (LookAndFeel*) &mode.get(), (LookAndFeel*) &filter.get() })
    {
        LookedButton b (*look, 40, 24, "NOTCH");
        EXPECT_TRUE (near (pixel (b.render(), 20.0f, 3.0f), Colour (0xff202020)));
        b.button.setToggleState (true, dontSendNotification);
        EXPECT_TRUE (near (pixel (b.render(), 20.0f, 3.0f), Colour (0xffd0d0d0)));
        // The toggle stays on here, so the return to the off fill shows that disabled wins over
        // on.
        b.button.setEnabled (false);
        const auto image = b.render();
        EXPECT_TRUE (near (pixel (image, 20.0f, 3.0f), Colour (0xff202020))) << "disabled: the fill alone";
        // The centre is where a label or icon would sit; finding the plain fill there shows that
        // neither is drawn.
        EXPECT_TRUE (near (pixel (image, 20.0f, 12.0f), Colour (0xff202020)));
    }
}

TEST_F (LookTest, FilterModeIconsByExactTextAndStrokeByHeight)
{
    ZvShared<ZvCLAF_FilterModeButton> look;
    // Returns the rendered image, not an amount of ink; callers measure or compare it themselves.
    auto iconInk = [&] (const String& text, int w, int h)
    {
        LookedButton b (*look, w, h, text);
        // A transparent off fill leaves only the frame and the icon in the image.
        b.button.setColour (TextButton::buttonColourId, Colours::transparentBlack);
        return b.render();
    };

    const auto frameOnly = iconInk ({}, 40, 26);
    // Wrong case, a trailing space or an unlisted word must give exactly the frame-only image, so
    // the lookup neither trims nor folds case.
    for (auto* unknown : { "lp", "Notch", "LP ", "PEAK", "" })
        EXPECT_TRUE (sameImage (iconInk (unknown, 40, 26), frameOnly)) << unknown;
    for (auto* known : { "LP", "BP", "HP", "NOTCH", "LO", "BELL", "HI" })
        EXPECT_GT (ink (iconInk (known, 40, 26)), ink (frameOnly) + 20.0f) << known;
    EXPECT_NE (look->iconFor ("LP"), look->iconFor ("HP"));
    EXPECT_EQ (look->iconFor ("BELL "), nullptr);

    // The "LP" icon's flat top runs at 20 % of the icon box; the coverage of one column across
    // it is the stroke thickness: 26 high -> 2, 10 high -> 1, 80 high -> 4.
    const struct { int h; float thickness; } cases[] = { { 26, 2.0f }, { 10, 1.0f }, { 80, 4.0f } };
    for (auto& c : cases)
    {
        const auto image = iconInk ("LP", c.h, c.h);
        const int d = (int) (0.2f * (float) c.h);
        // Picks a column a fifth of the way into the icon box. At 26 high, d is 5 and the column
        // is 5 + 16 / 5 = 8; at 80 high, 16 + 48 / 5 = 25.
        const int column = d + (c.h - 2 * d) / 5;
        float coverage = 0.0f;
        // Summing alpha counts partly covered rows by their share, so a 2-px line spread over
        // three rows still adds up to 2. Stopping at half height keeps the lower half out of the
        // sum.
        for (int y = 0; y < c.h / 2; ++y)
            coverage += image.getPixelAt (column, y).getFloatAlpha();
        EXPECT_NEAR (coverage, c.thickness, 0.15f) << c.h;
    }
}

TEST_F (LookTest, MenuButtonDrawsOnlyTheMenuIcon)
{
    ZvShared<ZvCLAF_MenuButton2> look;
    LookedButton b (*look, 52, 40);
    EXPECT_EQ (maxAlpha (b.render()), 0) << "no name, nothing at all";
    // A name other than "menu" must draw nothing, even one that sounds like an icon.
    b.button.getProperties().set ("svgname", "power");
    EXPECT_EQ (maxAlpha (b.render()), 0);
    b.button.getProperties().set ("svgname", "menu");
    const auto image = b.render();
    // Three bars across the middle of the button: the middle bar is lit, the gaps are not.
    EXPECT_TRUE (near (pixel (image, 26.0f, 19.5f), Colours::white));
    EXPECT_TRUE (near (pixel (image, 26.0f, 5.5f), Colours::white));
    EXPECT_EQ (pixel (image, 26.0f, 12.0f).getAlpha(), 0);
}

TEST_F (LookTest, TextButtonCornersFollowTheFlags)
{
    ZvShared<ZvCLAF_TxtButton> look;
    // The flag characters run top-left, top-right, bottom-left, bottom-right. "2" counts as set,
    // "x" and "-" as clear, and missing characters leave their corners square; a radius of 0
    // overrides set flags.
    const struct { var flags; double radius; bool tl, tr, bl, br; } cases[] = {
        { "1100", 6.0, true, true, false, false }, { "0011", 6.0, false, false, true, true },
        { "1001", 6.0, true, false, false, true }, { var(), 6.0, false, false, false, false },
        { "2", 6.0, true, false, false, false }, { "x1-0", 6.0, false, true, false, false },
        { "1111", 0.0, false, false, false, false },
    };
    for (auto& c : cases)
    {
        LookedButton b (*look, 40, 20, "M");
        // The void case leaves the property absent, which is not the same as setting it to an
        // empty value.
        if (! c.flags.isVoid())
            b.button.getProperties().set ("cnrflg", c.flags);
        b.button.getProperties().set ("cnr", c.radius);
        const auto image = b.render();
        // With a 6-px radius the arc's centre is over 7 px from the nearest point of the corner
        // pixel, so a rounded corner leaves it nearly clear and a square one fills it. Half alpha
        // separates the two.
        const bool rounded[] = { pixel (image, 0, 0).getAlpha() < 128, pixel (image, 39, 0).getAlpha() < 128,
                                 pixel (image, 0, 19).getAlpha() < 128, pixel (image, 39, 19).getAlpha() < 128 };
        EXPECT_EQ (rounded[0], c.tl) << c.flags.toString() << " top-left";
        EXPECT_EQ (rounded[1], c.tr) << c.flags.toString() << " top-right";
        EXPECT_EQ (rounded[2], c.bl) << c.flags.toString() << " bottom-left";
        EXPECT_EQ (rounded[3], c.br) << c.flags.toString() << " bottom-right";
    }

    // "----" never shows the on colour; disabled buttons neither, and show no text.
    LookedButton dashes (*look, 40, 20, "----");
    dashes.button.setToggleState (true, dontSendNotification);
    EXPECT_TRUE (near (pixel (dashes.render(), 20.0f, 2.0f), Colour (0xff202020)));
    LookedButton off (*look, 40, 20, "M");
    off.button.setToggleState (true, dontSendNotification);
    // The same state with an ordinary text does show the on colour, so the result above comes from
    // the dashes.
    EXPECT_TRUE (near (pixel (off.render(), 20.0f, 2.0f), Colour (0xffd0d0d0)));
    off.button.setEnabled (false);
    const auto disabled = off.render();
    EXPECT_TRUE (near (pixel (disabled, 20.0f, 2.0f), Colour (0xff202020)));
    LookedButton blank (*look, 40, 20, {});
    blank.button.setEnabled (false);
    // The blank button was never toggled, so equal images show that both the on state and the "M"
    // vanish when disabled.
    EXPECT_TRUE (sameImage (disabled, blank.render()));
}

TEST_F (LookTest, GridCellsLightWhenOnOrPressed)
{
    ZvShared<ZvCLAF_GridButton> look;
    const struct { bool toggled; Button::ButtonState state; bool enabled; bool lit; } cases[] = {
        { false, Button::buttonNormal, true, false }, { true, Button::buttonNormal, true, true },
        { false, Button::buttonDown, true, true }, { true, Button::buttonNormal, false, false },
        { false, Button::buttonOver, true, false },
    };
    for (auto& c : cases)
    {
        LookedButton b (*look, 22, 22);
        b.button.setToggleState (c.toggled, dontSendNotification);
        b.button.setEnabled (c.enabled);
        // Set last, because JUCE works out the button state again when enablement changes and
        // would drop a forced one.
        b.button.setState (c.state);
        const auto image = b.render();
        // The dot takes the text colours, blue when lit and white when not.
        EXPECT_TRUE (near (pixel (image, 11.0f, 11.0f), c.lit ? Colours::blue : Colours::white))
            << c.toggled << " " << (int) c.state << " " << c.enabled;
        // The corner lies outside the dot and keeps the off fill even in a lit cell.
        EXPECT_TRUE (near (pixel (image, 0.5f, 0.5f), Colour (0xff202020)));
    }

    // The hover ring on the dot's edge: brightened on-colour around an unlit dot, black around
    // a lit one, none on a disabled cell.
    LookedButton b (*look, 22, 22);
    // Samples the top of the dot on the centre column. The one button is reused, so each call sets
    // both toggle and state.
    auto edge = [&] (bool toggled, Button::ButtonState state)
    {
        b.button.setToggleState (toggled, dontSendNotification);
        b.button.setState (state);
        return pixel (b.render(), 11.0f, 1.0f).getBrightness();
    };
    EXPECT_GT (edge (false, Button::buttonOver), edge (false, Button::buttonNormal) + 0.1f);
    EXPECT_LT (edge (true, Button::buttonOver), edge (true, Button::buttonNormal) - 0.05f);
    b.button.setEnabled (false);
    // The hover state is still forced on the disabled button, so equal brightness means the look
    // itself ignores it.
    EXPECT_EQ (edge (false, Button::buttonOver), edge (false, Button::buttonNormal));
}

TEST_F (LookTest, ShapeButtonIndexClampsIntoTheTable)
{
    ZvShared<ZvCLAF_ShapeButton> look;
    auto render = [&] (const String& text)
    {
        LookedButton b (*look, 40, 30, text);
        return b.render();
    };
    // The button's text is the shape index: too large falls to 6, negative or non-numeric to 0,
    // and a fraction is cut off.
    const std::pair<const char*, const char*> same[] = {
        { "9", "6" }, { "1000000", "6" }, { "-2", "0" }, { "x", "0" }, { "", "0" }, { "3.7", "3" },
    };
    for (auto& [text, shape] : same)
        EXPECT_TRUE (sameImage (render (text), render (shape))) << text;
    // Neighbouring shapes must differ, otherwise the equalities above could hold just because
    // everything looks alike.
    for (int k = 1; k < ZvCLAF_ShapeButton::numShapes; ++k)
        EXPECT_FALSE (sameImage (render (String (k)), render (String (k - 1)))) << k;

    // Connected edges square their corners.
    LookedButton b (*look, 40, 30, "0");
    EXPECT_LT (pixel (b.render(), 0, 0).getAlpha(), 40);
    b.button.setConnectedEdges (Button::ConnectedOnLeft);
    // A quarter of 255 is about 64, just above this limit, while a round corner stays below 40.
    EXPECT_GT (pixel (b.render(), 0, 0).getAlpha(), 60) << "square: a quarter of the corner pixel";
    EXPECT_LT (pixel (b.render(), 39, 0).getAlpha(), 40) << "the right side stays round";
}
