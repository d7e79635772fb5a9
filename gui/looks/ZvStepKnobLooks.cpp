// The modulatable knob's pointer look and the step-shape looks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_Knob.h"
#include "gui/looks/ZvCLAF_MSlider.h"
#include "gui/looks/ZvCLAF_ShapeButton.h"

using namespace juce;

//==============================================================================
Path ZvCLAF_Knob::pointerPath (float W, float H, float angle)
{
    // The lowest 12 pixels stay free of the pointer, which turns about the middle of the height
    // left above them. With W 40 and H 52, a and s are 40 and r is 18.8.
    const float a = jmax (H - 12.0f, 0.0f);
    const float s = jmin (W, a);
    const float r = 0.47f * s;
    Path p;
    // Laid out pointing straight up from the origin, from 0.11 r to 0.65 r out, so rotating before
    // translating swings the bar round the knob's centre.
    p.addRoundedRectangle (-0.14f * r, -0.65f * r, 0.28f * r, 0.54f * r, 2.0f);
    p.applyTransform (AffineTransform::rotation (angle).translated (W * 0.5f, a * 0.5f));
    return p;
}

void ZvCLAF_Knob::drawRotarySlider (Graphics& g, int, int, int, int, float pos, float startAngle, float endAngle,
                                    Slider& slider)
{
    if (! slider.isEnabled() || slider.getName() == "----")
        return;
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const float cx = W * 0.5f;

    if ((int) prop (slider, "cent", 0.0) != 0)
    {
        g.setColour (Colour (0xffcccccc));
        g.fillRect (cx - 0.5f, 0.0f, 1.0f, 4.0f);
    }

    // pos is the 0 to 1 share of the travel, so 0.5 points halfway between the two angles.
    const auto pointer = pointerPath (W, H, startAngle + pos * (endAngle - startAngle));
    g.setColour (slider.findColour (Slider::thumbColourId));
    g.fillPath (pointer);
    g.setColour (Colour (0xff101010));
    g.strokePath (pointer, PathStrokeType (1.0f));
}

//==============================================================================
Path ZvCLAF_MSlider::makeStepPath (int index)
{
    // The box is 100 wide and 1000 high with y downwards, so y 1000 is the base line. Index 0 is a
    // full block, 1 to 3 fall (straight, dropping early, dropping late) and 4 to 6 rise (straight,
    // rising late, rising early). An index outside these gives an empty path.
    Path p;
    switch (index)
    {
        case 0: p.addRectangle (0.0f, 0.0f, 100.0f, 1000.0f); break;
        case 1: p.startNewSubPath (100, 1000); p.lineTo (0, 1000); p.lineTo (0, 0); p.lineTo (100, 1000); break;
        case 2: p.startNewSubPath (100, 1000); p.lineTo (0, 1000); p.lineTo (0, 0); p.quadraticTo (0, 800, 100, 1000); break;
        case 3: p.startNewSubPath (100, 1000); p.lineTo (0, 1000); p.lineTo (0, 0); p.quadraticTo (100, 200, 100, 1000); break;
        case 4: p.startNewSubPath (100, 0); p.lineTo (100, 1000); p.lineTo (0, 1000); p.lineTo (100, 0); break;
        case 5: p.startNewSubPath (100, 0); p.lineTo (100, 1000); p.lineTo (0, 1000); p.quadraticTo (100, 800, 100, 0); break;
        case 6: p.startNewSubPath (100, 0); p.lineTo (100, 1000); p.lineTo (0, 1000); p.quadraticTo (0, 200, 100, 0); break;
        default: break;
    }
    return p;
}

ZvCLAF_MSlider::ZvCLAF_MSlider()
{
    for (int i = 0; i < numShapes; ++i)
        steps[i] = makeStepPath (i);
}

namespace
{
// The 100 x 1000 step box mapped onto r, each axis scaled on its own (a zero height
// flattens the shape onto a line rather than failing).
AffineTransform boxOnto (Rectangle<float> r, bool flipped)
{
    // Flipping puts the base line of the box on the top edge of r. For an r at the origin, 20 wide
    // and 50 high, the point (100, 1000) goes to (20, 50) unflipped and to (20, 0) flipped.
    const float sy = r.getHeight() / 1000.0f;
    return flipped ? AffineTransform (r.getWidth() / 100.0f, 0.0f, r.getX(), 0.0f, -sy, r.getY() + r.getHeight())
                   : AffineTransform (r.getWidth() / 100.0f, 0.0f, r.getX(), 0.0f, sy, r.getY());
}
}

void ZvCLAF_MSlider::drawLinearSlider (Graphics& g, int, int y, int width, int height, float sliderPos, float, float,
                                       Slider::SliderStyle, Slider& slider)
{
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    // The step widget keeps the shape in range; anything else draws flat.
    const int shape = (int) prop (slider, "shape", 0.0);
    const auto& path = steps[shape >= 0 && shape < numShapes ? shape : 0];
    const bool bipolar = (int) prop (slider, "biflag", 0.0) == 1;
    const float gate = (float) prop (slider, "gate", 1.0);
    const float output = (float) prop (slider, "output", 1.0);

    auto c = slider.findColour (Slider::thumbColourId);
    // Darkened before the faint background is derived from it, so both dim together.
    if (! slider.isEnabled())
        c = c.darker (2.5f);
    g.setColour (c.withAlpha ((uint8) 38));
    g.fillRect (0.5f, 0.5f, jmax (W - 1.0f, 0.0f), jmax (H - 1.0f, 0.0f));
    g.setColour (c);

    // Gate 0 leaves half the width and gate 1 the full width: at width 40, a gate of 0.5 gives 30.
    const float wd = jmax ((float) width * 0.5f + gate * (float) width * 0.5f, 0.0f);
    const PathStrokeType outline (1.0f, PathStrokeType::curved);
    auto strokeIn = [&] (Rectangle<float> r, bool flipped) { g.strokePath (path, outline, boxOnto (r, flipped)); };
    auto fillIn = [&] (Rectangle<float> r, bool flipped) { g.fillPath (path, boxOnto (r, flipped)); };

    if (! bipolar)
    {
        const float bh = (float) y + (float) height - sliderPos;
        strokeIn ({ 0.0f, sliderPos, wd, bh }, false);
        if (output > 0.0f && bh > 0.0f)
        {
            // The outline shows the full step and the fill is cut from the top by output: bh 40
            // and output 0.25 give off 30, so the lowest 10 pixels are filled.
            const float off = jmin (bh, (1.0f - output) * bh);
            fillIn ({ 0.0f, sliderPos + off, wd, bh - off }, false);
        }
        return;
    }

    const float v = (float) slider.getValue(), mid = H * 0.5f;
    if (v > 0.5f)
    {
        const float top = jmin (mid, sliderPos), bh = jmax (mid - sliderPos, 0.0f);
        strokeIn ({ 0.0f, top, wd, bh }, false);
        if (bh > 0.0f)
        {
            const float off = jmin (bh, (1.0f - output) * bh);
            fillIn ({ 0.0f, top + off, wd, bh - off }, false);
        }
    }
    else if (v < 0.5f)
    {
        // Taken from the value rather than sliderPos: H 100 and v 0.2 give 30 pixels, from 50 down
        // to 80. The flipped shape stands with its base on the centre line and grows downwards.
        const float bh = jmax ((0.5f - v) * H, 0.0f);
        strokeIn ({ 0.0f, mid, wd, bh }, true);
        if (bh > 0.0f)
        {
            // Holding off at bh makes a negative output an empty fill rather than a negative
            // height.
            const float off = jmin (bh, (1.0f - output) * bh);
            fillIn ({ 0.0f, mid, wd, bh - off }, true);
        }
    }
    else
    {
        g.fillRect (0.0f, mid - 0.25f, wd, 0.5f);
    }
}

//==============================================================================
Path ZvCLAF_StepShapeMenu::makeIconPath (int index)
{
    if (index == 0)
    {
        Path bar;
        bar.addRectangle (0.0f, 48.5f, 100.0f, 3.0f);
        return bar;
    }
    return ZvCLAF_ShapeButton::makeShapePath (index);
}

// The position in shapeNames is also the index into icons, so the two orders must agree. The
// comparison is case-sensitive, and -1 means that no name matched.
int ZvCLAF_StepShapeMenu::indexOfName (const String& name)
{
    for (int i = 0; i < numShapes; ++i)
        if (name == ZvCLAF_ShapeButton::shapeNames[i])
            return i;
    return -1;
}

ZvCLAF_StepShapeMenu::ZvCLAF_StepShapeMenu()
{
    for (int i = 0; i < numShapes; ++i)
        icons[i] = makeIconPath (i);
}

void ZvCLAF_StepShapeMenu::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox& box)
{
    const Rectangle<float> frame (0.5f, 0.5f, jmax ((float) width - 1.0f, 0.0f), jmax ((float) height - 1.0f, 0.0f));
    g.setColour (box.findColour (ComboBox::backgroundColourId));
    g.fillRoundedRectangle (frame, 1.5f);
    if (box.isMouseOver (true) && box.isEnabled())
    {
        g.setColour (box.findColour (ComboBox::outlineColourId));
        g.drawRoundedRectangle (frame, 1.5f, 1.0f);
    }

    const int k = indexOfName (box.getText());
    // The icon gets the middle 60 percent: a 50 by 20 box leaves 30 by 12. Text that names no
    // shape leaves the plain frame.
    const Rectangle<float> area (0.2f * (float) width, 0.2f * (float) height, 0.6f * (float) width, 0.6f * (float) height);
    if (k < 0 || area.isEmpty())
        return;
    auto c = box.findColour (ComboBox::textColourId);
    g.setColour (box.isEnabled() ? c : c.darker (1.0f));
    g.fillPath (icons[k], icons[k].getTransformToScaleToFit (area, true));
}

// The label keeps its text, which drawComboBox reads back through getText to choose the icon.
void ZvCLAF_StepShapeMenu::positionComboBoxText (ComboBox&, Label& label)
{
    // The icon stands for the text.
    label.setBounds ({});
}
