// The direction, arrow, icon and preset button looks, and the symbols they draw.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvCLAF_DirButton.h"
#include "gui/looks/ZvCLAF_IconButton.h"

using namespace juce;

namespace
{
constexpr float pi = MathConstants<float>::pi;

// Builds a closed polygon, joining the last point back to the first. The order of the points
// matters wherever shapes overlap under non-zero winding, since opposite directions can cancel
// out.
Path polygon (std::initializer_list<Point<float>> points)
{
    Path p;
    bool first = true;
    for (auto pt : points)
    {
        if (first) p.startNewSubPath (pt);
        else       p.lineTo (pt);
        first = false;
    }
    p.closeSubPath();
    return p;
}

// Turns a centre line into a fillable outline, so the thickness grows and shrinks with the icon
// when the shape is fitted to a button. The default rounded ends reach half the width past the end
// points; the butt ends stop exactly on them, which suits shafts that run into an arrow head.
Path stroked (const Path& centre, float width, PathStrokeType::EndCapStyle ends = PathStrokeType::rounded)
{
    Path out;
    PathStrokeType (width, PathStrokeType::curved, ends).createStrokedPath (out, centre);
    return out;
}

Path line (float x1, float y1, float x2, float y2, float width)
{
    Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    return stroked (p, width);
}

// An arrow head pointing along the direction (dx, dy) with its tip at (x, y).
Path head (float x, float y, float dx, float dy, float length, float halfWidth)
{
    // Normalising makes length and halfWidth independent of the size of (dx, dy), so callers can
    // pass (1, -1) for a diagonal. The direction must not be (0, 0), as that would divide by zero.
    const auto d = Point<float> (dx, dy) / std::hypot (dx, dy);
    // The base is the middle of the head's back edge, and n is perpendicular to the direction, so
    // the two rear corners lie halfWidth to either side of it. A tip at (66, 62) pointing right
    // with length 20 and halfWidth 13 gives corners (46, 75) and (46, 49).
    const Point<float> n (-d.y, d.x), tip (x, y), base = tip - d * length;
    return polygon ({ tip, base + n * halfWidth, base - n * halfWidth });
}

bool isEnabledAll (const Component& c) { return c.isEnabled(); }   // false when any parent is disabled

bool connected (const Button& b, int flag)
{
    // Rebuilds the edge bits from the four queries, so one test can accept a single flag or
    // several combined; with several, a match on one of them is enough.
    const int edges = (b.isConnectedOnLeft() ? Button::ConnectedOnLeft : 0) | (b.isConnectedOnRight() ? Button::ConnectedOnRight : 0)
                    | (b.isConnectedOnTop() ? Button::ConnectedOnTop : 0) | (b.isConnectedOnBottom() ? Button::ConnectedOnBottom : 0);
    return (edges & flag) != 0;
}

// The rounded frame, each corner square where the button joins a neighbour on one of its sides.
Path connectedFrame (const Button& b, float radius)
{
    Path p;
    const bool l = connected (b, Button::ConnectedOnLeft), r = connected (b, Button::ConnectedOnRight),
               t = connected (b, Button::ConnectedOnTop), bo = connected (b, Button::ConnectedOnBottom);
    // The half-pixel inset places a one-pixel outline on whole pixels instead of blurring it over
    // two. The four flags run top-left, top-right, bottom-left, bottom-right: a button joined on
    // its right keeps round left corners and gets two square right ones. Width and height must
    // exceed 1 or the frame has no area, which both callers check first.
    p.addRoundedRectangle (0.5f, 0.5f, (float) b.getWidth() - 1.0f, (float) b.getHeight() - 1.0f, radius, radius,
                           ! (l || t), ! (r || t), ! (l || bo), ! (r || bo));
    return p;
}

void fillFitted (Graphics& g, const Path& shape, Rectangle<float> box)
{
    // An empty shape is how a caption without a symbol arrives here, and tiny buttons can produce
    // a box of zero or negative size. Neither can be given a meaningful scale, so nothing is
    // drawn.
    if (shape.isEmpty() || box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;
    // Proportions are kept and the shape's own bounds decide the scale. The icon's coordinate
    // range and origin therefore don't matter, and a symbol may be designed in a 100-unit or a
    // 1000-unit box or lie at negative coordinates.
    g.fillPath (shape, shape.getTransformToScaleToFit (box, true, Justification::centred));
}
} // namespace

//==============================================================================
namespace zvsymbols
{
// The notch at x = 230 lies 110 units behind the tip at 340, matching the 110-unit width of the
// arms' ends, so the band has an even horizontal thickness.
Path rightChevron() { return polygon ({ { 0, 0 }, { 110, 0 }, { 340, 291 }, { 110, 582 }, { 0, 582 }, { 230, 291 } }); }

Path leftChevron()
{
    auto p = rightChevron();
    // Mirroring moves the shape to x = -340..0 and the shift brings it back to 0..340, so the tip
    // at 340 ends up at 0.
    p.applyTransform (AffineTransform::scale (-1.0f, 1.0f).translated (340.0f, 0.0f));
    return p;
}

Path routeArrow()
{
    // From the top left down and round to the right, pointing at three stacked bars.
    Path curve;
    curve.startNewSubPath (8, 4);
    curve.lineTo (8, 40);
    curve.quadraticTo (8, 62, 30, 62);
    curve.lineTo (48, 62);
    auto p = stroked (curve, 9.0f, PathStrokeType::butt);
    // The head's back edge is at 66 - 20 = 46, two units before the shaft's flat end at 48, so the
    // parts overlap and no seam shows.
    p.addPath (head (66, 62, 1, 0, 20, 13));
    // The middle bar spans 58 to 66 and is centred on the arrow's axis at y = 62; the others sit
    // 14 units above and below it.
    for (float y : { 44.0f, 58.0f, 72.0f })
        p.addRectangle (74, y, 26, 8);
    return p;
}

Path swapArrows()
{
    // The two arrows use separate rows, y = 25 and y = 70. Both shafts run four units into their
    // heads: the upper one ends at 80 while its head starts at 76.
    Path p = line (4, 25, 80, 25, 9);
    p.addPath (head (100, 25, 1, 0, 24, 16));
    p.addPath (line (20, 70, 96, 70, 9));
    p.addPath (head (0, 70, -1, 0, 24, 16));
    return p;
}

Path questionMark()
{
    Path arc;
    // Arc angles run clockwise from 12 o'clock, so the hook goes from -81 to 135 degrees, over the
    // top and down the right side. The curve that follows continues from the arc's end and bends
    // back to the stem at x = 30.
    arc.addCentredArc (30, 28, 20, 20, 0.0f, -0.45f * pi, 0.75f * pi, true);
    arc.quadraticTo (30, 48, 30, 60);
    auto p = stroked (arc, 12.0f, PathStrokeType::butt);
    // The stem ends flat at y = 60 and the dot begins at 72, which leaves a 12-unit gap.
    p.addEllipse (23, 72, 14, 14);
    return p;
}

Path menuBars()
{
    Path p;
    // Bars 18 high at a pitch of 40 leave gaps of 22 and make the symbol 98 high, nearly square
    // with its width of 100.
    for (float y : { 0.0f, 40.0f, 80.0f })
        p.addRectangle (0, y, 100, 18);
    return p;
}

Path roundedMenuBars()
{
    Path p;
    // A radius of 9 is half the bar height, so the ends become full semicircles.
    for (float y : { 0.0f, 40.0f, 80.0f })
        p.addRoundedRectangle (0, y, 100, 18, 9);
    return p;
}

Path undoArrow()
{
    // A thick arrow that rises, arches over to the left and comes down into its head.
    Path curve;
    curve.startNewSubPath (88, 92);
    curve.lineTo (88, 50);
    curve.cubicTo (88, 10, 30, 10, 30, 46);
    auto p = stroked (curve, 16.0f, PathStrokeType::butt);
    p.addPath (head (30, 82, 0, 1, 34, 24));
    return p;
}

Path redoArrow()
{
    auto p = undoArrow();
    // No shift follows the mirroring, so the arrow is left at negative x. Fitting by bounds makes
    // up for that; a caller that draws the path directly has to move it first.
    p.applyTransform (AffineTransform::scale (-1.0f, 1.0f));
    return p;
}

Path leftTriangle() { return polygon ({ { 1000, 0 }, { 0, 600 }, { 1000, 1200 } }); }
Path rightTriangle() { return polygon ({ { 0, 0 }, { 1000, 600 }, { 0, 1200 } }); }

namespace
{
Path metronome()
{
    Path p = polygon ({ { 30, 0 }, { 70, 0 }, { 95, 100 }, { 5, 100 } });
    Path cut = polygon ({ { 38, 12 }, { 62, 12 }, { 76, 70 }, { 24, 70 } });
    p.addPath (cut);
    // Even-odd filling counts overlaps: the body alone is 1 and filled, body plus window is 2 and
    // open. The setting belongs to the whole path, so it also governs the arm added next, which is
    // solid inside the window (3) and outside the body (1), but cut out where it crosses the
    // body's rim (2).
    p.setUsingNonZeroWinding (false);
    p.addPath (line (50, 82, 82, 20, 8));
    return p;
}

Path chasingArrows()
{
    Path p;
    // The two arcs start half a turn apart and each covers 126 degrees, 27 to 153 and 207 to 333,
    // leaving 54 degrees between them for the heads.
    for (float start : { 0.15f * pi, 1.15f * pi })
    {
        Path arc;
        arc.addCentredArc (50, 50, 38, 38, 0.0f, start, start + 0.7f * pi, true);
        p.addPath (stroked (arc, 10.0f, PathStrokeType::butt));
        const float end = start + 0.7f * pi;
        // The tip lies 21.6 degrees beyond the arc's end on the same circle of radius 38. With
        // angles measured from 12 o'clock and y growing downwards, a point is (sin, -cos) and the
        // clockwise tangent is (cos, sin), which gives the head its direction.
        const Point<float> tip (50 + 38 * std::sin (end + 0.12f * pi), 50 - 38 * std::cos (end + 0.12f * pi));
        p.addPath (head (tip.x, tip.y, std::cos (end), std::sin (end), 20, 14));
    }
    return p;
}

Path squaredX()
{
    // The cross takes the lower left and the small raised 2 the upper right, drawn half as thick
    // to suit its size.
    Path p = line (6, 30, 56, 96, 12);
    p.addPath (line (56, 30, 6, 96, 12));
    Path two;
    two.startNewSubPath (68, 14);
    two.quadraticTo (80, 0, 90, 10);
    two.quadraticTo (96, 20, 70, 40);
    two.lineTo (96, 40);
    p.addPath (stroked (two, 6, PathStrokeType::butt));
    return p;
}

Path fuelPump()
{
    Path p;
    p.addRoundedRectangle (10, 10, 50, 85, 6);
    p.addRectangle (4, 90, 62, 10);
    Path window;
    window.addRectangle (20, 20, 30, 22);
    p.addPath (window);
    // The window, 20..50 by 20..42, lies wholly inside the pump body, so even-odd filling turns it
    // into an opening through which the button background shows.
    p.setUsingNonZeroWinding (false);
    Path hose;
    hose.startNewSubPath (60, 50);
    hose.lineTo (78, 50);
    hose.lineTo (84, 80);
    hose.quadraticTo (90, 92, 94, 78);
    hose.lineTo (94, 30);
    hose.lineTo (80, 16);
    p.addPath (stroked (hose, 7));
    return p;
}

Path plugAndSocket (bool joined)
{
    // The gap moves plug and socket outwards by the same amount. Joined, the pins end at 58,
    // exactly where the socket begins; apart, they end at 42 and the socket starts at 74.
    const float gap = joined ? 0.0f : 16.0f;
    Path p;
    // Plug at the left with two pins, socket at the right, cables outwards.
    p.addRoundedRectangle (22 - gap, 32, 26, 36, 4);
    p.addRectangle (48 - gap, 38, 10, 6);
    p.addRectangle (48 - gap, 56, 10, 6);
    // The cable's outer end stays at the icon's edge while the plug moves, so it shortens from 22
    // units to 6 when the halves part. The cable at the right is anchored at 100 in the same way.
    p.addPath (line (0, 50, 22 - gap, 50, 8));
    Path socket;
    socket.addRoundedRectangle (58 + gap, 30, 24, 40, 4);
    p.addPath (socket);
    p.addPath (line (82 + gap, 50, 100, 50, 8));
    return p;
}

Path lineGraph()
{
    Path poly;
    poly.startNewSubPath (8, 88);
    poly.lineTo (36, 40);
    poly.lineTo (64, 64);
    poly.lineTo (92, 12);
    Path p = stroked (poly, 6);
    // These points repeat the corners of the line above and have to be changed together with them,
    // or the dots leave the graph.
    for (auto pt : { Point<float> (8, 88), { 36, 40 }, { 64, 64 }, { 92, 12 } })
        p.addEllipse (pt.x - 8, pt.y - 8, 16, 16);
    return p;
}

Path plugOnCable()
{
    Path cable;
    cable.startNewSubPath (10, 95);
    // The cable ends at (60, 40), inside the plug body added below, which hides the joint.
    cable.cubicTo (10, 50, 70, 80, 60, 40);
    Path p = stroked (cable, 8);
    p.addRoundedRectangle (44, 14, 32, 28, 5);
    p.addRectangle (50, 0, 6, 14);
    p.addRectangle (64, 0, 6, 14);
    return p;
}

Path openBox()
{
    Path frame;
    frame.startNewSubPath (45, 10);
    frame.lineTo (10, 10);
    frame.lineTo (10, 90);
    frame.lineTo (90, 90);
    frame.lineTo (90, 55);
    // The frame is left open at the top right to let the arrow out. Its square ends extend half
    // the stroke width past the end points.
    Path p = stroked (frame, 9, PathStrokeType::square);
    p.addPath (line (42, 58, 80, 20, 9));
    p.addPath (head (98, 2, 1, -1, 34, 20));
    return p;
}

Path cross()
{
    // The strokes cross, and the path's default non-zero rule keeps that crossing solid; even-odd
    // filling would open a hole in the centre.
    Path p = line (10, 10, 90, 90, 12);
    p.addPath (line (90, 10, 10, 90, 12));
    return p;
}

Path returnArrow()
{
    Path bend;
    bend.startNewSubPath (85, 5);
    bend.lineTo (85, 60);
    bend.lineTo (30, 60);
    Path p = stroked (bend, 11, PathStrokeType::butt);
    // The head's back edge at x = 32 overlaps the shaft, which ends flat at 30.
    p.addPath (head (0, 60, -1, 0, 32, 22));
    return p;
}

Path bin (bool crossed)
{
    Path p;
    p.addRoundedRectangle (8, 14, 84, 10, 3);
    p.addRectangle (36, 4, 28, 10);
    Path body = polygon ({ { 16, 30 }, { 84, 30 }, { 76, 98 }, { 24, 98 } });
    p.addPath (body);
    Path marks;
    if (crossed)
    {
        marks.addPath (line (34, 46, 66, 84, 8));
        marks.addPath (line (66, 46, 34, 84, 8));
    }
    else
    {
        // Three upright slots, each 6 wide and centred on its x. They stay within the tapering
        // body, which is what lets them appear as openings.
        for (float x : { 36.0f, 50.0f, 64.0f })
            marks.addRectangle (x - 3, 40, 6, 48);
    }
    p.addPath (marks);
    // Even-odd filling cuts the marks out of the body. The lid ends at y = 24 and the body starts
    // at 30, so they don't overlap and both stay solid.
    p.setUsingNonZeroWinding (false);
    return p;
}

Path dieFive()
{
    Path p;
    p.addRoundedRectangle (0, 0, 100, 100, 16);
    Path dots;
    // The pips become holes under even-odd filling, so a single colour is enough for the whole
    // die. They must stay clear of one another, because an overlap would count three times and be
    // filled again.
    for (auto c : { Point<float> (27, 27), { 73, 27 }, { 50, 50 }, { 27, 73 }, { 73, 73 } })
        dots.addEllipse (c.x - 10, c.y - 10, 20, 20);
    p.addPath (dots);
    p.setUsingNonZeroWinding (false);
    return p;
}

Path plus()
{
    Path p;
    p.addRectangle (42, 6, 16, 88);
    p.addRectangle (6, 42, 88, 16);
    return p;
}

Path shuffle (bool own)
{
    // Two crossing arrows pointing right; the "Cross" variant bends a little more.
    const float bend = own ? 30.0f : 40.0f;
    Path a, b;
    a.startNewSubPath (0, 20);
    // The control points share the height of the end next to them, so the curve leaves and arrives
    // horizontally and lines up with its head. The flat end at x = 82 reaches two units into the
    // head, whose back edge is at 80.
    a.cubicTo (bend, 20, 100 - bend, 80, 82, 80);
    b.startNewSubPath (0, 80);
    b.cubicTo (bend, 80, 100 - bend, 20, 82, 20);
    Path p = stroked (a, 9, PathStrokeType::butt);
    p.addPath (stroked (b, 9, PathStrokeType::butt));
    p.addPath (head (100, 80, 1, 0, 20, 14));
    p.addPath (head (100, 20, 1, 0, 20, 14));
    return p;
}

Path halfDrop()
{
    Path outline;
    outline.startNewSubPath (50, 4);
    outline.cubicTo (70, 36, 88, 52, 88, 68);
    outline.cubicTo (88, 90, 70, 98, 50, 98);
    outline.cubicTo (30, 98, 12, 90, 12, 68);
    outline.cubicTo (12, 52, 30, 36, 50, 4);
    outline.closeSubPath();
    Path p = stroked (outline, 6);
    // The filled part starts at y = 64 and closes along the same control points as the outline's
    // lower curves, so the two have to be edited together.
    Path lower;
    lower.startNewSubPath (12, 64);
    lower.lineTo (88, 64);
    lower.cubicTo (88, 90, 70, 98, 50, 98);
    lower.cubicTo (30, 98, 12, 90, 12, 64);
    lower.closeSubPath();
    p.addPath (lower);
    return p;
}

Path batAndBall()
{
    Path p;
    p.addEllipse (6, 6, 60, 60);
    // The handle's inner corners, (50, 56) and (58, 48), lie inside the round blade, so the two
    // merge without a gap.
    p.addPath (polygon ({ { 50, 56 }, { 58, 48 }, { 92, 82 }, { 84, 90 } }));
    p.addEllipse (74, 8, 20, 20);
    return p;
}

Path duck()
{
    Path p;
    p.addEllipse (8, 44, 80, 48);            // body
    p.addEllipse (50, 8, 36, 36);            // head
    p.addPath (polygon ({ { 84, 20 }, { 100, 28 }, { 84, 34 } }));   // beak
    p.addPath (polygon ({ { 8, 60 }, { 0, 40 }, { 24, 52 } }));      // tail
    Path eye;
    eye.addEllipse (68, 18, 7, 7);
    p.addPath (eye);
    // The eye lies wholly inside the head circle, and even-odd filling makes it an opening.
    p.setUsingNonZeroWinding (false);
    return p;
}

Path plusSlashMinus()
{
    Path p;
    p.addRectangle (18, 8, 10, 34);
    p.addRectangle (6, 20, 34, 10);
    p.addPath (line (80, 6, 20, 94, 7));
    p.addRectangle (60, 70, 34, 10);
    return p;
}

Path thinChevronLeft()
{
    Path v;
    v.startNewSubPath (70, 10);
    v.lineTo (30, 50);
    v.lineTo (70, 90);
    return stroked (v, 6);
}

Path diameter()
{
    Path circle;
    circle.addEllipse (14, 14, 72, 72);
    Path p = stroked (circle, 8);
    // The bar is upright here; icon() tilts the whole symbol by 45 degrees, which leaves the
    // circle looking the same and gives the bar its slant.
    p.addRectangle (46, 0, 8, 100);
    return p;
}
} // namespace

// Maps a caption to its symbol in the symbol's own coordinates, leaving size and position to the
// caller. Keys are case-sensitive, with a few listed in two spellings. The toggle state changes
// the "sc" plug alone, and an unknown key, "----" included, returns an empty path that callers
// must expect.
Path icon (const String& key, bool on)
{
    if (key == "Sync" || key == "sync") return metronome();
    if (key == "Phi") return chasingArrows();
    if (key == "Exp") return squaredX();
    if (key == "Sat") return fuelPump();
    if (key == "sc") return plugAndSocket (on);
    if (key == "lin") return lineGraph();
    if (key == "Ext") return plugOnCable();
    if (key == "Open") return openBox();
    if (key == "Close") return cross();
    if (key == "Connect" || key == "cnct") return returnArrow();
    if (key == "Trash") return bin (false);
    if (key == "Trash2") return bin (true);
    if (key == "Dice") return dieFive();
    if (key == "Add") return plus();
    if (key == "xfb") return shuffle (false);
    if (key == "inv") return halfDrop();
    if (key == "pingpong" || key == "PP") return batAndBall();
    if (key == "Duck") return duck();
    if (key == "Bi") return plusSlashMinus();
    if (key == "Rev") return thinChevronLeft();
    if (key == "Cross")
    {
        // A clockwise quarter turn makes the right-pointing arrows point down. The turn is about
        // the origin, so the result lies at negative x and depends on being fitted by its bounds.
        auto p = shuffle (true);
        p.applyTransform (AffineTransform::rotation (pi / 2.0f));
        return p;
    }
    if (key == "Diam")
    {
        auto p = diameter();
        p.applyTransform (AffineTransform::rotation (pi / 4.0f));
        return p;
    }
    return {};
}
} // namespace zvsymbols

//==============================================================================
ZvCLAF_DirButton::ZvCLAF_DirButton()
{
    // Backward: the route arrow turned a quarter (x' = -y, y' = x); forward: its mirror image.
    routeArrows[1] = zvsymbols::routeArrow();
    routeArrows[1].applyTransform (AffineTransform::rotation (pi / 2.0f));
    // The copy has to come after the turn and before the mirroring, so that the two arrows differ
    // in their left-right direction alone. Index 0 serves ">>" and index 1 "<<".
    routeArrows[0] = routeArrows[1];
    const auto b = routeArrows[1].getBounds();
    // The shift doesn't return the mirrored arrow to the other one's place, which has no effect on
    // screen because both are fitted by their bounds.
    routeArrows[0].applyTransform (AffineTransform::scale (-1.0f, 1.0f).translated (b.getRight() - b.getX(), 0.0f));
}

void ZvCLAF_DirButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool, bool)
{
    if (b.getWidth() - 1 <= 0 || b.getHeight() - 1 <= 0)
        return;
    // A pressed button already looks switched on before its toggle state changes. A disabled one
    // falls back to the off colour even if toggled.
    const bool on = b.getToggleState() || b.getState() == Button::buttonDown;
    g.setColour (b.findColour (isEnabledAll (b) && on ? TextButton::buttonOnColourId : TextButton::buttonColourId));
    g.fillPath (connectedFrame (b, (float) prop (b, "cnr", 2.0)));
}

void ZvCLAF_DirButton::drawButtonText (Graphics& g, TextButton& b, bool, bool)
{
    if (! isEnabledAll (b))
        return;
    const bool on = b.getToggleState() || b.getState() == Button::buttonDown;
    const auto colour = b.findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId);
    g.setColour (colour);

    const int h = b.getHeight(), w = b.getWidth();
    // The margin comes from the height for both axes and is cut to whole pixels: 30 high gives 2.4
    // and so 2, while anything below 13 gives 0.
    const int inset = (int) (0.08 * h);
    const float W = (float) jmax (0, w - 2 * inset), H = (float) jmax (0, h - 2 * inset), P = (float) inset;
    const Rectangle<float> content (P, P, W, H);
    const auto caption = b.getButtonText();

    static const StringArray symbolCaptions { ">", "<", ">>", "<<", "><1", "><2", "?", "??", "Menu" };
    // Setting "svgflag" to 1 suppresses the text for other captions too. Without a matching branch
    // below, the shape stays empty and the button shows its background alone.
    const bool symbol = propText (b, "svgflag", "0").getIntValue() == 1 || symbolCaptions.contains (caption);
    if (! symbol)
    {
        drawStyledText (g, caption, propText (b, "fontface", "Medium"), content, (float) prop (b, "fnth", 12.0), colour,
                        Justification::centred, 0.96f);
        return;
    }

    Path shape;
    // Margin on each side as a share of the area; larger values give smaller symbols.
    float r = 0.22f;
    auto area = content;
    if (caption == ">") shape = zvsymbols::rightChevron();
    else if (caption == "<") shape = zvsymbols::leftChevron();
    else if (caption == ">>") { shape = routeArrows[0]; r = 0.1f; }
    else if (caption == "<<") { shape = routeArrows[1]; r = 0.1f; }
    else if (caption == "><1" || caption == "><2")
    {
        shape = zvsymbols::swapArrows();
        r = 0.05f;
        // The right 30 percent of the content holds the digit and the arrows keep the rest: a
        // width of 40 gives 12 for the digit and 28 for the arrows. The digit's box starts 10
        // pixels lower, and its height is held at zero or above on low buttons.
        const float d = 0.3f * W;
        drawStyledText (g, caption.getLastCharacters (1), "Medium", { P + W - d, P + 10.0f, d, jmax (0.0f, H - 10.0f) },
                        14.0f, colour, Justification::centred, 0.96f);
        area = { P, P, W - d, H - jmin (H, 2.0f) };
    }
    else if (caption == "?" || caption == "??") shape = zvsymbols::questionMark();
    else if (caption == "Menu") shape = zvsymbols::menuBars();

    // With r = 0.22 an area 50 wide loses 11 on each side and leaves 28 for the symbol.
    const Rectangle<float> fit (area.getX() + r * area.getWidth(), area.getY() + r * area.getHeight(),
                                area.getWidth() * (1.0f - 2.0f * r), area.getHeight() * (1.0f - 2.0f * r));
    g.setColour (colour);
    if (caption == "??")
    {
        // Two marks share the area with one pixel between them: a width of 28 gives halves of
        // 13.5, the second starting at 14.5. Below a width of 1 the halves turn negative, and
        // fillFitted then draws nothing.
        const float half = fit.getWidth() / 2.0f - 0.5f;
        fillFitted (g, shape, { fit.getX(), fit.getY(), half, fit.getHeight() });
        fillFitted (g, shape, { fit.getX() + fit.getWidth() / 2.0f + 0.5f, fit.getY(), half, fit.getHeight() });
        return;
    }
    fillFitted (g, shape, fit);
}

//==============================================================================
void ZvCLAF_ArrowButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool)
{
    g.fillAll (b.findColour (TextButton::buttonColourId));
    const float w = (float) b.getWidth(), h = (float) b.getHeight();
    // The margin is one pixel up to a height of 100 and one percent of the height above that.
    const float m = jmax (1.0f, 0.01f * h);
    const Rectangle<float> r1 (m, m, jmax (0.0f, w - 2 * m), jmax (0.0f, h - 2 * m));
    const float m2 = 0.01f * r1.getHeight();
    const auto box = r1.reduced (m2).toNearestInt().toFloat();

    // The on colour follows the mouse press alone; this look ignores the toggle state.
    const auto colour = b.findColour (b.getState() == Button::buttonDown ? TextButton::textColourOnId
                                                                          : TextButton::textColourOffId);
    auto shape = b.getButtonText() == "<" ? zvsymbols::leftTriangle() : zvsymbols::rightTriangle();
    g.setColour (colour);
    const bool enabled = isEnabledAll (b);
    if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
    {
        // The shape is brought to pixel size before it is drawn, so the outline of a disabled
        // arrow is half a pixel wide. Stroking in the 1000-unit space and scaling afterwards would
        // make it vanish.
        shape.applyTransform (shape.getTransformToScaleToFit (box, true, Justification::centred));
        if (enabled)
            g.fillPath (shape);
        else
            g.strokePath (shape, PathStrokeType (0.5f, PathStrokeType::mitered, PathStrokeType::butt));
    }
    if (highlighted && enabled)
    {
        g.setColour (b.findColour (TextButton::textColourOffId).withAlpha ((uint8) 128));
        g.drawRect (0.0f, 0.0f, w, h, 1.0f);
    }
}

//==============================================================================
void ZvCLAF_IconButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool, bool)
{
    const bool active = isEnabledAll (b) && b.getButtonText() != "----";
    const bool on = b.getToggleState() && isEnabledAll (b);
    const float d = (float) prop (b, "rdf", 0.0), radius = (float) prop (b, "cnr", 1.0);
    const auto flags = propText (b, "cnrflg", "0000");
    // A corner is rounded when its character is a digit above 0. A missing character or a
    // non-digit leaves it square, so "1010" rounds the two left corners and "1" just the top-left
    // one.
    auto corner = [&flags] (int i) { return i < flags.length() && String::charToString (flags[i]).getIntValue() > 0; };

    Path frame;
    frame.addRoundedRectangle (d, d, jmax (0.0f, (float) b.getWidth() - 2 * d), jmax (0.0f, (float) b.getHeight() - 2 * d),
                               radius, radius, corner (0), corner (1), corner (2), corner (3));
    g.setColour (b.findColour (active && on ? TextButton::buttonOnColourId : TextButton::buttonColourId));
    g.fillPath (frame);
    if (active && on)
    {
        g.setColour (b.findColour (TextButton::buttonColourId));
        g.strokePath (frame, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }
}

void ZvCLAF_IconButton::drawButtonText (Graphics& g, TextButton& b, bool, bool)
{
    if (! isEnabledAll (b))
        return;
    // Pressing lights the symbol at once, while the background waits for the toggle state.
    const bool lit = b.getToggleState() || b.getState() == Button::buttonDown;
    g.setColour (b.findColour (lit ? TextButton::textColourOnId : TextButton::textColourOffId));

    const auto key = b.getButtonText();
    // The toggle state is passed rather than lit, so the "sc" plug joins when the button is
    // switched on and not merely while it is held down.
    auto shape = zvsymbols::icon (key, b.getToggleState());
    if (shape.isEmpty())
        return;

    const float w = (float) b.getWidth(), h = (float) b.getHeight();
    // Leaves 12 percent free above and below: a height of 25 gives a box from 3 to 22.
    Rectangle<float> box (0.0f, 0.12f * h, w, jmax (0.0f, 0.76f * h));
    float inset = 0.0f;
    // Some symbols fill their bounds more than others and get an extra margin to look equal in
    // size. It is applied on all four sides, whether it was taken from the height or the width.
    if (key == "lin") inset = 0.12f * box.getHeight();
    else if (key == "Open" || key == "Dice") inset = 0.1f * box.getHeight();
    else if (key == "Trash2" || key == "Duck" || key == "Diam") inset = 0.02f * box.getWidth();
    else if (key == "Bi") inset = 0.03f * box.getWidth();
    box = { box.getX() + inset, box.getY() + inset, jmax (0.0f, box.getWidth() - 2 * inset),
            jmax (0.0f, box.getHeight() - 2 * inset) };
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;

    auto placed = shape.getTransformToScaleToFit (box, true, Justification::centred);
    const float scale = (float) prop (b, "scale", 1.0);
    // Shrinking comes after the fit and about the box centre, so the symbol stays centred. Values
    // of 1 or more leave the fitted size as it is.
    if (scale < 1.0f)
        placed = placed.scaled (scale, scale, box.getCentreX(), box.getCentreY());
    g.fillPath (shape, placed);
}

//==============================================================================
void ZvCLAF_PresetButton::drawButtonBackground (Graphics& g, Button& b, const Colour&, bool highlighted, bool)
{
    if (b.getWidth() - 1 <= 0 || b.getHeight() - 1 <= 0)
        return;
    const auto frame = connectedFrame (b, 4.0f);
    const bool toggled = b.getToggleState(), enabled = isEnabledAll (b);
    const auto on = b.findColour (TextButton::buttonOnColourId), off = b.findColour (TextButton::buttonColourId);

    // A switched-on button keeps a darker form of its on colour while disabled, so its state can
    // still be read.
    g.setColour (toggled ? (enabled ? on : on.darker (0.38f)) : off);
    g.fillPath (frame);
    if (highlighted && enabled)
    {
        // The hover fill is painted over the first one, then outlined in the on colour, whatever
        // the toggle state.
        g.setColour (toggled ? on.darker (0.2f) : off.darker (0.55f));
        g.fillPath (frame);
        g.setColour (on);
        g.strokePath (frame, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
    }
    else
    {
        g.setColour (Colour (0xff101010));
        g.strokePath (frame, PathStrokeType (0.5f, PathStrokeType::mitered, PathStrokeType::butt));
    }
}

GlyphArrangement ZvCLAF_PresetButton::captionGlyphs (const TextButton& b)
{
    // A long name is cut with an ellipsis rather than squeezed past reading.
    return styledTextGlyphs (b.getButtonText(), "Regular", b.getLocalBounds().toFloat(), (float) prop (b, "fnth", 12.0),
                             Justification::centred, captionMinimumScale);
}

void ZvCLAF_PresetButton::drawButtonText (Graphics& g, TextButton& b, bool, bool)
{
    const bool toggled = b.getToggleState();
    auto colour = b.findColour (b.getState() == Button::buttonDown || toggled ? TextButton::textColourOnId
                                                                               : TextButton::textColourOffId);
    if (! isEnabledAll (b))
        colour = colour.darker (0.8f);
    // This comes last and so overrides both the pressed colour and the darkening of a disabled
    // button. The hex parser skips the "x" of the prefix; the value needs its alpha digits, since
    // "616263" alone would be fully transparent.
    if (toggled)
        colour = Colour ((uint32) propText (b, "svgoncolor", "0xff616263").getHexValue32());

    const auto caption = b.getButtonText();
    const int w = b.getWidth(), h = b.getHeight();
    Path shape;
    // Margin above and below the symbol in whole pixels: at a height of 24 the chevrons get 6 and
    // keep 12, while the undo and redo arrows get 4 and keep 16.
    int v = 0;
    if (caption == ">") { shape = zvsymbols::rightChevron(); v = (int) (0.25f * (float) h); }
    else if (caption == "<") { shape = zvsymbols::leftChevron(); v = (int) (0.25f * (float) h); }
    else if (caption == "Undo") { shape = zvsymbols::undoArrow(); v = (int) (0.17f * (float) h); }
    else if (caption == "Redo") { shape = zvsymbols::redoArrow(); v = (int) (0.17f * (float) h); }
    else if (caption == "Menu") { shape = zvsymbols::roundedMenuBars(); v = (int) (0.25f * (float) h); }
    else if (caption == "Bottom") return;
    else
    {
        g.setColour (colour);
        // Drawing goes through captionGlyphs, so code that inspects those glyphs sees the same
        // narrowing and ellipsis as the screen.
        captionGlyphs (b).draw (g);
        return;
    }
    g.setColour (colour);
    fillFitted (g, shape, Rectangle<int> (0, v, w, jmax (0, h - 2 * v)).toFloat());
}
