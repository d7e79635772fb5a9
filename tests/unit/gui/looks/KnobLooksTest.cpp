// Knob, slider and modulation-slot looks drawn offscreen and probed at the pixels their
// geometry puts colours on.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/gui/looks/LookTestSupport.h"

using namespace juce;
using namespace zvtest;

namespace
{
// Draws rotary and linear sliders into images and compares single pixels with colours worked out
// by hand. Most tests make a slider with makeSlider, set its name, enablement or properties, draw
// it and probe points given by polar. The two angles here are handed to the look on each rotary
// draw: they span 1.6 pi, so position p points to 1.2 pi + 1.6 pi x p. Position 0.5 gives 2 pi,
// straight up, which is why so many probes sit above the centre. Changing either angle moves the
// probe angles that the tests expect.
constexpr float start = 1.2f * zvtest::pi, end = 2.8f * zvtest::pi;   // JUCE's default rotary range

// The slider is never shown; it only carries size, style, name, enablement, colours and properties
// to the look. It comes as a pointer because a Slider cannot be copied.
std::unique_ptr<Slider> makeSlider (int w, int h, Slider::SliderStyle style = Slider::RotaryHorizontalVerticalDrag)
{
    auto s = std::make_unique<Slider> (style, Slider::NoTextBox);
    s->setBounds (0, 0, w, h);
    return s;
}

// The position is passed separately from the slider's value, so a test can move the pointer
// without a range. The background is opaque black, so a translucent colour blends to a value that
// can be worked out.
template <typename Look>
Image drawRotary (Look& look, Slider& s, float pos)
{
    return paint (s.getWidth(), s.getHeight(), [&] (Graphics& g)
    { look.drawRotarySlider (g, 0, 0, s.getWidth(), s.getHeight(), pos, start, end, s); }, Colours::black);
}
}

// The two shapes check that size and centre follow the narrower side, with the probes placed
// relative to the expected centre.
TEST_F (LookTest, Knob2FlatCentresItsRingAndPointer)
{
    ZvShared<ZvCLAF_Knob2_flat> look;
    // Wider than tall: ring radius 17.1 centred at (25, 19.1). Taller than wide: centre 0.04 H lower.
    const struct { int w, h; float cx, cy; } cases[] = { { 50, 40, 25.0f, 19.1f }, { 40, 50, 20.0f, 21.1f } };
    for (auto& c : cases)
    {
        auto s = makeSlider (c.w, c.h);
        const auto image = drawRotary (*look, *s, 0.5f);
        // Position 0.5 points straight up, so five pixels above the centre lies on the pointer,
        // while the next probe, seven to the right, misses it.
        EXPECT_TRUE (near (pixel (image, c.cx, c.cy - 5.0f), Colour (0xffdddddd))) << c.w << "x" << c.h;
        // White at alpha 26 over black gives 26 in each channel, which is 0x1a.
        EXPECT_TRUE (near (pixel (image, c.cx + 7.0f, c.cy), Colour (0xff1a1a1a))) << "inner disc, white at alpha 26";
        EXPECT_TRUE (near (pixel (image, c.cx, c.cy + 12.0f), Colours::black)) << "between disc and ring";
    }

    // Disabled or named "----": ring and disc, no pointer.
    auto s = makeSlider (50, 40);
    s->setName ("----");
    // (25, 14.1) is the spot where the pointer was found above, 19.1 - 5, and now shows the bare
    // disc.
    EXPECT_TRUE (near (pixel (drawRotary (*look, *s, 0.5f), 25.0f, 14.1f), Colour (0xff1a1a1a)));
    // An ordinary name is put back first, so that the next check depends on the disabling alone.
    s->setName ("Macro");
    s->setEnabled (false);
    EXPECT_TRUE (near (pixel (drawRotary (*look, *s, 0.5f), 25.0f, 14.1f), Colour (0xff1a1a1a)));
}

// One slider serves all parts, so each part removes the property that it set before the next one
// begins.
TEST_F (LookTest, FlatKnobArcDetentAndFade)
{
    ZvShared<ZvCLAF_FlatKnob> look;
    // 60 x 80: knob radius 25.58 centred at (30, 29.24); arc 5.1 thick; disc radius 15.3, inner ring 9.8.
    const float cx = 30.0f, cy = 29.24f, R = 25.58f;
    auto s = makeSlider (60, 80);
    s->setName ("Gain");
    // Probes the middle of the arc's thickness at an angle clockwise from the top; negative angles
    // lie on the left.
    auto arcAt = [&] (const Image& image, float angle) { return pixel (image, polar (cx, cy, R, angle).x, polar (cx, cy, R, angle).y); };
    const Colour lit (0xffdddddd);

    // Ordinary knob: the value arc grows from the start angle.
    auto image = drawRotary (*look, *s, 0.5f);
    // At 0.5 the arc runs from 1.2 pi to 2 pi. The top is its end and -0.5 pi, the same as 1.5 pi,
    // lies inside it; 0.5 pi lies beyond and shows the track.
    EXPECT_TRUE (near (arcAt (image, 0.0f), lit));
    EXPECT_TRUE (near (arcAt (image, -0.5f * pi), lit));
    EXPECT_TRUE (near (arcAt (image, 0.5f * pi), Colour (0xff404040)));

    // Centre-detented: no arc within 0.08 pi of the top, else from +-0.08 pi to the value.
    s->getProperties().set ("center", 1);
    // Position 0.8 points to 1.2 pi + 1.28 pi = 2.48 pi, or 0.48 pi right of the top, so a probe
    // at 0.3 pi is lit, while 0.04 pi falls in the gap. Position 0.2 is its mirror image on the
    // left.
    const struct { float pos; float probe; bool lit; } detent[] = {
        { 0.5f, 0.05f * pi, false }, { 0.5f, -0.05f * pi, false },
        { 0.52f, 0.02f * pi, false }, { 0.48f, -0.02f * pi, false },   // 0.032 pi from the top: inside the detent
        { 0.8f, 0.3f * pi, true }, { 0.8f, -0.3f * pi, false }, { 0.8f, 0.04f * pi, false },
        { 0.2f, -0.3f * pi, true }, { 0.2f, 0.3f * pi, false },
    };
    for (auto& d : detent)
    {
        const auto c = arcAt (drawRotary (*look, *s, d.pos), d.probe);
        EXPECT_EQ (near (c, lit), d.lit) << "pos " << d.pos << " probe " << d.probe / pi << " pi: " << c.toDisplayString (true);
    }
    EXPECT_TRUE (near (arcAt (drawRotary (*look, *s, 0.5f), 0.0f), Colours::black)) << "gap of the detented track";

    // The centre disc lights with "fade"; probed between the inner ring and the disc edge, away from the pointer.
    s->getProperties().remove ("center");
    // Radius 12.5 lies between the inner ring at 9.8 and the disc edge at 15.3. The images are
    // drawn at position 0, where the pointer is at 1.2 pi, well away from this probe at the
    // bottom.
    const Point<float> discProbe = polar (cx, cy, 12.5f, pi);
    // Values outside 0 to 1 are held at the ends: -1 looks like 0 and 7 like 1. For 0.5 the mix is
    // 128 / 255, which takes 0x40 to about 0x80.
    const std::pair<var, Colour> fades[] = {
        { var(), Colour (0xff404040) }, { 0.0, Colour (0xff404040) }, { -1.0, Colour (0xff404040) },
        { 1.0, Colour (0xffc0c0c0) }, { 7.0, Colour (0xffc0c0c0) },
        { 0.5, Colour (0xff404040).interpolatedWith (Colour (0xffc0c0c0), 128.0f / 255.0f) },
    };
    for (auto& [fade, expected] : fades)
    {
        // A void value stands for a property that is not there at all, which must look like a fade
        // of 0.
        if (fade.isVoid()) s->getProperties().remove ("fade");
        else               s->getProperties().set ("fade", fade);
        EXPECT_TRUE (near (pixel (drawRotary (*look, *s, 0.0f), discProbe.x, discProbe.y), expected)) << fade.toString();
    }

    // "----" shows no value arc (but its track), like a disabled knob.
    s->getProperties().remove ("fade");
    s->setName ("----");
    // The same probe was lit at this position under the name "Gain"; now it shows the track.
    EXPECT_TRUE (near (arcAt (drawRotary (*look, *s, 0.5f), -0.5f * pi), Colour (0xff404040)));
}

// The thickness is a quarter of the narrow side, at most 6: 16 gives 4, 20 gives 5, and 40 would
// give 10 but is held at 6. Both directions are tried, since the narrow side is the width in one
// and the height in the other.
TEST_F (LookTest, VerSliderLineThicknessFollowsItsNarrowSide)
{
    ZvShared<ZvCLAF_VerSlider> look;
    // Track white on black: the coverage across the line is its thickness.
    const struct { Slider::SliderStyle style; int w, h; float thickness; } cases[] = {
        { Slider::LinearVertical, 16, 100, 4.0f }, { Slider::LinearVertical, 20, 100, 5.0f },
        { Slider::LinearVertical, 24, 100, 6.0f }, { Slider::LinearVertical, 40, 100, 6.0f },
        { Slider::LinearHorizontal, 100, 12, 3.0f }, { Slider::LinearHorizontal, 100, 40, 6.0f },
    };
    for (auto& c : cases)
    {
        auto s = makeSlider (c.w, c.h, c.style);
        s->setColour (Slider::rotarySliderOutlineColourId, Colours::white);
        s->setColour (Slider::trackColourId, Colours::red);
        const bool vertical = c.style == Slider::LinearVertical;
        // Red has a full red channel just like white, so a filled part would count in the sum
        // below. The positions keep it away from row 30 and column 60.
        const auto pos = vertical ? 80.0f : 20.0f;   // value near the start: the probe crosses the bare track
        const auto image = paint (c.w, c.h, [&] (Graphics& g)
        { look->drawLinearSlider (g, 0, 0, c.w, c.h, pos, 0, 0, c.style, *s); }, Colours::black);

        // Adding the red channel across the line counts partly covered edge pixels by their share.
        // A 5 pixel line centred in 20 covers four whole pixels and two halves, which sums to 5.
        float coverage = 0.0f;
        for (int i = 0; i < (vertical ? c.w : c.h); ++i)
            coverage += (vertical ? image.getPixelAt (i, 30) : image.getPixelAt (60, i)).getFloatRed();
        EXPECT_NEAR (coverage, c.thickness, 0.1f) << c.w << "x" << c.h;
    }
}

TEST_F (LookTest, SliderThumbsAndDisabledSliders)
{
    ZvShared<ZvCLAF_VerSlider> ver;
    auto s = makeSlider (30, 100, Slider::LinearVertical);
    s->setColour (Slider::thumbColourId, Colours::yellow);
    s->setColour (Slider::rotarySliderOutlineColourId, Colours::white);
    // The slider is captured by reference, so each call draws it in its current state. The thumb
    // position is fixed at 40.
    auto draw = [&] { return paint (30, 100, [&] (Graphics& g) { ver->drawLinearSlider (g, 0, 0, 30, 100, 40.0f, 0, 0, Slider::LinearVertical, *s); }, Colours::black); };
    EXPECT_TRUE (near (pixel (draw(), 15.0f, 40.0f), Colours::yellow));
    s->setEnabled (false);
    EXPECT_TRUE (near (pixel (draw(), 15.0f, 40.0f), Colours::white)) << "a disabled slider shows only its track";

    // The common look's plain slider: its thumb stops 7 % of the width short of either end.
    auto& base = *this->base;
    auto plain = makeSlider (200, 20, Slider::LinearHorizontal);
    auto drawPlain = [&] (float pos) { return paint (200, 20, [&] (Graphics& g) { base.drawLinearSlider (g, 0, 0, 200, 20, pos, 0, 0, Slider::LinearHorizontal, *plain); }); };
    // 7 % of 200 is 14, so the ends come to 14 and 200 - 14 = 186, while the middle stays at 100.
    const std::pair<float, float> thumbs[] = { { 0.0f, 14.0f }, { 100.0f, 100.0f }, { 200.0f, 186.0f } };
    for (auto& [pos, x] : thumbs)
        EXPECT_TRUE (near (pixel (drawPlain (pos), x, 10.0f), Colour (0xffd0d0d0))) << pos;
    plain->setEnabled (false);
    // Unlike the slider above, something opaque but almost black is still drawn where the thumb
    // was.
    EXPECT_TRUE (near (pixel (drawPlain (0.0f), 14.0f, 10.0f), Colour (0xff090909)));
}

// Depth sets the direction and length of the band and "polindex" whether it grows on one side or
// on both. The last two parts reuse the same slider, so their order matters.
TEST_F (LookTest, ModKnobBandGrowsFromTheTopTowardsTheDepth)
{
    ZvShared<ZvCLAF_ModKnob> look;
    auto s = makeSlider (40, 40);
    s->setRange (-100.0, 100.0);
    const Colour track (0xff00a960);
    s->setColour (Slider::trackColourId, track);
    s->setColour (Slider::textBoxTextColourId, track.brighter (0.2f));
    s->setColour (Slider::textBoxBackgroundColourId, Colours::black);
    s->setColour (Slider::textBoxOutlineColourId, Colours::white);
    s->getProperties().set ("modsrc", "10100");

    // The expected colours are derived from the track colour by the same brightening steps that
    // the look must arrive at, and then compared within the usual small tolerance.
    const auto band = track.brighter (0.05f).brighter (0.8f);
    // Alpha 51 is a fifth of 255, so an unlit spot shows the track colour at a fifth of its
    // strength over black.
    const auto tint = Colours::black.overlaidWith (track.withAlpha ((uint8) 51));
    // Band ring between radius 11.76 and 17.64 about (20, 20): probed at 14.7.
    const struct { double depth; int polarity; float angle; bool lit; } cases[] = {
        { 50.0, 0, 0.7f, true }, { 50.0, 0, -0.7f, false }, { 50.0, 0, 1.5f, false },
        { -50.0, 0, -0.7f, true }, { -50.0, 0, 0.7f, false },
        { 0.0, 0, 0.0f, false },
        { 50.0, 1, 0.7f, true }, { 50.0, 1, -0.7f, true }, { 50.0, 1, pi, false },
        { -50.0, 1, pi - 0.7f, true }, { -50.0, 1, pi + 0.7f, true }, { -50.0, 1, 0.0f, false },
    };
    for (auto& c : cases)
    {
        s->setValue (c.depth, dontSendNotification);
        s->getProperties().set ("polindex", c.polarity);
        // Depth 50 becomes (50 + 100) / 200 = 0.75, which points to 2.4 pi, or 0.4 pi = 1.26 right
        // of the top. So 0.7 lies inside the band and 1.5 beyond it.
        const auto image = drawRotary (*look, *s, (float) ((c.depth + 100.0) / 200.0));
        // 14.7 is half way between the two radii of the band, away from both soft edges.
        const auto p = polar (20.0f, 20.0f, 14.7f, c.angle);
        EXPECT_TRUE (near (pixel (image, p.x, p.y), c.lit ? band : tint))
            << "depth " << c.depth << " polarity " << c.polarity << " angle " << c.angle;
    }

    // An empty slot or a disabled one: only the outline ring.
    for (int variant = 0; variant < 3; ++variant)
    {
        // Variant 2 has a valid source and is empty only through being disabled. Coming last, it
        // also leaves the source set for the indicator part.
        s->setEnabled (variant != 2);
        if (variant == 0) s->getProperties().set ("modsrc", "-");
        if (variant == 1) s->getProperties().remove ("modsrc");
        if (variant == 2) s->getProperties().set ("modsrc", "10100");
        // At this depth the band would cover the probe at angle 0.7 if it were drawn.
        s->setValue (50.0, dontSendNotification);
        const auto image = drawRotary (*look, *s, 0.75f);
        EXPECT_TRUE (near (pixel (image, 20.0f, 20.0f), Colours::black)) << variant;
        EXPECT_TRUE (near (pixel (image, polar (20, 20, 14.7f, 0.7f).x, polar (20, 20, 14.7f, 0.7f).y), Colours::black));
        EXPECT_GT (pixel (image, 20.0f, 1.5f).getBrightness(), 0.5f) << "outline ring";
    }

    // The highlight dot replaces the knob for positive "indicator" values only.
    s->setEnabled (true);
    // The dot is translucent, alpha 230 of 255, so its colour is mixed with the black beneath
    // before comparing.
    const auto dot = Colours::black.overlaidWith (track.brighter (0.2f).brighter (0.7f).withAlpha ((uint8) 230));
    // The property may hold a number or a text: "2" reads as 2 and counts, while "x" reads as 0
    // and does not.
    const std::pair<var, bool> indicators[] = { { 1, true }, { "2", true }, { 0, false }, { -1, false }, { "x", false } };
    for (auto& [value, shown] : indicators)
    {
        s->getProperties().set ("indicator", value);
        const auto image = drawRotary (*look, *s, 0.75f);
        EXPECT_EQ (near (pixel (image, 20.0f, 20.0f), dot), shown) << value.toString();
    }
}

// drawBubble is called directly with a tip and a body rectangle, so the bubble is never placed on
// a parent or sized from its content.
TEST_F (LookTest, ValueBubbleIsDarkWithAGreyOutline)
{
    ZvShared<ZvCLAF_FlatKnob> look;
    // BubbleComponent leaves these two methods abstract, so the test needs a small class of its
    // own; their results play no part in the direct drawBubble calls.
    struct B : BubbleComponent
    {
        void getContentSize (int& w, int& h) override { w = h = 10; }
        void paintContent (Graphics&, int, int) override {}
    } bubble;
    bubble.setColour (BubbleComponent::backgroundColourId, Colours::red);   // not consulted
    auto image = paint (60, 40, [&] (Graphics& g) { look->drawBubble (g, bubble, { 30.0f, 2.0f }, { 10.0f, 10.0f, 40.0f, 20.0f }); });
    EXPECT_TRUE (near (pixel (image, 30.0f, 20.0f), Colour (0xff101010)));
    // Column 10 is the left edge of the body, which starts at x 10. A green above 0x40 is clearly
    // brighter than the 0x10 of the fill.
    EXPECT_GT (pixel (image, 10.0f, 25.0f).getGreen(), 0x40) << "grey outline on the body's edge";
    EXPECT_TRUE (near (pixel (image, 11.0f, 11.0f), Colour (0xff101010))) << "square corners";

    // An empty body leaves the tip's 1 x 1 rectangle: nothing to crash on.
    paint (20, 20, [&] (Graphics& g) { look->drawBubble (g, bubble, { 5.0f, 5.0f }, {}); });
    // The temporary slider lives until the end of the whole statement, so the reference passed to
    // the look stays valid during the call.
    EXPECT_EQ (look->getSliderPopupPlacement (*makeSlider (10, 10)), BubbleComponent::below);
    EXPECT_EQ (look->getSliderPopupFont (*makeSlider (10, 10)).getTypefaceName(), "Medium");
}
