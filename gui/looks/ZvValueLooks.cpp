// The number-box, label, range-slider and popup-menu looks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_CornerLabel.h"
#include "gui/looks/ZvCLAF_McrLabel.h"
#include "gui/looks/ZvCLAF_Numbox.h"
#include "gui/looks/ZvCLAF_Numbox2.h"
#include "gui/looks/ZvCLAF_Numbox3.h"
#include "gui/looks/ZvCLAF_PopupMenu.h"
#include "gui/looks/ZvCLAF_RangeSlider.h"
#include "gui/looks/ZvCLAF_TooltipLabel.h"

using namespace juce;

namespace
{
// Linear share of the value in the slider's range (its skew ignored).
float proportionOf (const Slider& s)
{
    // A range without width reads as 0 instead of dividing by zero. In a range of 20 to 20000, the
    // value 1019 gives 999 / 19980 = 0.05.
    const auto span = s.getMaximum() - s.getMinimum();
    if (span <= 0.0)
        return 0.0f;
    return (float) jlimit (0.0, 1.0, (s.getValue() - s.getMinimum()) / span);
}

const Colour valueText (0xffdddddd);

// The value bar of a number box: from `start` (unipolar) or the centre (bipolar), with a
// one-pixel end strip outlined in its own colour.
void drawValueBar (Graphics& g, float start, float top, float length, float height, float centre, float e,
                   bool bipolar, Colour bar, Colour strip)
{
    // x and k become the bar's left edge and width. With length 97 and centre 50, e 0.75 gives a
    // bar 24.25 wide starting at 50, and e 0.25 one of the same width from 25.75 up to the centre.
    // A bipolar e of exactly 0.5 draws nothing.
    float x, k;
    bool growsLeft = false;
    if (! bipolar)
    {
        x = start;
        k = length * e;
    }
    else if (e > 0.5f)
    {
        x = centre;
        k = (e - 0.5f) * length;
    }
    else if (e < 0.5f)
    {
        k = (0.5f - e) * length;
        x = centre - k;
        growsLeft = true;
    }
    else
    {
        return;
    }

    g.setColour (bar);
    g.fillRect (Rectangle<float> (x, top, k, height));

    // The strip marks the end that moves: the left edge when the bar grows left, else the right.
    // Limiting it to k keeps it inside a bar narrower than one pixel.
    const auto m = jmin (k, 1.0f);
    g.setColour (strip);
    g.drawRect (Rectangle<float> (growsLeft ? x : x + k - m, top, m, height), 1.0f);
}
}

//==============================================================================
void ZvCLAF_Numbox::drawRotarySlider (Graphics& g, int, int, int, int, float, float, float, Slider& slider)
{
    // The position and angles handed in are ignored; the value goes through proportionOf, so a
    // skewed slider still fills linearly. The drawing order is the layering: background, outline,
    // bar, text, and the hover frame on top.
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const Rectangle<float> box (0.5f, 0.5f, W - 1.0f, H - 1.0f);
    g.setColour (slider.findColour (Slider::textBoxBackgroundColourId));
    g.fillRect (box);

    if ((int) prop (slider, "outline", 0.0) == 1)
    {
        g.setColour (slider.findColour (Slider::textBoxOutlineColourId));
        g.drawRect (box, 1.0f);
    }

    if (! slider.isEnabled())
        return;

    const auto bar = slider.findColour (Slider::thumbColourId);
    // The bar sits 1.5 pixels in from each side, hence the 3; jmax keeps a tiny box from giving a
    // negative size.
    const auto h = jmax (H - 3.0f, 0.0f);
    const auto L = jmax (W - 3.0f, 0.0f);
    const bool bipolar = prop (slider, "biflag", 0.0) > 0.0;
    // The bipolar strip has a fixed alpha, while the unipolar one takes half the bar's own: 200
    // gives 100.
    const auto strip = bipolar ? bar.withAlpha ((uint8) 128)
                               : bar.withAlpha ((uint8) std::nearbyint ((float) bar.getAlpha() * 0.5f));
    drawValueBar (g, 1.5f, 1.5f, L, h, W * 0.5f, proportionOf (slider), bipolar, bar, strip);

    const auto K = jmax (W - 5.0f, 0.0f);
    const auto prefix = propText (slider, "preval", {});
    const auto text = slider.getTextFromValue (slider.getValue());
    const auto fnth = (float) prop (slider, "fnth", 11.0);
    if (prefix.isNotEmpty())
    {
        // A one-character prefix gets 15 percent of the text width, a longer one 40 percent, and
        // the value takes the rest. At W 65, K is 60 and the split is 9 and 51, or 24 and 36.
        const auto p = K * (prefix.length() < 2 ? 0.15f : 0.4f);
        drawStyledText (g, prefix, "Regular", { 2.5f, 1.5f, p, h }, 11.0f, valueText, Justification::centredLeft, 0.9f);
        drawStyledText (g, text, "Regular", { 2.5f + p, 1.5f, K - p, h }, fnth, valueText, Justification::centredRight, 0.9f);
    }
    else
    {
        drawStyledText (g, text, "Regular", { 2.5f, 1.5f, K, h }, fnth, valueText, Justification::centred, 0.9f);
    }

    if (slider.isMouseOverOrDragging())
    {
        g.setColour (Colour (0xffa0a0a0));
        g.drawRect (box, 1.0f);
    }
}

//==============================================================================
void ZvCLAF_Numbox2::drawRotarySlider (Graphics& g, int, int, int, int, float, float, float, Slider& slider)
{
    // Layered like ZvCLAF_Numbox, but the box fills the whole component and the bar sits 1 pixel
    // in.
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const Rectangle<float> box (0.0f, 0.0f, W, H);
    g.setColour (slider.findColour (Slider::textBoxBackgroundColourId));
    g.fillRect (box);

    if ((int) prop (slider, "outline", 0.0) == 1)
    {
        g.setColour (slider.findColour (Slider::textBoxOutlineColourId));
        g.drawRect (box, 1.0f);
    }

    if (! slider.isEnabled())
        return;

    const auto bar = slider.findColour (Slider::thumbColourId);
    const auto h = jmax (H - 2.0f, 0.0f);
    const auto L = jmax (W - 2.0f, 0.0f);
    // The bipolar bar keeps its colour's own alpha. The unipolar bar is made translucent, with a
    // stronger, brighter strip to mark its end.
    if (prop (slider, "biflag", 0.0) > 0.0)
        drawValueBar (g, 1.0f, 1.0f, L, h, W * 0.5f, proportionOf (slider), true, bar, bar.withAlpha ((uint8) 128));
    else
        drawValueBar (g, 1.0f, 1.0f, L, h, W * 0.5f, proportionOf (slider), false, bar.withAlpha ((uint8) 102),
                      bar.withAlpha ((uint8) 178).brighter (0.4f));

    drawStyledText (g, slider.getTextFromValue (slider.getValue()), "Regular", { 3.0f, 1.0f, jmax (W - 6.0f, 0.0f), h },
                    12.0f, valueText, Justification::centred, 0.9f);

    if (slider.isMouseOverOrDragging())
    {
        g.setColour (Colour (0xffa0a0a0));
        g.drawRect (box, 1.0f);
    }
}

//==============================================================================
bool ZvCLAF_Numbox3::isSegmentLit (int i, int n, float v, bool bipolar) noexcept
{
    // Segment i stands at i / n. Unipolar, n 20 and v 0.26 light segments 0 to 5, and the test for
    // v above 0 keeps segment 0 dark at zero. Bipolar, the segments between the middle and v
    // light: with n 10, v 0.35 lights segment 4 and v 0.75 lights 6 and 7. The segment at exactly
    // 0.5 stays dark.
    const float step = 1.0f / (float) n;
    const float at = (float) i * step;
    if (! bipolar)
        return v >= at && v > 0.0f;
    if (v < 0.5f)
        return at >= v && at < 0.5f;
    if (v > 0.5f)
        return v >= at && at > 0.5f;
    return false;
}

void ZvCLAF_Numbox3::drawRotarySlider (Graphics& g, int, int, int, int, float, float, float, Slider& slider)
{
    const auto n = (int) prop (slider, "numlines", 20.0);
    // Leaving here also guards the divisions by n below and in isSegmentLit.
    if (n < 1)
        return;

    // The raw value is compared with positions from 0 to 1, so the slider's range has to be 0 to
    // 1; proportionOf is not applied here.
    const auto v = (float) slider.getValue();
    const bool bipolar = (int) prop (slider, "bi", 0.0) > 0;
    const bool enabled = slider.isEnabled();
    const auto A = (float) jmax (slider.getWidth() - 2, 0);
    const auto a = (float) jmax (slider.getHeight() - 2, 0);
    const auto c = A * (1.0f / (float) n);

    for (int i = 0; i < n; ++i)
    {
        const auto colour = ! enabled ? 0xff303030u : (isSegmentLit (i, n, v, bipolar) ? 0xffeeeeeeu : 0xff404040u);
        g.setColour (Colour (colour));
        // Each segment fills the right half of its cell. Width 82 and 20 segments give A 80 and c
        // 4, so the first runs from 3 to 5 and the last from 79 to 81.
        g.fillRect (Rectangle<float> (1.0f + (float) (i + 1) * c - c * 0.5f, 1.0f, c * 0.5f, a));
    }
}

//==============================================================================
void ZvCLAF_McrLabel::drawLabel (Graphics& g, Label& label)
{
    auto text = label.getText();
    // The placeholder is drawn but not stored, so getText still returns an empty string.
    if (text.isEmpty())
        text = "----";
    const auto colour = label.findColour (Label::textColourId).withAlpha ((uint8) (label.isEnabled() ? 255 : 97));
    drawStyledText (g, text, propText (label, "fontface", "Medium"), label.getLocalBounds().toFloat(),
                    (float) prop (label, "fnth", 14.0), colour, label.getJustificationType().getFlags(), 1.0f);
}

Font ZvCLAF_McrLabel::getLabelFont (Label& label)
{
    // Reads the same properties with the same defaults as drawLabel, so the label's inline editor,
    // which takes its font from here, matches the drawn text. Change both together.
    return zvFont (propText (label, "fontface", "Medium"), (float) prop (label, "fnth", 14.0));
}

void ZvCLAF_McrLabel::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& box)
{
    if (! box.isEnabled())
        return;
    // Focus held by a child counts too. A read-only editor keeps the plain outline even when
    // focused.
    const bool focused = box.hasKeyboardFocus (true) && ! box.isReadOnly();
    g.setColour (box.findColour (focused ? TextEditor::focusedOutlineColourId : TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
Path ZvCLAF_CornerLabel::gripPath()
{
    // Six dots in a 16 by 16 box, in rows of three, two and one that line up on the right, so they
    // fill the top right corner until drawLabel turns them.
    Path p;
    const float d = 3.53f;
    for (auto c : { Point<float> (1.77f, 1.77f), Point<float> (8.0f, 1.77f), Point<float> (14.24f, 1.77f),
                    Point<float> (8.0f, 8.0f), Point<float> (14.24f, 8.0f), Point<float> (14.24f, 14.24f) })
        p.addEllipse (c.x - d * 0.5f, c.y - d * 0.5f, d, d);
    return p;
}

void ZvCLAF_CornerLabel::drawLabel (Graphics& g, Label& label)
{
    const auto W = (float) label.getWidth(), H = (float) label.getHeight();
    // The top 21 percent stays free. A 20 by 20 label has t 4.2 and an area 15.8 high, so the grip
    // is scaled by 0.9875.
    const auto t = 0.21f * H;
    const Rectangle<float> area (0.0f, t, W, H - t);
    if (area.isEmpty())
        return;

    const auto fit = RectanglePlacement (RectanglePlacement::centred).getTransformToFit ({ 0.0f, 0.0f, 16.0f, 16.0f }, area);
    const auto centre = area.getCentre();
    g.setColour (label.findColour (Label::textColourId));
    // A clockwise quarter turn carries the dots from the top right corner to the bottom right. The
    // fit has to come first, because the turning centre is given in label coordinates.
    g.fillPath (gripPath(), fit.followedBy (AffineTransform::rotation (1.5708f, centre.x, centre.y)));
}

//==============================================================================
void ZvCLAF_TooltipLabel::drawLabel (Graphics& g, Label& label)
{
    drawStyledText (g, label.getText(), "Regular", label.getLocalBounds().toFloat(), 13.0f,
                    label.findColour (Label::textColourId), label.getJustificationType().getFlags(), 1.0f);
}

Font ZvCLAF_TooltipLabel::getLabelFont (Label& label) { return label.getFont(); }

//==============================================================================
void ZvCLAF_RangeSlider::drawLinearSlider (Graphics& g, int, int, int, int height, float, float, float,
                                           Slider::SliderStyle style, Slider& slider)
{
    if (height <= 3)
        return;

    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const auto T = slider.findColour (Slider::thumbColourId);
    g.setColour (T.withAlpha ((uint8) 89));
    g.fillRect (Rectangle<float> (0.0f, H * 0.5f - 0.5f, W, 1.0f));

    // The first and last step are the two thumbs of a two-value slider; a plain slider
    // (which has no thumbs of its own) shows its whole range.
    const bool twoThumbs = style == Slider::TwoValueHorizontal || style == Slider::TwoValueVertical
                        || style == Slider::ThreeValueHorizontal || style == Slider::ThreeValueVertical;
    // Stored steps may lie anywhere; drawn, they stay within the 16 cells.
    auto cell = [] (double v) { return std::isfinite (v) ? (int) jlimit (0.0, 15.0, v) : 0; };
    // Fractions are cut off, so 6.9 lands in cell 6. A value that is not finite becomes 0 because
    // casting it to int would be undefined.
    const auto a = cell (twoThumbs ? slider.getMinValue() : slider.getMinimum());
    const auto b = cell (twoThumbs ? slider.getMaxValue() : slider.getMaximum());

    const auto c = cellWidth (slider.getWidth());
    const auto x0 = (float) a * c;
    // Measured from the right edge, so a b of 15 ends flush with W even if the cells leave a
    // remainder. With W 160 and c 10, steps 3 and 6 give x0 30, xl 60 and wb 40, which is four
    // cells.
    const auto xl = W - (float) (16 - b) * c;
    const auto wb = xl + c - x0;

    // Steps in reverse order, such as 6 and 3 in the same example, give wb -20 and so no block.
    if (wb > 2.0f && slider.isEnabled())
    {
        g.setColour (slider.isMouseOverOrDragging() ? T : T.darker (0.8f));
        g.fillRect (Rectangle<float> (x0, 0.0f, wb, H));
    }

    g.setColour (slider.findColour (Slider::backgroundColourId));
    // The marks in the two end cells use the background colour, so they look cut out of the block.
    // With H 10 and c 10 each is 3.4 square; cells narrower than 0.66 H get none.
    const auto side = jmax (c - 0.66f * H, 0.0f), tall = jmax (0.34f * H, 0.0f);
    g.fillRect (Rectangle<float> (x0 + 0.33f * H, 0.33f * H, side, tall));
    g.fillRect (Rectangle<float> (xl + 0.33f * H, 0.33f * H, side, tall));
    g.fillRect (Rectangle<float> (x0 + c - 1.0f, 0.0f, 1.0f, H));
    g.fillRect (Rectangle<float> (xl, 0.0f, 1.0f, H));
}

//==============================================================================
void ZvCLAF_PopupMenu::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool isActive,
                                          bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                                          const String& shortcutKeyText, const Drawable* icon, const Colour* textColour)
{
    if (isSeparator)
    {
        const auto h = jmax (area.getHeight(), 0);
        // A row 10 high puts the dark line on row 4 and the light one on row 5, directly below it.
        const auto k = jmin (h, h / 2 - 1);
        const auto x = area.getX() + 5, w = jmax (area.getWidth() - 10, 0);
        g.setColour (Colour (0x33000000));
        g.fillRect (x, area.getY() + k, w, jmin (h - k, 1));
        g.setColour (Colour (0x66ffffff));
        g.fillRect (x, area.getY() + k + 1, w, jmin (h - k - 1, 1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);
    // setOpacity alters the current colour, so it has to follow setColour. The tick, arrow, text
    // and shortcut all use this colour and dim together; the icon is drawn at full opacity.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // A 26 pixel row allows a font height of 20. The lower limit of 0.1 keeps a row without height
    // from asking for a font of size 0.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (jlimit (0.1f, 10000.0f, maxFontHeight));
    g.setFont (font);

    // This column is reserved even without an icon or tick, so the item texts line up. A 26 pixel
    // row leaves r 24 high and q 30.
    const auto q = jmin (r.getWidth(), (r.getHeight() * 5) / 4);
    const Rectangle<int> iconBox (r.getX() + 3, r.getY() + 3, jmax (q - 6, 0), jmax (r.getHeight() - 6, 0));
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconBox.toFloat(), RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconBox.toFloat(), true));
    }

    auto textColumn = r.withTrimmedLeft (q);
    if (hasSubMenu)
    {
        // The arrow's room is cut from the column before the text is laid out, so the text stays
        // clear of it. An ascent of 15 gives s 9: a triangle 9 high and 5.4 wide.
        const auto s = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) textColumn.removeFromRight ((int) s).getX();
        const auto cy = (float) (r.getY() + r.getHeight() / 2);
        Path arrow;
        arrow.addTriangle (x, cy - s * 0.5f, x, cy + s * 0.5f, x + 0.6f * s, cy);
        g.fillPath (arrow);
    }

    textColumn.removeFromRight (3);
    g.drawFittedText (text, textColumn, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (jlimit (0.1f, 10000.0f, font.getHeight() * 0.75f));
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, textColumn, Justification::centredRight, true);
    }
}
