// The button looks: band-path, mode, filter-mode, menu, text, grid and step-shape buttons.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_BndPathBtn.h"
#include "gui/looks/ZvCLAF_FilterModeButton.h"
#include "gui/looks/ZvCLAF_GridButton.h"
#include "gui/looks/ZvCLAF_MenuButton2.h"
#include "gui/looks/ZvCLAF_ModeButton.h"
#include "gui/looks/ZvCLAF_ShapeButton.h"
#include "gui/looks/ZvCLAF_TxtButton.h"

using namespace juce;

namespace
{
// Paints button faces from the button's state, colours, text and component properties. JUCE asks a
// look for the background first and then for the text, so a look may split its face over the two
// calls or draw it in one. The band-path, filter-mode and shape looks build their paths in the
// constructor, in a fixed design space, and fit them to the button at each paint. The draw methods
// change no member, so the same look can serve buttons of different sizes and states.
bool isLit (const Button& b, bool down) { return b.getToggleState() || down || b.isDown(); }

// The line stays open: it is meant for stroking, and the last point is not joined to the first.
Path polyline (std::initializer_list<Point<float>> points)
{
    Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first) p.startNewSubPath (pt);
        else       p.lineTo (pt);
        first = false;
    }
    return p;
}

// Fill, then (enabled and larger than 1 x 1) the rounded frame: filled when on, outlined on hover.
void drawFramedBackground (Graphics& g, Button& b, bool highlighted)
{
    g.fillAll (b.findColour (TextButton::buttonColourId));
    // A disabled button stops here and shows the plain background colour.
    if (! b.isEnabled() || b.getWidth() - 1 <= 0 || b.getHeight() - 1 <= 0)
        return;

    // The half-pixel inset keeps the 1-px stroke within the button: at 20 x 10 the frame runs from
    // 0.5 to 19.5 and 0.5 to 9.5, and its stroke covers 0 to 20 and 0 to 10.
    const Rectangle<float> frame (0.5f, 0.5f, (float) b.getWidth() - 1.0f, (float) b.getHeight() - 1.0f);
    g.setColour (b.findColour (TextButton::buttonOnColourId));
    if (b.getToggleState())
        g.fillRoundedRectangle (frame, 1.0f);
    // Hover is tested apart from the toggle state, so a button that is on and hovered gets both
    // the fill and the stroke, in the same colour.
    if (highlighted)
    {
        Path p;
        p.addRoundedRectangle (frame, 1.0f);
        g.strokePath (p, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }
}
}

//==============================================================================
ZvCLAF_BndPathBtn::ZvCLAF_BndPathBtn()
    : designBoxes { { 208.0f, 63.0f }, { 208.0f, 63.0f }, { 101.0f, 79.0f },
                    { 101.0f, 79.0f }, { 101.0f, 79.0f }, { 101.0f, 79.0f } }
{
    using R = Rectangle<float>;
    using L = Line<float>;

    // Wires come either as line segments, widened here to 1 unit, or as bars that are already thin
    // rectangles. Both become closed shapes, so a single fill paints boxes and wires together.
    auto build = [] (std::initializer_list<R> boxes, std::initializer_list<L> lines, std::initializer_list<R> bars)
    {
        Path p;
        for (auto& b : boxes) p.addRectangle (b);
        for (auto& l : lines) p.addLineSegment (l, 1.0f);
        for (auto& b : bars)  p.addRectangle (b);
        return p;
    };

    // Coordinates lie in a 208 x 63 design box. The wires below meet the boxes at mid-height: twoB
    // spans 4 to 27.5, so its wire runs at 15.75, and twoC spans 35.5 to 59, so its wire runs at
    // 47.25. Moving a box means moving its wires and its label with it.
    const R twoA (39.52f, 19.75f, 49.0048f, 23.5f), twoB (119.4752f, 4.0f, 49.0048f, 23.5f),
            twoC (119.4752f, 35.5f, 49.0048f, 23.5f);
    diagrams[0].path = build ({ twoA, twoB, twoC },
                              { { 0.0f, 31.0f, 39.52f, 31.0f }, { 88.5248f, 31.0f, 104.0f, 31.0f },
                                { 103.5f, 15.75f, 103.5f, 47.25f }, { 103.5f, 15.75f, 118.9752f, 15.75f },
                                { 103.5f, 47.25f, 118.9752f, 47.25f }, { 167.98f, 15.75f, 188.24f, 15.75f },
                                { 167.98f, 47.25f, 188.24f, 47.25f }, { 188.24f, 15.75f, 188.24f, 47.25f },
                                { 188.24f, 31.0f, 208.0f, 31.0f } },
                              {});
    diagrams[0].labels = { { "PRE FX", 10.0f, twoA }, { "HIGH", 10.0f, twoB }, { "LOW", 10.0f, twoC } };

    // A half turn about the centre of the 208 x 63 box maps (x, y) to (208 - x, 63 - y), so the
    // split moves from the right to the left: twoB's left edge at 119.4752 becomes a right edge at
    // 88.5248. The labels are no part of the path, so they are listed anew and stay upright.
    diagrams[1].path = diagrams[0].path;
    diagrams[1].path.applyTransform (AffineTransform::rotation (MathConstants<float>::pi, 104.0f, 31.5f));
    diagrams[1].labels = { { "HIGH", 10.0f, { 39.52f, 4.0f, 49.0048f, 23.5f } },
                           { "LOW", 10.0f, { 39.52f, 35.5f, 49.0048f, 23.5f } },
                           { "POST FX", 10.0f, { 119.4752f, 19.75f, 49.0048f, 23.5f } } };

    // Three stacked boxes in a 101 x 79 space. Each sits 4 units inside a third of the height
    // (26.3333 - 8 = 18.3333), and the label areas below use the whole thirds, which share the
    // boxes' centres.
    diagrams[2].path = build ({ { 31.31f, 4.0f, 38.38f, 18.3333f }, { 31.31f, 30.3333f, 38.38f, 18.3333f },
                                { 31.31f, 56.6667f, 38.38f, 18.3333f } },
                              {},
                              { { 0.0f, 39.0f, 101.0f, 1.0f }, { 15.655f, 12.6667f, 69.69f, 1.0f },
                                { 15.655f, 65.3333f, 69.69f, 1.0f }, { 15.155f, 13.1667f, 1.0f, 52.6667f },
                                { 84.845f, 13.1667f, 1.0f, 52.6667f } });
    diagrams[2].labels = { { "A", 11.0f, { 31.31f, 0.0f, 38.38f, 26.3333f } },
                           { "B", 11.0f, { 31.31f, 26.3333f, 38.38f, 26.3333f } },
                           { "C", 11.0f, { 31.31f, 52.6667f, 38.38f, 26.3333f } } };

    // Three boxes in a row on one bar through their middle, y 39 to 40. Each label area is 3 units
    // wider than its box on either side, so the centre stays the same.
    diagrams[3].path = build ({ { 8.0f, 30.0f, 24.3333f, 19.0f }, { 38.3333f, 30.0f, 24.3333f, 19.0f },
                                { 68.6667f, 30.0f, 24.3333f, 19.0f } },
                              {}, { { 0.0f, 39.0f, 101.0f, 1.0f } });
    diagrams[3].labels = { { "A", 11.0f, { 5.0f, 30.0f, 30.3333f, 19.0f } },
                           { "B", 11.0f, { 35.3333f, 30.0f, 30.3333f, 19.0f } },
                           { "C", 11.0f, { 65.6667f, 30.0f, 30.3333f, 19.0f } } };

    // The same split as the first diagram, in the 101 x 79 space: oneA is centred on 39.5, oneB on
    // 19.75 and oneC on 59.25, and the wires follow those heights.
    const R oneA (17.17f, 29.75f, 25.3308f, 19.5f), oneB (58.4992f, 10.0f, 25.3308f, 19.5f),
            oneC (58.4992f, 49.5f, 25.3308f, 19.5f);
    diagrams[4].path = build ({ oneA, oneB, oneC },
                              { { 0.0f, 39.0f, 17.17f, 39.0f }, { 42.5008f, 39.0f, 50.5f, 39.0f },
                                { 50.0f, 19.75f, 50.0f, 59.25f }, { 50.0f, 19.75f, 57.9992f, 19.75f },
                                { 50.0f, 59.25f, 57.9992f, 59.25f }, { 83.33f, 19.75f, 92.415f, 19.75f },
                                { 83.33f, 59.25f, 92.415f, 59.25f }, { 92.415f, 19.75f, 92.415f, 59.25f },
                                { 92.415f, 39.0f, 101.0f, 39.0f } },
                              {});
    diagrams[4].labels = { { "PRE", 10.0f, oneA }, { "A", 11.0f, oneB }, { "C", 11.0f, oneC } };

    // Turned about (50.5, 39.5), the centre of this smaller box; oneA lands at x 58.4992, where
    // the POST label goes.
    diagrams[5].path = diagrams[4].path;
    diagrams[5].path.applyTransform (AffineTransform::rotation (MathConstants<float>::pi, 50.5f, 39.5f));
    diagrams[5].labels = { { "A", 11.0f, { 17.17f, 10.0f, 25.3308f, 19.5f } },
                           { "C", 11.0f, { 17.17f, 49.5f, 25.3308f, 19.5f } },
                           { "POST", 9.0f, { 58.4992f, 29.75f, 25.3308f, 19.5f } } };
}

void ZvCLAF_BndPathBtn::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool, bool)
{
    const auto bounds = b.getLocalBounds().toFloat();
    // Clamping before the cast matters, since a value above 1 would wrap in the 8-bit alpha. A
    // fade of 0.25 gives an alpha of 64.
    const auto fade = jlimit (0.0, 1.0, prop (b, "fade", 0.0));
    g.setColour (Colour (0xff505050).withAlpha ((uint8) roundToInt (255.0 * fade)));
    g.fillRoundedRectangle (bounds, 2.0f);

    // The routing view only sets 0..5; any other index shows the backdrop alone.
    const auto idx = (int) prop (b, "idx", 0.0);
    if (! isPositiveAndBelow (idx, numDiagrams))
        return;

    const auto& d = diagrams[idx];
    g.setColour (Colour (b.getToggleState() ? 0xffdddddd : 0xff606060));
    g.fillPath (d.path, RectanglePlacement (RectanglePlacement::centred).getTransformToFit (designBoxes[idx], bounds));

    Path text;
    for (auto& c : d.labels)
    {
        GlyphArrangement glyphs;
        // The last argument is the least horizontal scale: POST may be squeezed to 0.7 of its
        // width, the other labels to 0.9.
        glyphs.addFittedText (zvFont ("SemiBold", c.pointHeight), c.text, c.area.getX(), c.area.getY(),
                              c.area.getWidth(), c.area.getHeight(), Justification::centred, 1,
                              String (c.text) == "POST" ? 0.7f : 0.9f);
        // createPath appends, so the labels gather in one path that is filled once after the loop.
        glyphs.createPath (text);
    }
    g.setColour (Colour (0xff151515));
    g.fillPath (text);
}

//==============================================================================
void ZvCLAF_ModeButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool)
{
    drawFramedBackground (g, b, highlighted);
}

void ZvCLAF_ModeButton::drawButtonText (Graphics& g, TextButton& b, bool, bool)
{
    if (! b.isEnabled())
        return;
    const auto colour = b.findColour (b.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId);
    // The button can set its own font face and height through properties; Medium and 12 are the
    // fallbacks.
    drawStyledText (g, b.getButtonText(), propText (b, "fontface", "Medium"), b.getLocalBounds().toFloat(),
                    (float) prop (b, "fnth", 12.0), colour, Justification::centred, 0.96f);
}

//==============================================================================
namespace
{
// The order is tied to the raw array in the constructor below: iconFor returns the icon at the
// index of the matching name. A new mode needs its entry at the same place in both.
const char* const filterModeNames[] = { "LP", "BP", "HP", "NOTCH", "LO", "BELL", "HI" };

Path mirroredLeftRight (const Path& p)
{
    // Maps x to 100 - x inside the 100-unit icon box and leaves y alone, so the low-pass corner at
    // (70, 20) moves to (30, 20).
    Path m (p);
    m.applyTransform (AffineTransform (-1.0f, 0.0f, 100.0f, 0.0f, 1.0f, 0.0f));
    return m;
}
}

ZvCLAF_FilterModeButton::ZvCLAF_FilterModeButton()
{
    // Icon coordinates run from 0 to 100 with y pointing down, so this line is level near the top
    // and then falls to the bottom right.
    Path lp = polyline ({ { 0, 20 }, { 70, 20 }, { 100, 100 } });
    Path bp = polyline ({ { 0, 100 }, { 30, 15 }, { 70, 15 }, { 100, 100 } });
    Path notch = polyline ({ { 0, 0 }, { 20, 0 }, { 40, 100 }, { 60, 100 }, { 80, 0 }, { 100, 0 } });
    // Two branches, one from above and one from below, meet at (60, 50). The second alone carries
    // on to the right edge, so the shared tail is drawn once. The bell splits its two level ends
    // between its branches in the same way.
    Path lo = polyline ({ { 0, 10 }, { 30, 10 }, { 60, 50 } });
    lo.addPath (polyline ({ { 0, 90 }, { 30, 90 }, { 60, 50 }, { 100, 50 } }));
    Path bell = polyline ({ { 0, 50 }, { 25, 50 }, { 40, 10 }, { 60, 10 }, { 75, 50 } });
    bell.addPath (polyline ({ { 25, 50 }, { 40, 90 }, { 60, 90 }, { 75, 50 }, { 100, 50 } }));

    const Path raw[numIcons] = { lp, bp, mirroredLeftRight (lp), notch, lo, bell, mirroredLeftRight (lo) };
    // Corners are rounded in icon units, so their radius grows and shrinks with the button, unlike
    // the line thickness, which is set in pixels when drawing.
    for (int i = 0; i < numIcons; ++i)
        icons[i] = raw[i].createPathWithRoundedCorners (16.0f);
}

const Path* ZvCLAF_FilterModeButton::iconFor (const String& text) const
{
    // The comparison is exact and respects case: "lp" finds no icon, and the button then shows its
    // background alone.
    for (int i = 0; i < numIcons; ++i)
        if (text == filterModeNames[i])
            return &icons[i];
    return nullptr;
}

void ZvCLAF_FilterModeButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool)
{
    drawFramedBackground (g, b, highlighted);
}

void ZvCLAF_FilterModeButton::drawButtonText (Graphics& g, TextButton& b, bool highlighted, bool)
{
    if (! b.isEnabled())
        return;

    const auto* icon = iconFor (b.getButtonText());
    if (icon == nullptr)
        return;

    const auto W = b.getWidth(), H = b.getHeight();
    // The margin is a fifth of the height, cut to whole pixels: a 40 x 24 button gets 4 px on each
    // side and an icon area of 32 x 16.
    const auto d = (int) (0.2f * (float) H);
    const Rectangle<float> area ((float) d, (float) d, (float) jmax (W - 2 * d, 0), (float) jmax (H - 2 * d, 0));
    if (area.isEmpty())
        return;

    auto colour = b.findColour (b.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId);
    // Hover brightens the icon while the button is off; when on, the icon keeps its on colour.
    if (! b.getToggleState() && highlighted)
        colour = colour.brighter (0.7f);

    // A height of 24 gives 1.84 px. Heights up to 13.5 stay at 1 px and those from 51 up stay at
    // 4.
    const auto thickness = jlimit (1.0f, 4.0f, ((float) H - 1.0f) * 0.08f);
    Path p (*icon);
    // The path is scaled before it is stroked, so the thickness stays in pixels; the shape keeps
    // its proportions.
    p.applyTransform (p.getTransformToScaleToFit (area, true));
    g.setColour (colour);
    g.strokePath (p, PathStrokeType (thickness, PathStrokeType::mitered, PathStrokeType::butt));
}

//==============================================================================
Path ZvCLAF_MenuButton2::menuIcon()
{
    Path p;
    // The bars start at 0, 190.77 and 381.54 and are 40 high, so the last ends at 421.54, the box
    // height used when the icon is placed. The radius of 20 is half a bar's height and makes the
    // ends round.
    for (int i = 0; i < 3; ++i)
        p.addRoundedRectangle (0.0f, 20.0f + 190.77f * (float) i - 20.0f, 640.0f, 40.0f, 20.0f);
    return p;
}

void ZvCLAF_MenuButton2::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool down)
{
    if (propText (b, "svgname", {}) != "menu")
        return;

    const auto h1 = (float) jmax (b.getHeight() - 1, 0), w1 = (float) jmax (b.getWidth() - 1, 0);
    // For a button 31 x 21, h1 is 20 and w1 is 30, which gives an area at (0.7, 0.7) of 29.6 x
    // 19.6; the 1-px reduction then leaves 27.6 x 17.6 for the icon.
    const Rectangle<float> area (0.5f + 0.01f * h1, 0.5f + 0.01f * h1, jmax (0.0f, w1 - 0.02f * h1), 0.98f * h1);
    auto box = area.reduced (1.0f);
    if (box.isEmpty())
        return;

    // A disabled button takes the off colour even if it is toggled on.
    auto colour = b.findColour (b.isEnabled() && isLit (b, down) ? TextButton::textColourOnId
                                                                 : TextButton::textColourOffId);
    if (highlighted)
        colour = colour.brighter (0.75f);

    // The icon's own box (640 x 421.54) is placed, not its bounds, so it keeps its margins.
    const auto icon = menuIcon();
    g.setColour (colour);
    g.fillPath (icon, RectanglePlacement (RectanglePlacement::centred)
                          .getTransformToFit ({ 0.0f, 0.0f, 640.0f, 421.54f }, box));
}

//==============================================================================
void ZvCLAF_TxtButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool, bool)
{
    const auto flags = propText (b, "cnrflg", "0000");
    // One digit per corner, in the order top left, top right, bottom left, bottom right: "1010"
    // rounds the left side. A string that is too short reads as 0 for the missing digits, so those
    // corners stay square.
    auto corner = [&flags] (int i) { return flags.substring (i, i + 1).getIntValue() > 0; };
    const auto radius = (float) prop (b, "cnr", 1.0);

    Path p;
    p.addRoundedRectangle (0.0f, 0.0f, (float) b.getWidth(), (float) b.getHeight(), radius, radius,
                           corner (0), corner (1), corner (2), corner (3));
    // The text "----" keeps the off background even while the button is toggled on.
    const bool on = b.getToggleState() && b.isEnabled() && b.getButtonText() != "----";
    g.setColour (b.findColour (on ? TextButton::buttonOnColourId : TextButton::buttonColourId));
    g.fillPath (p);
}

void ZvCLAF_TxtButton::drawButtonText (Graphics& g, TextButton& b, bool, bool down)
{
    if (! b.isEnabled())
        return;
    // The text lights up as soon as the button is pressed, while the background above waits for
    // the toggle state.
    const auto colour = b.findColour (isLit (b, down) ? TextButton::textColourOnId : TextButton::textColourOffId);
    drawStyledText (g, b.getButtonText(), "Medium", b.getLocalBounds().toFloat(), (float) prop (b, "fnth", 14.0),
                    colour, Justification::centred, 0.9f);
}

//==============================================================================
void ZvCLAF_GridButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool down)
{
    g.fillAll (b.findColour (TextButton::buttonColourId));

    const bool lit = isLit (b, down) && b.isEnabled();
    const auto W = (float) b.getWidth(), H = (float) b.getHeight();
    // The margin around the dot is 1.8 px at a height of 20. The dot follows both sides of the
    // button, so it is a circle only when the button is square.
    const auto m = jlimit (1.0f, 10.0f, 0.09f * H);
    const Rectangle<float> dot (m, m, jmax (W - 2.0f * m, 0.0f), jmax (H - 2.0f * m, 0.0f));

    g.setColour (b.findColour (lit ? TextButton::textColourOnId : TextButton::textColourOffId));
    g.fillEllipse (dot);

    if (highlighted && b.isEnabled())
    {
        // The hover ring has to stand out from the dot: black on a lit one, a brightened on colour
        // on an unlit one.
        g.setColour (lit ? Colours::black : b.findColour (TextButton::buttonOnColourId).brighter (0.5f));
        g.drawEllipse (dot, 1.0f);
    }
}

//==============================================================================
const char* const ZvCLAF_ShapeButton::shapeNames[numShapes] = { "flat", "down", "downc", "downc2", "up", "upc", "upc2" };

// The cases follow the order of shapeNames, and the index is clamped, so -1 gives the flat line
// and 99 the last shape. Coordinates lie in a 100-unit box with y pointing down.
Path ZvCLAF_ShapeButton::makeShapePath (int index)
{
    Path line;
    switch (jlimit (0, numShapes - 1, index))
    {
        case 0: line.startNewSubPath (0, 48.5f); line.lineTo (100, 48.5f); break;
        case 1: line.startNewSubPath (0, 0); line.lineTo (100, 100); break;
        // The control point sets the bend: at (0, 80) the curve drops early and then levels out,
        // while at (100, 20) in the next case it stays high and drops late. The rising cases
        // mirror this.
        case 2: line.startNewSubPath (0, 0); line.quadraticTo (0, 80, 100, 100); break;
        case 3: line.startNewSubPath (0, 0); line.quadraticTo (100, 20, 100, 100); break;
        case 4: line.startNewSubPath (0, 100); line.lineTo (100, 0); break;
        case 5: line.startNewSubPath (0, 100); line.quadraticTo (100, 80, 100, 0); break;
        default: line.startNewSubPath (0, 100); line.quadraticTo (0, 20, 100, 0); break;
    }
    Path outline;
    // What is kept is the closed contour of a 3-unit line, not the line itself; drawButtonText
    // relies on this when it fills the flat shape.
    PathStrokeType (3.0f, PathStrokeType::mitered, PathStrokeType::butt).createStrokedPath (outline, line);
    return outline;
}

ZvCLAF_ShapeButton::ZvCLAF_ShapeButton()
{
    for (int i = 0; i < numShapes; ++i)
        shapes[i] = makeShapePath (i);
}

void ZvCLAF_ShapeButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool)
{
    const auto W = (float) b.getWidth(), H = (float) b.getHeight();
    if (W - 1.0f <= 0.0f || H - 1.0f <= 0.0f)
        return;

    const bool left = b.isConnectedOnLeft(), right = b.isConnectedOnRight();
    const bool top = b.isConnectedOnTop(), bottom = b.isConnectedOnBottom();
    Path p;
    // A corner is rounded when neither of its two sides touches a neighbour. A button connected on
    // its left keeps just its right corners round, so a row of them looks like one bar with
    // rounded ends.
    p.addRoundedRectangle (0.5f, 0.5f, W - 1.0f, H - 1.0f, 1.5f, 1.5f, ! (left || top), ! (right || top),
                           ! (left || bottom), ! (right || bottom));

    const auto base = b.findColour (TextButton::buttonColourId);
    g.setColour (b.isEnabled() ? base : base.darker (0.3f));
    g.fillPath (p);

    if (! b.isEnabled())
        return;
    g.setColour (b.findColour (TextButton::buttonOnColourId));
    // The on colour is painted over the base fill, and hover adds a stroke of the same colour
    // along the same contour.
    if (b.getToggleState())
        g.fillPath (p);
    if (highlighted)
        g.strokePath (p, PathStrokeType (1.0f));
}

void ZvCLAF_ShapeButton::drawButtonText (Graphics& g, TextButton& b, bool, bool)
{
    if (! b.isEnabled())
        return;

    // Any text that is not a shape number falls back into the table (unknown text: flat).
    const auto k = jlimit (0, numShapes - 1, b.getButtonText().getIntValue());
    const auto W = (float) b.getWidth(), H = (float) b.getHeight();
    // The flat shape gets wider side margins: on a 60 x 40 button it has 14 px on each side and an
    // area of 32 x 28, the others 6 px and 48 x 28.
    const auto d = (k == 0 ? 0.35f : 0.15f) * H;
    const Rectangle<float> area (d, 0.15f * H, jmax (W - 2.0f * d, 0.0f), jmax (0.7f * H, 0.0f));
    if (area.isEmpty())
        return;

    // Works on a copy, as the cached shape must stay in its 100-unit space for the next paint.
    Path p (shapes[k]);
    p.applyTransform (p.getTransformToScaleToFit (area, true));
    g.setColour (b.findColour (b.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId));
    // The flat contour is filled as a thin bar. The others have their contour stroked, which
    // thickens the line with the button's size: an area 28 high gives 1.96 px.
    if (k == 0)
        g.fillPath (p);
    else
        g.strokePath (p, PathStrokeType (jlimit (1.0f, 10.0f, 0.07f * area.getHeight()), PathStrokeType::mitered,
                                         PathStrokeType::butt));
}
