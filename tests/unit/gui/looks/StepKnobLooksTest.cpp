// The modulatable knob's pointer look and the step-shape looks, drawn offscreen.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_Knob.h"
#include "gui/looks/ZvCLAF_MSlider.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

using namespace juce;
using namespace zvtest;

namespace
{
const Colour thumb (0xff50a0f0);

struct LookedKnob
{
    Slider slider;
    LookedKnob (LookAndFeel& look, int w, int h, double value)
    {
        slider.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (Slider::NoTextBox, true, 0, 0);
        slider.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
        slider.setRange (0.0, 1.0);
        slider.setValue (value, dontSendNotification);
        slider.setColour (Slider::thumbColourId, thumb);
        slider.setLookAndFeel (&look);
        slider.setBounds (0, 0, w, h);
    }
    ~LookedKnob() { slider.setLookAndFeel (nullptr); }
    Image render() { return paintComponent (slider); }
};
}

TEST_F (LookTest, KnobPointerFollowsTheValueInTheKnobArea)
{
    ZvShared<ZvCLAF_Knob> look;
    // 40 x 52: centre (20, 20), r = 18.8; 40 x 30: s = 18, centre (20, 9), r = 8.46.
    const struct { int w, h; float cx, cy, r; } sizes[] = { { 40, 52, 20.0f, 20.0f, 18.8f }, { 40, 30, 20.0f, 9.0f, 8.46f } };
    for (auto& s : sizes)
        for (double v : { 0.0, 0.5, 1.0 })
        {
            LookedKnob k (*look, s.w, s.h, v);
            const auto image = k.render();
            const float a = (1.25f + 1.5f * (float) v) * pi;
            const auto mid = polar (s.cx, s.cy, 0.38f * s.r, a);
            const auto c = pixel (image, mid.x, mid.y);
            if (s.h == 52)
                EXPECT_TRUE (near (c, thumb, 40)) << "v " << v;
            else
                EXPECT_GT ((int) c.getBlue(), (int) c.getRed() + 60) << "small knob, v " << v;
            // Nothing at the opposite side nor beyond the tip.
            const auto opposite = polar (s.cx, s.cy, 0.38f * s.r, a + pi);
            EXPECT_EQ (pixel (image, opposite.x, opposite.y).getAlpha(), 0);
            const auto beyond = polar (s.cx, s.cy, 0.85f * s.r, a);
            EXPECT_EQ (pixel (image, beyond.x, beyond.y).getAlpha(), 0);
        }

    // The 1 x 4 centre mark at the top whatever the value; none without "cent".
    for (double v : { 0.0, 1.0 })
    {
        LookedKnob k (*look, 41, 52, v);
        EXPECT_EQ (k.render().getPixelAt (20, 2).getAlpha(), 0);
        k.slider.getProperties().set ("cent", 1);
        const auto image = k.render();
        EXPECT_TRUE (near (image.getPixelAt (20, 2), Colour (0xffcccccc)));
        EXPECT_EQ (image.getPixelAt (20, 5).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (18, 2).getAlpha(), 0);
    }

    // No pointer nor mark when named "----", disabled, or inside a disabled parent.
    {
        LookedKnob k (*look, 40, 52, 0.5);
        k.slider.getProperties().set ("cent", 1);
        k.slider.setName ("----");
        EXPECT_EQ (maxAlpha (k.render()), 0);
        k.slider.setName ("Rate");
        k.slider.setEnabled (false);
        EXPECT_EQ (maxAlpha (k.render()), 0);
        k.slider.setEnabled (true);
        Component parent;
        parent.addAndMakeVisible (k.slider);
        parent.setEnabled (false);
        EXPECT_EQ (maxAlpha (k.render()), 0);
        parent.setEnabled (true);
        EXPECT_GT (maxAlpha (k.render()), 200);
        parent.removeChildComponent (&k.slider);
    }
}

TEST_F (LookTest, StepBarsInTheirShape)
{
    ZvShared<ZvCLAF_MSlider> look;
    const Colour bg = thumb.withAlpha ((uint8) 38);
    // One step bar 20 x 100 drawn straight through the look at a given slider position.
    auto draw = [&] (NamedValueSet props, double value, float sliderPos, bool enabled = true)
    {
        Slider s (Slider::LinearBarVertical, Slider::NoTextBox);
        s.setRange (0.0, 1.0);
        s.setValue (value, dontSendNotification);
        s.setBounds (0, 0, 20, 100);
        for (auto& p : props)
            s.getProperties().set (p.name, p.value);
        s.setColour (Slider::thumbColourId, thumb);
        s.setEnabled (enabled);
        return paint (20, 100, [&] (Graphics& g)
        {
            look->drawLinearSlider (g, 0, 0, 20, 100, sliderPos, 0.0f, 100.0f, Slider::LinearBarVertical, s);
        });
    };
    auto props = [] (std::initializer_list<std::pair<const char*, var>> list)
    {
        NamedValueSet set;
        for (auto& p : list)
            set.set (p.first, p.second);
        return set;
    };

    // No properties: flat, full width, filled from the position down; the background covers all.
    auto image = draw ({}, 0.5, 50.0f);
    EXPECT_TRUE (near (pixel (image, 15, 80), thumb));
    EXPECT_TRUE (near (pixel (image, 3, 52), thumb));
    EXPECT_TRUE (near (pixel (image, 10, 30), bg));

    // Gate 0 halves the width.
    image = draw (props ({ { "gate", 0.0 } }), 0.5, 50.0f);
    EXPECT_TRUE (near (pixel (image, 5, 80), thumb));
    EXPECT_TRUE (near (pixel (image, 15, 80), bg));

    // Output: 0 only the outline, 0.5 fills the lower half of the bar.
    image = draw (props ({ { "output", 0.0 } }), 0.5, 50.0f);
    EXPECT_TRUE (near (pixel (image, 10, 75), bg));
    EXPECT_GT (pixel (image, 10, 50).getAlpha(), 100) << "outline along the top";
    image = draw (props ({ { "output", 0.5 } }), 0.5, 50.0f);
    EXPECT_TRUE (near (pixel (image, 10, 65), bg));
    EXPECT_TRUE (near (pixel (image, 10, 85), thumb));

    // "down" falls from full height at the left to nothing at the right; "up" the other way.
    image = draw (props ({ { "shape", 1 } }), 0.5, 50.0f);
    EXPECT_TRUE (near (pixel (image, 1, 70), thumb));
    EXPECT_TRUE (near (pixel (image, 17, 56), bg));
    image = draw (props ({ { "shape", 4 } }), 0.5, 50.0f);
    EXPECT_TRUE (near (pixel (image, 2, 56), bg));
    EXPECT_TRUE (near (pixel (image, 18, 70), thumb));

    // Bipolar: above the middle from the position down to it, below from the middle down,
    // and at exactly 0.5 only the thin middle line.
    image = draw (props ({ { "biflag", 1 } }), 0.75, 25.0f);
    EXPECT_TRUE (near (pixel (image, 10, 40), thumb));
    EXPECT_TRUE (near (pixel (image, 10, 60), bg));
    image = draw (props ({ { "biflag", 1 } }), 0.25, 75.0f);
    EXPECT_TRUE (near (pixel (image, 10, 40), bg));
    EXPECT_TRUE (near (pixel (image, 10, 60), thumb));
    image = draw (props ({ { "biflag", 1 }, { "output", 0.5 } }), 0.25, 75.0f);
    EXPECT_TRUE (near (pixel (image, 10, 55), thumb)) << "the filled part sits next to the middle";
    EXPECT_TRUE (near (pixel (image, 10, 70), bg));
    image = draw (props ({ { "biflag", 1 } }), 0.5, 50.0f);
    EXPECT_TRUE (near (pixel (image, 10, 45), bg));
    EXPECT_TRUE (near (pixel (image, 10, 55), bg));
    EXPECT_GT (pixel (image, 10, 49.9f).getAlpha() + pixel (image, 10, 50.0f).getAlpha(), 38 + 38 + 40);

    // Disabled: the same geometry in the darkened colour.
    image = draw ({}, 0.5, 50.0f, false);
    EXPECT_TRUE (near (pixel (image, 15, 80), thumb.darker (2.5f)));
    EXPECT_TRUE (near (pixel (image, 10, 30), thumb.darker (2.5f).withAlpha ((uint8) 38)));
}

TEST_F (LookTest, StepShapeMenuShowsTheIconOfItsText)
{
    ZvShared<ZvCLAF_StepShapeMenu> look;
    ComboBox box;
    box.setLookAndFeel (look);
    box.setBounds (0, 0, 40, 40);
    box.setColour (ComboBox::backgroundColourId, Colours::black);
    box.setColour (ComboBox::textColourId, Colours::white);
    // The icon lies in (8, 8, 24, 24); a probe where each shape passes and one where it does not.
    const struct { const char* name; float onX, onY, offX, offY; } cases[] = {
        { "flat", 12, 20, 12, 12 }, { "down", 12, 12, 12, 28 }, { "up", 12, 28, 12, 12 },
        { "downc", 9, 14, 28, 12 }, { "upc2", 9, 26, 28, 28 },
    };
    for (auto& c : cases)
    {
        box.setText (c.name, dontSendNotification);
        const auto image = paintComponent (box);
        float lit = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                lit = jmax (lit, pixel (image, c.onX + (float) dx, c.onY + (float) dy).getBrightness());
        EXPECT_GT (lit, 0.25f) << c.name;
        EXPECT_LT (pixel (image, c.offX, c.offY).getBrightness(), 0.1f) << c.name;
    }
    box.setText ("zigzag", dontSendNotification);
    const auto image = paintComponent (box);
    float brightest = 0.0f;
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 32; ++x)
            brightest = jmax (brightest, image.getPixelAt (x, y).getBrightness());
    EXPECT_LT (brightest, 0.1f) << "no icon, and the text itself is not drawn";
    EXPECT_EQ (ZvCLAF_StepShapeMenu::indexOfName ("upc"), 5);
    box.setLookAndFeel (nullptr);
}
