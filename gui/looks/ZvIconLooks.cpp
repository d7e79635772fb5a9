// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_SvgButton.h"
#include "gui/looks/ZvCLAF_LabelLooks.h"

using namespace juce;

namespace
{
constexpr float pi = MathConstants<float>::pi;

// A stroke of the given width along a path, as a filled outline.
Path outlineOf (const Path& p, float width, PathStrokeType::JointStyle joint = PathStrokeType::curved,
                PathStrokeType::EndCapStyle cap = PathStrokeType::rounded)
{
    // The stroke is made in the icon's own 100-unit space, before the icon is fitted to a button,
    // so its width scales with the icon: a width of 11 becomes 5.5 pixels in a 50-pixel square.
    Path out;
    PathStrokeType (width, joint, cap).createStrokedPath (out, p);
    return out;
}

// Every icon lives in a 100 x 100 box; an invisible corner pair keeps the box, so icons
// of different extents fit alike.
Path inBox (Path p)
{
    // The two closed one-point sub-paths enclose no area, so a fill shows nothing for them, yet
    // they stretch the bounds to at least 0..100 both ways.
    p.startNewSubPath (0.0f, 0.0f);
    p.closeSubPath();
    p.startNewSubPath (100.0f, 100.0f);
    p.closeSubPath();
    return p;
}

// JUCE measures arc angles clockwise from the top, so running from gapAngle to 2 pi minus gapAngle
// leaves an opening of twice gapAngle centred at the top: 0.65 gives 1.3 radians, about 74
// degrees. The bar runs down through that opening from y 10 to y 50, past y 18 where a full ring
// would have its top.
Path powerIcon (float ringWidth, float gapAngle)
{
    Path arc;
    arc.addCentredArc (50.0f, 54.0f, 36.0f, 36.0f, 0.0f, gapAngle, 2.0f * pi - gapAngle, true);
    Path p = outlineOf (arc, ringWidth);
    Path bar;
    bar.startNewSubPath (50.0f, 10.0f);
    bar.lineTo (50.0f, 50.0f);
    p.addPath (outlineOf (bar, ringWidth));
    return p;
}

// The right version is the left one mirrored about x = 50 (64 becomes 36, 32 becomes 68), so a
// change to one point list needs the same change in the other. Square caps lengthen the open ends
// by half the width.
Path chevron (bool left, float width)
{
    Path c;
    if (left)
    {
        c.startNewSubPath (64.0f, 18.0f);
        c.lineTo (32.0f, 50.0f);
        c.lineTo (64.0f, 82.0f);
    }
    else
    {
        c.startNewSubPath (36.0f, 18.0f);
        c.lineTo (68.0f, 50.0f);
        c.lineTo (36.0f, 82.0f);
    }
    return outlineOf (c, width, PathStrokeType::mitered, PathStrokeType::square);
}
} // namespace

// Matches the name exactly, case included. An unknown name returns an empty path without passing
// through inBox, and drawButtonBackground then draws no icon. The toggle state matters to
// "minimize" alone.
Path ZvCLAF_SvgButton::iconPath (const String& name, bool toggledOn)
{
    Path p;
    if (name == "power")
        p = powerIcon (11.0f, 0.65f);
    else if (name == "power2")
        p = powerIcon (9.0f, 0.55f);
    else if (name == "minimize")
    {
        // y grows downwards, so the on state points down and the off state points right.
        if (toggledOn)
            p.addTriangle (18.0f, 30.0f, 82.0f, 30.0f, 50.0f, 74.0f);
        else
            p.addTriangle (30.0f, 18.0f, 74.0f, 50.0f, 30.0f, 82.0f);
    }
    else if (name == "menu")
    {
        // Bars 10 high with gaps of 13 (22 to 32, 45 to 55, 68 to 78) centre the group on y = 50.
        for (float y : { 22.0f, 45.0f, 68.0f })
            p.addRoundedRectangle (14.0f, y, 72.0f, 10.0f, 3.0f);
    }
    else if (name == "<")
        p = chevron (true, 12.0f);
    else if (name == ">")
        p = chevron (false, 12.0f);
    else if (name == "rev")
        p = chevron (true, 8.0f);
    else if (name == "mod")
    {
        // The dots below repeat the three corner points of this line, so moving a corner means
        // moving its dot too. Subtracting the radius of 11 turns a centre into the ellipse's top
        // left corner.
        Path lines;
        lines.startNewSubPath (20.0f, 70.0f);
        lines.lineTo (50.0f, 30.0f);
        lines.lineTo (80.0f, 70.0f);
        p = outlineOf (lines, 6.0f);
        for (auto pt : { Point<float> (20.0f, 70.0f), Point<float> (50.0f, 30.0f), Point<float> (80.0f, 70.0f) })
            p.addEllipse (pt.x - 11.0f, pt.y - 11.0f, 22.0f, 22.0f);
    }
    else if (name == "show")
    {
        Path ring;
        ring.addEllipse (10.0f, 10.0f, 80.0f, 80.0f);
        p = outlineOf (ring, 7.0f);
        p.addTriangle (40.0f, 30.0f, 72.0f, 50.0f, 40.0f, 70.0f);
    }
    else if (name == "sync")
    {
        // A metronome: a tapered body on a foot, with its pendulum leaning right.
        Path body;
        body.startNewSubPath (38.0f, 12.0f);
        body.lineTo (62.0f, 12.0f);
        body.lineTo (80.0f, 86.0f);
        body.lineTo (20.0f, 86.0f);
        body.closeSubPath();
        p = outlineOf (body, 7.0f, PathStrokeType::mitered);
        // The foot starts at y 84, above the body's lower edge at 86, so the two overlap and join
        // without a gap.
        p.addRectangle (16.0f, 84.0f, 68.0f, 8.0f);
        Path arm;
        // The tip at x 74 lies outside the body, whose right side is near x 65 at that height, so
        // the arm visibly crosses the outline.
        arm.startNewSubPath (50.0f, 72.0f);
        arm.lineTo (74.0f, 24.0f);
        p.addPath (outlineOf (arm, 6.0f));
        p.addEllipse (60.0f, 38.0f, 14.0f, 14.0f);
    }
    else if (name == "lock")
    {
        Path shackle;
        // The arc starts at (30, 32), where the left leg ends, and finishes at (70, 32), so legs
        // and arc form one continuous stroke. The legs run to y 48, inside the lock body that
        // starts at 46, which hides their rounded ends.
        shackle.startNewSubPath (30.0f, 48.0f);
        shackle.lineTo (30.0f, 32.0f);
        shackle.addCentredArc (50.0f, 32.0f, 20.0f, 20.0f, 0.0f, -0.5f * pi, 0.5f * pi);
        shackle.lineTo (70.0f, 48.0f);
        p = outlineOf (shackle, 8.0f);
        p.addRoundedRectangle (18.0f, 46.0f, 64.0f, 46.0f, 6.0f);
    }
    else if (name == "del")
    {
        Path cross;
        cross.startNewSubPath (22.0f, 22.0f);
        cross.lineTo (78.0f, 78.0f);
        cross.startNewSubPath (78.0f, 22.0f);
        cross.lineTo (22.0f, 78.0f);
        p = outlineOf (cross, 11.0f, PathStrokeType::mitered, PathStrokeType::butt);
    }
    else
        return {};

    // The icons are built from overlapping pieces, which have to merge into one shape. Under the
    // even-odd rule an overlap, such as a "mod" dot on the end of its line, would turn into a
    // hole.
    p.setUsingNonZeroWinding (true);
    return inBox (p);
}

// The colour needs the button to be enabled as well as on, but the shape follows the toggle state
// by itself: a disabled "minimize" that is on keeps its downward triangle in the off colour.
void ZvCLAF_SvgButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool)
{
    const float W = (float) b.getWidth(), H = (float) b.getHeight();
    const bool enabled = b.isEnabled();   // false when a parent is disabled too
    g.setColour (b.findColour (b.getToggleState() && enabled ? TextButton::textColourOnId : TextButton::textColourOffId));

    auto icon = iconPath (propText (b, "svgname", {}), b.getToggleState());
    if (! icon.isEmpty())
    {
        // The margin is 1% of the height on all four sides, so a 60 x 20 button gives an area of
        // 59.6 x 19.6. jmax stops a very narrow button from producing a negative width.
        const Rectangle<float> area (0.01f * H, 0.01f * H, jmax (W - 0.02f * H, 0.0f), jmax (H - 0.02f * H, 0.0f));
        if (! area.isEmpty())
        {
            // The fixed 100 x 100 box is fitted, not the icon's bounds, so the icon keeps its
            // place within the box. The extra scale works about the area's centre, and a value
            // above 1 can carry the icon past the margin.
            const auto scale = (float) prop (b, "scale", 1.0);
            icon.applyTransform (RectanglePlacement (RectanglePlacement::centred)
                                     .getTransformToFit ({ 0.0f, 0.0f, 100.0f, 100.0f }, area)
                                     .scaled (scale, scale, area.getCentreX(), area.getCentreY()));
            g.fillPath (icon);
        }
    }

    // The hover frame goes over the icon, and appears even when the name gave no icon.
    if (highlighted)
    {
        g.setColour (Colour (hoverOutlineColour));
        g.drawRect (0.0f, 0.0f, W, H, 1.0f);
    }
}

Path ZvCLAF_PauseButton::iconPath (const String& name)
{
    Path ring;
    // Shared by "pause" and "reverse"; the other two icons leave it unused.
    ring.addEllipse (8.0f, 8.0f, 84.0f, 84.0f);
    Path p;

    if (name == "pause")
    {
        p = outlineOf (ring, 7.0f);
        p.addRectangle (35.0f, 30.0f, 10.0f, 40.0f);
        p.addRectangle (55.0f, 30.0f, 10.0f, 40.0f);
    }
    else if (name == "reverse")
    {
        p = outlineOf (ring, 7.0f);
        // Both triangles point left and meet at x = 50: the first has its base there, the second
        // its tip.
        p.addTriangle (50.0f, 30.0f, 50.0f, 70.0f, 24.0f, 50.0f);
        p.addTriangle (76.0f, 30.0f, 76.0f, 70.0f, 50.0f, 50.0f);
    }
    else if (name == "repeat")
    {
        // Two arrows chasing each other round a loop.
        Path upper, lower;
        // The lower arrow is the upper one turned half a round about (50, 50), so a point (x, y)
        // here has its partner at (100 - x, 100 - y): (20, 56) goes with (80, 44). The arrowheads
        // below follow the same rule.
        upper.startNewSubPath (20.0f, 56.0f);
        upper.lineTo (20.0f, 40.0f);
        upper.quadraticTo (20.0f, 28.0f, 32.0f, 28.0f);
        upper.lineTo (70.0f, 28.0f);
        lower.startNewSubPath (80.0f, 44.0f);
        lower.lineTo (80.0f, 60.0f);
        lower.quadraticTo (80.0f, 72.0f, 68.0f, 72.0f);
        lower.lineTo (30.0f, 72.0f);
        p = outlineOf (upper, 8.0f);
        p.addPath (outlineOf (lower, 8.0f));
        p.addTriangle (66.0f, 14.0f, 88.0f, 28.0f, 66.0f, 42.0f);
        p.addTriangle (34.0f, 58.0f, 12.0f, 72.0f, 34.0f, 86.0f);
    }
    else if (name == "trig")
    {
        Path axes, curve;
        axes.startNewSubPath (14.0f, 12.0f);
        axes.lineTo (14.0f, 86.0f);
        axes.lineTo (90.0f, 86.0f);
        curve.startNewSubPath (14.0f, 20.0f);
        curve.cubicTo (30.0f, 66.0f, 52.0f, 78.0f, 86.0f, 80.0f);
        p = outlineOf (axes, 6.0f, PathStrokeType::mitered, PathStrokeType::square);
        p.addPath (outlineOf (curve, 7.0f));
    }
    else
        return {};

    p.setUsingNonZeroWinding (true);
    return inBox (p);
}

// Paints the fill and the hover frame; the icon comes later, from drawButtonText, which takes the
// place of a caption.
void ZvCLAF_PauseButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool)
{
    const float W = (float) b.getWidth(), H = (float) b.getHeight();
    g.setColour (b.findColour (TextButton::buttonColourId));
    g.fillRect (b.getLocalBounds());
    if (highlighted && b.isEnabled())
    {
        g.setColour (Colour (hoverOutlineColour));
        g.drawRect (0.5f, 0.5f, jmax (W - 1.0f, 0.0f), jmax (H - 1.0f, 0.0f), 1.0f);
    }
}

void ZvCLAF_PauseButton::drawButtonText (Graphics& g, TextButton& b, bool, bool down)
{
    // A disabled button keeps just its plain background, with no icon.
    if (! b.isEnabled())
        return;
    auto icon = iconPath (propText (b, "svgname", "pause"));
    if (icon.isEmpty())
        return;

    // The margin is a tenth of the height, cut to whole pixels: a 60 x 28 button gets 2 pixels a
    // side and an area of 56 x 24.
    const int m = (int) (b.getHeight() * 0.1);
    auto side = [] (int v) { return v < 1 ? 0.0f : (float) v; };
    const Rectangle<float> area ((float) m, (float) m, side (b.getWidth() - 2 * m), side (b.getHeight() - 2 * m));
    if (area.isEmpty())
        return;

    // A press shows the on colour at once, before the toggle state has changed.
    const bool on = b.getToggleState() || down || b.isDown();
    icon.applyTransform (RectanglePlacement (RectanglePlacement::centred).getTransformToFit ({ 0.0f, 0.0f, 100.0f, 100.0f }, area));
    g.setColour (b.findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId));
    g.fillPath (icon);
}

void ZvCLAF_StgButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool, bool down)
{
    const float W = (float) b.getWidth(), H = (float) b.getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;
    const bool on = b.getToggleState() || down || b.isDown();
    g.setColour (b.findColour (b.isEnabled() && on ? TextButton::buttonOnColourId : TextButton::buttonColourId));

    const bool left = b.isConnectedOnLeft(), right = b.isConnectedOnRight();
    const bool top = b.isConnectedOnTop(), bottom = b.isConnectedOnBottom();
    Path p;
    // A corner is rounded when neither of the edges meeting there is connected to a neighbour. A
    // button connected on its right alone gets square right corners and round left ones, so a row
    // of buttons reads as one strip.
    p.addRoundedRectangle (0.5f, 0.5f, jmax (W - 1.0f, 0.0f), jmax (H - 1.0f, 0.0f), 2.0f, 2.0f, ! (left || top),
                           ! (right || top), ! (left || bottom), ! (right || bottom));
    g.fillPath (p);
}

void ZvCLAF_StgButton::drawButtonText (Graphics& g, TextButton& b, bool, bool down)
{
    // Disabled buttons lose their text but keep their shape, which drawButtonBackground fills in
    // the off colour even if they are toggled on.
    if (! b.isEnabled())
        return;
    const bool on = b.getToggleState() || down || b.isDown();
    drawStyledText (g, b.getButtonText(), propText (b, "fontface", "Medium"), b.getLocalBounds().toFloat(),
                    (float) prop (b, "fnth", 12.0), b.findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId),
                    Justification::centred, 0.96f);
}

//==============================================================================
Path ZvCLAF_InfoSvgLabel::infoIconPath()
{
    Path p;
    p.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
    // The "i", leaning slightly: a dot and a stem, cut out by reversed winding.
    Path i;
    i.addEllipse (50.0f, 18.0f, 13.0f, 13.0f);
    i.startNewSubPath (47.0f, 40.0f);
    i.lineTo (59.0f, 40.0f);
    i.lineTo (52.0f, 80.0f);
    i.lineTo (40.0f, 80.0f);
    i.closeSubPath();
    p.addPath (i.createPathWithRoundedCorners (2.0f));
    // Even-odd filling makes the "i" a hole, since its points lie inside both the disc and the
    // letter. What is behind the label shows through, whichever way round the letter was drawn.
    p.setUsingNonZeroWinding (false);
    return p;
}

void ZvCLAF_InfoSvgLabel::drawLabel (Graphics& g, Label& label)
{
    const Rectangle<float> box (1.0f, 1.0f, jmax (0.0f, (float) label.getWidth() - 2.0f),
                                jmax (0.0f, (float) label.getHeight() - 2.0f));
    if (box.isEmpty())
        return;
    auto icon = infoIconPath();
    // Fits the path's own bounds, which the disc makes exactly 0..100, so no corner pair is needed
    // here.
    icon.applyTransform (icon.getTransformToScaleToFit (box, true, Justification::centred));
    g.setColour (label.findColour (Label::textColourId).withAlpha (0.9f));
    g.fillPath (icon);
}

void ZvCLAF_VerticalLabel::drawLabel (Graphics& g, Label& label)
{
    const float w = (float) label.getWidth(), h = (float) label.getHeight();
    const float W1 = jmax (0.0f, w - 1.0f), H1 = jmax (0.0f, h - 1.0f);
    const auto text = label.getText();
    if (W1 <= 0.0f || H1 <= 0.0f || text.isEmpty())
        return;

    // The size is a fraction of the label's width, because the turned text has its height across
    // the label: 20 pixels wide at 0.6 gives 12.
    const auto font = zvFont (propText (label, "fontface", "SemiBold"), w * (float) prop (label, "fontsize", 0.6));

    GlyphArrangement glyphs;
    // The text is first laid out flat in a box ten times as wide as the label, so it isn't
    // squeezed into the narrow width. The offset keeps both centres equal: for w = 21, W1 is 20
    // and the box runs from -89.5 to 110.5, centre 10.5. Text longer than the box is compressed on
    // its single line.
    glyphs.addFittedText (font, text, 0.5f - 4.5f * W1, 0.5f, 10.0f * W1, H1, label.getJustificationType(), 1, 0.01f);
    Path p;
    glyphs.createPath (p);
    // Three quarters of a turn clockwise about the label's centre makes the text read from bottom
    // to top. Justification was applied before the turn, so horizontal centring becomes vertical
    // centring.
    p.applyTransform (AffineTransform::rotation (pi * 1.5f, w * 0.5f, h * 0.5f));

    // withAlpha replaces the alpha of the label's colour, so a translucent text colour is drawn
    // opaque while enabled.
    g.setColour (label.findColour (Label::textColourId).withAlpha (label.isEnabled() ? 1.0f : 0.38f));
    g.fillPath (p);
}

void ZvCLAF_Label::drawLabel (Graphics& g, Label& label)
{
    const auto colour = label.findColour (Label::textColourId).withAlpha (label.isEnabled() ? 1.0f : 0.38f);
    drawStyledText (g, label.getText(), propText (label, "fontface", "Medium"), label.getLocalBounds().toFloat(),
                    (float) prop (label, "fnth", 14.0), colour, label.getJustificationType().getFlags(), 1.0f);
}

//==============================================================================
void ZvCLAF_TpWavBtn::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool, bool down)
{
    const float W = (float) b.getWidth(), H = (float) b.getHeight();
    // A disabled button draws nothing at all, not even a frame.
    if (W <= 0.0f || H <= 0.0f || ! b.isEnabled())
        return;

    const Rectangle<float> frame (0.5f, 0.5f, jmax (W - 1.0f, 0.0f), jmax (H - 1.0f, 0.0f));
    if (b.isMouseOver (false))
    {
        g.setColour (b.findColour (TextButton::buttonOnColourId));
        g.drawRoundedRectangle (frame, 1.0f, 1.0f);
    }
    const bool on = b.getToggleState() || down || b.isDown();
    if (on)
    {
        g.setColour (b.findColour (TextButton::buttonOnColourId));
        g.fillRoundedRectangle (frame, 1.0f);
    }

    const auto* text = dynamic_cast<TextButton*> (&b);
    // The button's text carries the wave number. Text without a leading number gives 0, and icon()
    // clamps numbers beyond the table.
    const int index = text != nullptr ? text->getButtonText().getIntValue() : 0;
    // auto makes a copy, which the fitting below may transform without touching the shared table.
    auto icon = waves->icon (index);
    const Rectangle<float> area (0.0f, 0.13f * H, W, H - 0.26f * H);
    if (area.isEmpty())
        return;
    icon.applyTransform (RectanglePlacement (RectanglePlacement::centred).getTransformToFit ({ 0.0f, 0.0f, 100.0f, 100.0f }, area));
    Path outline;
    PathStrokeType (1.0f).createStrokedPath (outline, icon);
    g.setColour (b.findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId));
    g.fillPath (outline);
}

void ZvCLAF_PlyFxButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool, bool down)
{
    const float W = (float) b.getWidth(), H = (float) b.getHeight();
    const bool on = b.getToggleState() || down || b.isDown();
    g.setColour (b.findColour (on ? TextButton::buttonOnColourId : TextButton::buttonColourId));
    g.fillRect (Rectangle<float> (0.5f, 0.5f, jmax (W - 1.0f, 0.0f), jmax (H - 1.0f, 0.0f)));

    const int type = (int) prop (b, "typ", 0);
    // The common limit comes first, then the chosen table's own: wave 30 becomes 23 for type 0, 5
    // for type 1 and 9 for type 2. Another type leaves the plain background.
    const int wave = jlimit (0, 39, (int) prop (b, "wave", 0));
    const ZvIconTable* table = nullptr;
    int index = wave;
    float thickness = 2.0f;
    switch (type)
    {
        case 0: table = &*waves; index = jmin (wave, 23); break;
        case 1: table = &*figures; index = jmin (wave, 5); thickness = 1.2f; break;
        case 2: table = &*directions; index = jmin (wave, 9); thickness = 1.0f; break;
        default: return;
    }

    // The margin applies above and below, not at the sides. With H = 40 the area is 31 high for k
    // = 4 and 27 for k = 6.
    const float k = type == 2 ? 6.0f : 4.0f;
    const Rectangle<float> area (0.5f, k + 0.5f, jmax (W - 1.0f, 0.0f), jmax (H - 1.0f - 2.0f * k, 0.0f));
    if (area.isEmpty())
        return;
    auto icon = table->icon (index);
    icon.applyTransform (RectanglePlacement (RectanglePlacement::centred).getTransformToFit ({ 0.0f, 0.0f, 100.0f, 100.0f }, area));
    g.setColour (b.findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId));
    g.strokePath (icon, PathStrokeType (thickness));
}
