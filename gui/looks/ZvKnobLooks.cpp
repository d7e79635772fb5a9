// The value bubble and the knob and slider looks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_FlatKnob.h"
#include "gui/looks/ZvCLAF_Knob2_flat.h"
#include "gui/looks/ZvCLAF_ModKnob.h"
#include "gui/looks/ZvCLAF_VerSlider.h"

using namespace juce;

namespace
{
// A drag keeps the highlight when the pointer leaves the slider; a disabled slider is not
// highlighted even under the mouse.
bool isHovered (const Slider& s) { return s.isMouseOverOrDragging() && s.isEnabled(); }
// The name "----" marks a slider without a value to show. It is compared exactly, and such a
// slider may still be enabled and highlighted.
bool showsValue (const Slider& s) { return s.isEnabled() && s.getName() != "----"; }

// Angles are radians, clockwise from straight up. The stroke comes back as a closed outline to be
// filled, which lets a caller join several arcs into one path and paint them together.
Path arcOutline (float cx, float cy, float r, float from, float to, const PathStrokeType& stroke)
{
    Path arc, outline;
    arc.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);
    stroke.createStrokedPath (outline, arc);
    return outline;
}

uint8 alphaOfFade (const Component& c)
{
    // Clamping comes before the cast, since a fade above 1 would otherwise wrap round in eight
    // bits. A fade of 0.4 gives 102; without the property the result is 0.
    return (uint8) roundToInt (255.0 * jlimit (0.0, 1.0, ZvCLAF_Base::prop (c, "fade", 0.0)));
}
}

//==============================================================================
void ZvValueBubbleLook::drawBubble (Graphics& g, BubbleComponent&, const Point<float>& tip, const Rectangle<float>& body)
{
    const auto tipRect = Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f);
    // addBubble draws its arrow only towards a tip inside this area, so the area must take in the
    // tip as well as the body. The 1 by 1 tip rectangle makes it reach just past the tip, and an
    // empty body leaves the tip alone.
    const auto maxArea = (body.getWidth() <= 0.0f || body.getHeight() <= 0.0f) ? tipRect : body.getUnion (tipRect);

    Path p;
    p.addBubble (body, maxArea, tip, 0.0f, 5.0f);
    g.setColour (Colour (0xff101010));
    g.fillPath (p);
    g.setColour (Colour (0xff909090));
    g.strokePath (p, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
}

// 14 is a JUCE font height, not a point height: zvEmbedded keeps the height, while zvFont would
// convert it.
Font ZvValueBubbleLook::getSliderPopupFont (Slider&) { return zvEmbedded (Font ("Medium", 14.0f, Font::plain)); }
int ZvValueBubbleLook::getSliderPopupPlacement (Slider&) { return BubbleComponent::below; }

//==============================================================================
void ZvCLAF_Knob2_flat::drawRotarySlider (Graphics& g, int, int, int, int, float pos, float startAngle, float endAngle,
                                          Slider& slider)
{
    // The size comes from the slider itself; the rectangle passed in is ignored.
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const auto d = jmax (jmin (W, H) - 4.0f, 0.0f);
    const auto r = 0.475f * d;
    const auto cx = jmax (W - 4.0f, 0.0f) * 0.5f + 2.0f;
    // A slider at least as tall as it is wide gets its knob 4% of the height lower. For 40 by 50,
    // d = 36, r = 17.1, cx = 20 and cy = 17.1 + 2 + 2 = 21.1.
    const auto cy = r + 2.0f + (H >= W ? 0.04f * H : 0.0f);
    const bool hovered = isHovered (slider);

    // The ring spans fixed angles, while the pointer below follows the slider's own rotary range.
    // A change to one of them needs a matching change to the other.
    const auto ring = arcOutline (cx, cy, r, ringStart * MathConstants<float>::pi, ringEnd * MathConstants<float>::pi,
                                  PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
    const Colour ringColour (0xff454545);
    g.setColour (hovered ? ringColour.brighter (0.6f) : ringColour);
    g.fillPath (ring);

    g.setColour (Colour (0x1affffff));
    g.fillEllipse (cx - 0.62f * r, cy - 0.62f * r, 1.24f * r, 1.24f * r);

    // A disabled or "----" knob stops here and shows only its ring and disc.
    if (! showsValue (slider))
        return;

    const auto angle = startAngle + pos * (endAngle - startAngle);
    Path pointer;
    // The pointer is built round the origin, pointing up from 0.04 r to 0.57 r. It must be rotated
    // before it is moved to the centre, or it would swing round the component's corner.
    pointer.addRectangle (-0.115f * r, -0.57f * r, 0.23f * r, 0.53f * r);
    pointer.applyTransform (AffineTransform::rotation (angle).translated (cx, cy));
    const Colour pointerColour (0xffdddddd);
    g.setColour (hovered ? pointerColour.brighter (0.6f) : pointerColour);
    g.fillPath (pointer.createPathWithRoundedCorners (2.0f));
}

//==============================================================================
void ZvCLAF_FlatKnob::drawLabel (Graphics& g, Label& label)
{
    // The knobs of this look have no text box; should one appear it shows its text plainly.
    drawStyledText (g, label.getText(), "Medium", label.getLocalBounds().toFloat(), 10.0f,
                    label.findColour (Label::textColourId), Justification::centred, 1.0f);
}

void ZvCLAF_FlatKnob::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float pos, float startAngle,
                                        float endAngle, Slider& slider)
{
    const auto pi = MathConstants<float>::pi;
    // Heights are shared out from the top: 4% gap, knob, then a caption of 31% of the rest. With
    // height 51, hh = 50, ti = 2, hr = 48 and th = 14.88.
    const auto tw = (float) jmax (width - 1, 0);
    const auto left = (float) x + 0.5f;
    const auto hh = (float) jmax (height - 1, 0);
    const auto ti = 0.04f * hh;
    const auto top = (float) y + 0.5f + ti;
    const auto hr = hh - ti;
    const auto th = 0.31f * hr;
    const Rectangle<float> caption (left, top + hr - th, tw, th);

    // The knob takes the smaller of the width and the height left above the caption, less a small
    // gap. Continuing with width 41: min (40, 33.12 - 0.74) = 32.4.
    const auto D = jmax (0.0f, jmin (tw, (hr - th) - 0.05f * th));
    const auto R = D * 0.5f;
    const auto kx = left + tw * 0.5f - R;
    const auto cx = kx + R, cy = top + R;
    const Rectangle<float> knob (kx, top, D, D);
    const PathStrokeType arcStroke (0.1f * D, PathStrokeType::curved, PathStrokeType::rounded);
    const bool centred = (int) prop (slider, "center", 0.0) == 1;
    const bool hovered = isHovered (slider);
    const bool valueShown = showsValue (slider);

    Path background;
    if (centred)
    {
        // 2 pi is straight up, so the two arcs leave a gap of 0.06 pi on either side of the top to
        // mark the centre. The rounded ends fill part of it.
        background = arcOutline (cx, cy, R, 1.3f * pi, 1.94f * pi, arcStroke);
        background.addPath (arcOutline (cx, cy, R, 2.06f * pi, 2.7f * pi, arcStroke));
    }
    else
    {
        background = arcOutline (cx, cy, R, 1.3f * pi, 2.7f * pi, arcStroke);
    }
    g.setColour (Colour (0xff404040));
    g.fillPath (background);

    const auto disc = knob.reduced (0.2f * D);
    // This fill still uses the dark grey set for the background arc, so a colour change in between
    // would alter the disc. The light disc goes over it with the fade as its alpha: 0 leaves the
    // grey, 1 hides it.
    g.fillEllipse (disc);
    g.setColour (Colour (0xffc0c0c0).withAlpha (alphaOfFade (slider)));
    g.fillEllipse (disc);

    g.setColour (Colour (0xff101010));
    g.drawEllipse (disc.reduced (0.18f * disc.getWidth()), 1.0f);

    const auto angle = startAngle + pos * (endAngle - startAngle);
    Path pointer;
    // Unlike the value arc, the pointer is drawn for disabled and "----" knobs too.
    pointer.addRoundedRectangle (-0.5f, -0.65f * R, 1.0f, 0.3f * R, 2.0f);
    pointer.applyTransform (AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (Colour (hovered ? 0xff404040 : 0xff101010));
    g.fillPath (pointer);

    if (valueShown)
    {
        float from = startAngle, to = angle;
        bool draw = true;
        if (centred)
        {
            // o is the angle away from the top, which takes the rotary range to be symmetric about
            // it. With a range of 1.4 pi, pos 0.75 gives 0.35 pi and an arc from 0.08 pi to there;
            // pos 0.52 gives 0.028 pi, inside the centre gap, and no arc is drawn.
            const auto o = (pos - 0.5f) * (endAngle - startAngle);
            if (pos < 0.5f && o < -0.08f * pi)       { from = -0.08f * pi; to = o; }
            else if (pos > 0.5f && o > 0.08f * pi)   { from = 0.08f * pi; to = o; }
            else                                     draw = false;
        }
        if (draw)
        {
            g.setColour (Colour (0xffdddddd));
            g.fillPath (arcOutline (cx, cy, R, from, to, arcStroke));
        }
    }

    auto textColour = slider.findColour (Slider::textBoxTextColourId);
    // Without a value the caption is dimmed to about 53% per channel, so 192 becomes 101. It is
    // still drawn opaque.
    if (! valueShown)
        textColour = Colour ((uint8) (textColour.getRed() * 0.5263158f), (uint8) (textColour.getGreen() * 0.5263158f),
                             (uint8) (textColour.getBlue() * 0.5263158f));
    drawStyledText (g, slider.getName(), "Medium", caption, 10.0f, textColour.withAlpha ((uint8) 255),
                    Justification::centred, 1.0f);
}

//==============================================================================
void ZvCLAF_VerSlider::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float pos, float, float,
                                         Slider::SliderStyle style, Slider& slider)
{
    // Any style not listed here is laid out vertically.
    const bool horizontal = style == Slider::LinearHorizontal || style == Slider::LinearBar
                         || style == Slider::TwoValueHorizontal || style == Slider::ThreeValueHorizontal;
    float k;
    Point<float> start, end, value;
    if (horizontal)
    {
        // The track is a quarter of the slider's thickness, at most 6: height 20 gives 5, height
        // 40 gives 6. Here pos is already a pixel coordinate, not a proportion as in the rotary
        // knobs.
        k = jmin (0.25f * (float) height, 6.0f);
        const auto m = (float) y + (float) height * 0.5f;
        start = { (float) x, m };
        end = { (float) (x + width), m };
        value = { pos, m };
    }
    else
    {
        k = jmin (0.25f * (float) width, 6.0f);
        const auto m = (float) x + (float) width * 0.5f;
        // The vertical track starts at the bottom, so the value line grows upwards from there.
        start = { m, (float) (y + height) };
        end = { m, (float) y };
        value = { m, pos };
    }

    const PathStrokeType stroke (k, PathStrokeType::curved, PathStrokeType::rounded);
    Path track;
    track.startNewSubPath (start);
    track.lineTo (end);
    g.setColour (slider.findColour (Slider::rotarySliderOutlineColourId));
    g.strokePath (track, stroke);

    // A disabled slider shows the bare track, without value line or thumb.
    if (! slider.isEnabled())
        return;

    Path line;
    line.startNewSubPath (start);
    line.lineTo (value);
    g.setColour (slider.findColour (Slider::trackColourId));
    g.strokePath (line, stroke);

    // The thumb has a fixed size and is centred on the value, so at the ends of the track it
    // reaches 6.5 pixels beyond.
    const auto thumb = Rectangle<float> (13.0f, 13.0f).withCentre (value);
    const auto thumbColour = slider.findColour (Slider::thumbColourId);
    g.setColour (slider.isMouseOverOrDragging() ? thumbColour.brighter (0.5f) : thumbColour);
    g.fillEllipse (thumb);
    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.drawEllipse (thumb, 0.5f);
}

//==============================================================================
void ZvCLAF_ModKnob::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float pos, float startAngle,
                                       float endAngle, Slider& slider)
{
    const auto W = slider.getWidth(), H = slider.getHeight();
    const auto s = (float) jmin (W, H);
    // The largest centred square is used, with whole-pixel offsets: 50 by 31 gives a side of 31 at
    // x = 9, y = 0.
    const Rectangle<float> square ((float) ((W - (int) s) / 2), (float) ((H - (int) s) / 2), s, s);
    const auto inset = square.reduced (1.0f);

    // A positive "indicator" turns the knob into a plain lit dot, and its value is not drawn. Text
    // that is not a number counts as 0.
    if (propText (slider, "indicator", "0").getIntValue() > 0)
    {
        g.setColour (Colours::black);
        g.fillEllipse (square);
        g.setColour (slider.findColour (Slider::textBoxTextColourId).brighter (0.7f).withAlpha ((uint8) 230));
        g.fillEllipse (inset);
        return;
    }

    // P is the signed angle from the middle of the range: with a range of 4 radians, pos 0.75
    // gives 1 and pos 0.25 gives -1.
    const auto P = (endAngle - startAngle) * (pos - 0.5f);

    // "-" stands for no modulation source. Without a source, or when disabled, only the outline at
    // the end is drawn.
    if (propText (slider, "modsrc", "-") != "-" && slider.isEnabled())
    {
        g.setColour (slider.findColour (Slider::textBoxBackgroundColourId).darker (0.1f));
        g.fillEllipse (square);

        const auto track = slider.findColour (Slider::trackColourId);
        g.setColour (track.withAlpha ((uint8) 51));
        g.fillEllipse (inset);

        const auto r = 0.294f * s;
        const auto cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f;
        const bool bipolar = propText (slider, "polindex", "0").getIntValue() != 0;

        float from, to;
        if (bipolar)
        {
            // A bipolar band spreads equally to both sides of the top: P = 1 gives -0.8 to 0.8.
            // Its shape is the same for P and -P, so the sign has to be shown by the flip further
            // down.
            from = -0.8f * P;
            to = 0.8f * P;
        }
        else
        {
            // A unipolar band runs from just beside the top to P, so its side shows the sign: P =
            // 1 gives 0.1 to 1. At exactly 0.5 both ends are 0 and the band vanishes.
            from = pos < 0.5f ? -0.1f : (pos > 0.5f ? 0.1f : 0.0f);
            to = P;
        }

        Path band;
        // The inner proportion of 1.5 puts the second arc outside the first, so the band lies
        // between r and 1.5 r. For s = 40 that is 11.8 to 17.6, within the inset radius of 19.
        band.addPieSegment (cx - r, cy - r, 2.0f * r, 2.0f * r, from, to, 1.5f);
        band.closeSubPath();
        // This maps y to 2 cy - y, mirroring the band to the bottom half for a negative bipolar
        // value.
        if (bipolar && slider.getValue() < 0.0)
            band.applyTransform (AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 2.0f * cy));

        g.setColour (track.brighter (0.05f).brighter (0.8f).withAlpha (track.getAlpha()));
        g.fillPath (band);
    }

    g.setColour (slider.findColour (Slider::textBoxOutlineColourId));
    g.drawEllipse (inset, 1.0f);
}
