// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ShapeEditPanel.h"

#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/ShaperDisplays.h"
#include "model/MasterData.h"
#include "modulation/sources/ShaperShape.h"

#include <cmath>

namespace
{
// The largest position the editor stores: a point at the right edge (x = 1) would be
// dropped by every reader, so it stays a hair inside the cycle.
constexpr float maxPointX = 0.9999f;

// The side is even, 2 * d, so getCentre() on these bounds returns the same pixel. placePoint and
// readValueFromMarker rely on that when they turn a value into a position and back.
juce::Rectangle<int> markerAt (juce::Point<int> centre, int d) { return { centre.x - d, centre.y - d, 2 * d, 2 * d }; }
} // namespace

// Cells need to be sorted from left to right, as the first match wins. With cells 9..22 and
// 22..35, a value of 15 equals the first middle (9 + 6) and gives 9, while 16 goes on to the
// second cell and gives 22.
int snapToCells (int value, const SnapCells& cells)
{
    if (cells.empty())
        return value;
    for (const auto& c : cells)
        if (c.getStart() + c.getLength() / 2 >= value)
            return c.getStart();
    return cells.back().getEnd();
}

//==============================================================================
void MyConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                 const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    if (bounds.isEmpty())
        return;
    const int top = allowed.getY(), bottom = allowed.getBottom();
    int cx = bounds.getCentreX();
    // jlimit needs its lower bound not to exceed its upper one, hence the jmax on the bottom.
    int cy = juce::jlimit (top, juce::jmax (top, bottom), bounds.getCentreY());
    if (handle || firstPoint)
    {
        // Handles and the first point move only vertically: the first point has to stay at x = 0,
        // and a handle belongs to the middle of its segment.
        cx = previous.getCentreX();
    }
    else
    {
        const int left = allowed.getX();
        const int right = juce::jmax (left, allowed.getRight() - bounds.getWidth());
        // Snapped, then held again, so a point never passes a neighbour that lies off the grid.
        cx = juce::jlimit (left, right, snapToCells (juce::jlimit (left, right, cx), xGrid));
    }
    // Handles skip the vertical grid, so the bend can be set to the pixel.
    if (! handle)
        cy = juce::jlimit (top, juce::jmax (top, bottom), snapToCells (cy, yGrid));
    bounds.setCentre (cx, cy);
}

//==============================================================================
ShaperPathPoint::ShaperPathPoint (ShapeEditPanel& o, int i, juce::Point<float> v, bool isHandle, float c)
    : owner (o), index (i), handle (isHandle), firstPoint (! isHandle && i == 0), value (v), curve (c)
{
    fill = handle ? owner.theme->shaperColour : juce::Colour (0xffc0c0c0);
    constrainer.handle = handle;
    constrainer.firstPoint = firstPoint;
    setMouseCursor (juce::MouseCursor::NoCursor);
}

// Two arrowheads, one pointing up and one down, drawn around the centre (12, 12). The absolute
// size doesn't matter because paint scales the path into the marker's box.
juce::Path ShaperPathPoint::handleIcon()
{
    juce::Path p;
    p.setUsingNonZeroWinding (true);
    p.startNewSubPath (12.0f, 5.83f);
    p.lineTo (15.17f, 9.0f);
    p.lineTo (16.58f, 7.59f);
    p.lineTo (12.0f, 3.0f);
    p.lineTo (7.41f, 7.59f);
    p.lineTo (8.83f, 9.0f);
    p.closeSubPath();
    p.startNewSubPath (12.0f, 18.17f);
    p.lineTo (8.83f, 15.0f);
    p.lineTo (7.42f, 16.41f);
    p.lineTo (12.0f, 21.0f);
    p.lineTo (16.59f, 16.41f);
    p.lineTo (15.17f, 15.0f);
    p.closeSubPath();
    return p;
}

void ShaperPathPoint::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ShaperPathPoint::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    // While this marker is dragged it is painted as active whether hovered or not, so nothing
    // changes on screen here; mouseUp repaints it once the drag has ended.
    if (! owner.isDragging (*this))
        repaint();
}

void ShaperPathPoint::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (! handle && owner.getAddDeleteMode() == 1)
            owner.deletePoint (index); // deletes this marker: nothing after it
        // A right press ends here in both modes, so it never starts a marker drag.
        return;
    }
    owner.startMarkerDrag (*this, e);
}

void ShaperPathPoint::mouseDrag (const juce::MouseEvent& e) { owner.dragMarker (*this, e); }

void ShaperPathPoint::mouseUp (const juce::MouseEvent&)
{
    owner.endMarkerDrag (*this);
    repaint();
}

void ShaperPathPoint::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! handle && owner.getAddDeleteMode() == 0)
        owner.deletePoint (index); // deletes this marker: nothing after it
}

void ShaperPathPoint::resized() {}

juce::String ShaperPathPoint::getTooltip()
{
    if (handle)
        return "Bends the curve between two points.";
    if (firstPoint)
        return "Moves the first point. It cannot be deleted.";
    return "Moves the point. " + owner.getAddDeleteGesture() + " deletes it.";
}

void ShaperPathPoint::paint (juce::Graphics& g)
{
    // The inset leaves room for the outline, which is stroked half outside the ellipse and would
    // otherwise be cut off at the component's edge.
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    const bool active = hovered || owner.isDragging (*this);
    const auto outline = owner.theme->darkFill;
    if (! active)
    {
        const auto dot = handle ? r.reduced (r.getHeight() * 0.2f) : r;
        g.setColour (fill);
        g.fillEllipse (dot);
        g.setColour (outline);
        g.drawEllipse (dot, 1.0f);
        return;
    }
    if (handle)
    {
        auto icon = handleIcon();
        const auto box = r.reduced (r.getHeight() * 0.05f);
        icon.applyTransform (icon.getTransformToScaleToFit (box, true));
        g.setColour (fill);
        g.fillPath (icon);
    }
    else
    {
        g.setColour (fill);
        g.fillEllipse (r.reduced (r.getWidth() * 0.25f));
    }
    g.setColour (moddisplay::lighten (fill, 0.5882353f).withAlpha ((juce::uint8) 0xcc));
    g.drawEllipse (r, juce::jmax (1.0f, 0.1f * r.getWidth()));
}

//==============================================================================
ShapeEditPanel::ShapeEditPanel (MasterData& data, juce::UndoManager* undo) : masterData (data), undoManager (undo)
{
    fineGrid.setFill (juce::Colour (0xff2a2a2a));
    minorGrid.setFill (juce::Colour (0xff3c3c3c));
    majorGrid.setFill (juce::Colour (0xff898989));
    curve.setFill (moddisplay::lighten (theme->shaperColour, 0.9090909f));
    for (auto* p : { &fineGrid, &minorGrid, &majorGrid, &curve })
    {
        p->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*p);
    }
    // If this fires before a unit is set, commitPoints finds no valid shape and writes nothing. A
    // redraw of the curve restarts the same timer with the longer commit delay.
    startTimer (commitTimer, 40);
}

ShapeEditPanel::~ShapeEditPanel()
{
    stopTimer (commitTimer);
    dragging = nullptr;
}

juce::ValueTree ShapeEditPanel::getShapeTree() const { return unitTree.getChildWithName (shaper::shapeTreeType); }

void ShapeEditPanel::setUnit (juce::ValueTree tree, int id)
{
    unitTree = tree;
    unitId = id;
    // The child has to exist before rebuildPoints looks it up, otherwise the markers would show
    // the two-point fallback instead of the unit's own shape.
    if (unitTree.isValid())
        ensureChildTree (shaper::shapeTreeType, unitTree);
    rebuildPoints();
}

void ShapeEditPanel::clearMarkers()
{
    // A marker in the middle of a drag goes with the others; later drag events find none.
    dragging = nullptr;
    for (auto* list : { &points, &handles })
    {
        for (auto& m : *list)
            removeChildComponent (m.get());
        list->clear();
    }
}

// Replaces all markers by new ones, so references to old markers are invalid afterwards. Points
// and handles are created in pairs: handles[i] bends the segment that starts at points[i], and the
// last handle bends the one that runs back to the first point's level at x = 1.
void ShapeEditPanel::rebuildPoints()
{
    // A missing or short shape is repaired outside the history: showing it is no edit.
    auto shape = getShapeTree();
    if (shape.isValid() && shape.getNumProperties() < 2)
        resetShaperShape (shape, nullptr);

    clearMarkers();
    std::vector<ShaperPoint> read;
    if (shape.isValid())
        readShaperPoints (shape, read, nullptr);
    else
        read = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f } };

    for (size_t i = 0; i < read.size(); ++i)
    {
        const auto& p = read[i];
        const juce::Point<float> v (i == 0 ? 0.0f : juce::jmin (maxPointX, p.x), p.y);
        points.push_back (std::make_unique<ShaperPathPoint> (*this, (int) i, v, false, 0.0f));
        handles.push_back (std::make_unique<ShaperPathPoint> (*this, (int) i, v, true, p.curve));
    }
    // Points are added first, so handles lie above them where the two overlap.
    for (auto* list : { &points, &handles })
        for (auto& m : *list)
            addAndMakeVisible (*m);
    // The new markers have empty bounds until this call places them. It also builds the curve if
    // the area is large enough, which schedules a commit.
    resized();
}

void ShapeEditPanel::randomizeShape()
{
    auto shape = getShapeTree();
    if (shape.isValid())
        randomizeShaperShape (random, shape, undoManager);
    rebuildPoints();
    resized();
}

void ShapeEditPanel::resetShape()
{
    auto shape = getShapeTree();
    if (shape.isValid())
        resetShaperShape (shape, undoManager);
    rebuildPoints();
    resized();
}

// Must follow each insertion or removal: deletePoint, setAllowedArea and readValueFromMarker find
// a marker's neighbours through its index.
void ShapeEditPanel::renumber()
{
    for (size_t i = 0; i < points.size(); ++i)
    {
        points[i]->index = (int) i;
        handles[i]->index = (int) i;
    }
}

juce::Point<float> ShapeEditPanel::centreOf (const ShaperPathPoint& m) const { return m.getBounds().toFloat().getCentre(); }

// Inverse of placePoint, with y flipped because pixels grow downwards. With x0 = 9, y0 = 8 and an
// area of 832 x 192, the centre (425, 56) gives x = 416 / 832 = 0.5 and y = 1 - 48 / 192 = 0.75.
// The lower limit of 10 on the divisors prevents a division by zero before the panel has a size.
juce::Point<float> ShapeEditPanel::valueAt (juce::Point<int> c) const
{
    const float x = juce::jlimit (0.0f, maxPointX, ((float) c.x - x0) / juce::jmax (W, 10.0f));
    const float y = 1.0f - juce::jlimit (0.0f, 1.0f, ((float) c.y - y0) / juce::jmax (H, 10.0f));
    return { x, y };
}

// Positions are cut to whole pixels, but the stored value is left untouched, so repeated resizing
// adds up no rounding error.
void ShapeEditPanel::placePoint (ShaperPathPoint& p)
{
    const juce::Point<int> c ((int) x0 + (int) (W * p.value.x), (int) y0 + (int) ((1.0f - p.value.y) * H));
    p.setBounds (markerAt (c, d));
}

// Derives the whole geometry from the panel's size, then places what depends on it. At 850 x 213
// the half marker size d is (int) 8.52 = 8, the width is 850 - 2 - 16 = 832 and the height 213 -
// 16 - 5 = 192.
void ShapeEditPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    d = juce::jmax (3, (int) (0.04f * (float) juce::jmax (0, h)));
    const int ix0 = d + 1, iy0 = d;
    const int iW = juce::jmax (0, juce::jmax (0, w - 2) - 2 * d);
    const int iH = juce::jmax (0, juce::jmax (0, h - 2 * d) - 5);
    x0 = (float) ix0;
    y0 = (float) iy0;
    W = (float) iW;
    H = (float) iH;
    // Roughly 1024 / W, about 1.23 at a width of 832; the small lower limit avoids dividing by
    // zero when the width is 0.
    density = 1.0f / juce::jmax (W * 0.00097656f, 0.00001f);

    xGrid.clear();
    yGrid.clear();
    // Cells have a fixed pixel size, so 64 of 13 fill exactly 832. A narrower area ends in a
    // partial cell: a width of 100 gives seven cells of 13 and one of 9.
    for (int i = 0, used = 0; i < 64; ++i)
    {
        const int len = juce::jmin (13, iW - used);
        if (len <= 0)
            break;
        xGrid.push_back ({ ix0 + used, ix0 + used + len });
        used += len;
    }
    for (int i = 0, used = 0; i < 16; ++i)
    {
        const int len = juce::jmin (12, iH - used);
        if (len <= 0)
            break;
        yGrid.push_back ({ iy0 + used, iy0 + used + len });
        used += len;
    }

    // Points go first, since buildCurvePath takes its coordinates from their bounds.
    for (auto& p : points)
        placePoint (*p);
    // The whole area is only the starting value; setAllowedArea narrows it to the marker's
    // neighbours when a drag begins and on each drag step.
    for (auto* list : { &points, &handles })
        for (auto& m : *list)
        {
            m->constrainer.allowed = { ix0, iy0, iW, iH };
            m->constrainer.xGrid = xGrid;
            m->constrainer.yGrid = yGrid;
        }

    // Below this size the old paths and handle positions stay, and no commit is scheduled from
    // here.
    if (W > 10.0f && H > 10.0f)
    {
        drawGrid();
        layoutHandles();
        buildCurvePath();
    }
}

void ShapeEditPanel::drawGrid()
{
    juce::Path major, minor, fine;
    for (int i = 0; i <= 4; ++i)
    {
        const float f = (float) i / 4.0f;
        major.addRectangle (x0 + W * f - 0.25f, y0, 0.6f, H);
        major.addRectangle (x0, y0 + H * f - 0.25f, W, 0.6f);
    }
    for (int i = 0; i < 16; ++i)
    {
        // Every fourth sixteenth is a quarter, which already has a major line.
        if (i % 4 != 0)
        {
            const float f = (float) i / 16.0f;
            minor.addRectangle (x0, y0 + H * f - 0.25f, W, 0.5f);
            minor.addRectangle (x0 + W * f - 0.25f, y0, 0.7f, H);
        }
        // k = 0 is left out because it falls on a minor or major line. The fine lines are vertical
        // only and mark the 1/64 steps.
        for (int k = 1; k < 4; ++k)
        {
            const float f = ((float) i + (float) k / 4.0f) / 16.0f;
            fine.addRectangle (x0 + W * f - 0.25f, y0, 0.5f, H);
        }
    }
    majorGrid.setPath (major);
    minorGrid.setPath (minor);
    fineGrid.setPath (fine);
}

// Places each handle at the horizontal middle of its segment, at a height given by its curve: +1
// is level with the segment's start, 0 halfway, -1 level with its end. This holds for rising and
// falling segments, which is why the sign of c differs below. Rising from 0 to 1 with y0 = 8, H =
// 192 and c = 0.5 gives 8 + 0.75 * 192 = 152.
void ShapeEditPanel::layoutHandles()
{
    const size_t n = points.size();
    for (size_t i = 0; i < n && i < handles.size(); ++i)
    {
        const auto a = points[i]->value;
        // The last segment has no next point; it ends at x = 1 on the first point's level, so the
        // cycle joins up with its own start.
        const auto b = i + 1 < n ? points[i + 1]->value : juce::Point<float> (1.0f, points[0]->value.y);
        auto& h = *handles[i];
        const float X = x0 + W * (a.x + b.x) * 0.5f;
        const float hs = std::abs (a.y - b.y) * H;
        const float top = y0 + (1.0f - juce::jmax (a.y, b.y)) * H;
        const float c = juce::jlimit (-1.0f, 1.0f, h.curve);
        const float Y = a.y > b.y ? top + (0.5f - c * 0.5f) * hs : top + (0.5f + c * 0.5f) * hs;
        h.value = a;
        h.setBounds (markerAt ({ juce::roundToInt (X), juce::roundToInt (Y) }, d));
    }
}

// Redraws the curve from the point markers' centres and the handles' curves, so both must be up to
// date. It also arms the commit timer, even when the area is too narrow to draw, which makes it
// the common route by which edits get stored.
void ShapeEditPanel::buildCurvePath()
{
    if (points.size() >= 2 && W > 20.0f)
    {
        juce::Path p;
        const auto first = centreOf (*points[0]);
        p.startNewSubPath (first);
        const float yMin = y0, yMax = y0 + H;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const auto a = centreOf (*points[i]), b = centreOf (*points[i + 1]);
            shaperdraw::appendSegment (p, a.x, a.y, b.x, b.y, handles[i]->curve, density, 1024, yMin, yMax);
        }
        const auto last = centreOf (*points.back());
        shaperdraw::appendSegment (p, last.x, last.y, x0 + W, first.y, handles.back()->curve, density, 1024, yMin, yMax);

        // The drawable is painted with a fill, so the line is first turned into an outline of the
        // wanted thickness.
        juce::Path stroked;
        juce::PathStrokeType ((float) juce::jmax (1, d / 3), juce::PathStrokeType::curved, juce::PathStrokeType::square)
            .createStrokedPath (stroked, p);
        curve.setPath (stroked);
    }
    // The commit follows 100 ms after the last redraw, so a drag commits once it pauses.
    startTimer (commitTimer, commitDelayMs);
}

std::vector<ShaperPoint> ShapeEditPanel::currentPoints() const
{
    std::vector<ShaperPoint> list;
    list.reserve (points.size());
    for (size_t i = 0; i < points.size(); ++i)
        list.push_back ({ points[i]->value.x, points[i]->value.y, i < handles.size() ? handles[i]->curve : 0.0f });
    return list;
}

// Hands the markers' current values to the tree, with undo, and then to the engine's data. Without
// a valid shape tree neither is touched.
void ShapeEditPanel::commitPoints()
{
    auto shape = getShapeTree();
    if (! shape.isValid())
        return;
    auto list = currentPoints();
    writeShaperPoints (shape, list, undoManager);
    if (list.size() < 2)
        resetShaperShapeWithPoints (shape, list, undoManager);
    storeShaperPoints (masterData, list, unitId);
    // ValueTree reports a property only when its value changes, so flipping between 0 and 1
    // notifies listeners on every commit, even if the points are the same. It comes last, when the
    // points are already stored, and stays out of the undo history.
    shape.setProperty ("Z", 1 - (int) shape.getProperty ("Z", 0), nullptr);
}

void ShapeEditPanel::timerCallback (int id)
{
    if (id != commitTimer)
        return;
    // A JUCE timer repeats until stopped; this makes each start lead to a single commit.
    stopTimer (commitTimer);
    commitPoints();
}

void ShapeEditPanel::addPointAt (juce::Point<int> pos)
{
    // The reader keeps 200 points: a longer list would not be the one heard after a reload.
    if ((int) points.size() >= maxPoints || points.empty())
        return;
    const juce::Point<int> snapped (snapToCells (pos.x, xGrid), snapToCells (pos.y, yGrid));
    // Finds the first point right of the click; a point at the same x stays in front of the new
    // one. With centres at 9 and 425, a click at 216 snaps to 217 and gives i = 1, so the value's
    // x is 208 / 832 = 0.25.
    size_t i = 0;
    while (i < points.size() && centreOf (*points[i]).x <= (float) snapped.x)
        ++i;
    // Nothing may be inserted before the first point, which holds x = 0.
    if (i == 0)
        return;

    const auto v = valueAt (snapped);
    auto p = std::make_unique<ShaperPathPoint> (*this, (int) i, v, false, 0.0f);
    auto h = std::make_unique<ShaperPathPoint> (*this, (int) i, v, true, 0.0f);
    addAndMakeVisible (*p);
    addAndMakeVisible (*h);
    // The raw pointer stays valid after the move below, because only ownership passes to the list.
    // Marking the point as dragged lets the panel's own mouse events move it.
    dragging = p.get();
    points.insert (points.begin() + (std::ptrdiff_t) i, std::move (p));
    handles.insert (handles.begin() + (std::ptrdiff_t) i, std::move (h));
    renumber();
    resized();
}

// The first point stays and at least two points remain. The deleted point's handle goes with it,
// so the previous segment now reaches the next point and keeps its own bend. The marker is
// destroyed here, possibly the very one whose mouse callback made the call.
void ShapeEditPanel::deletePoint (int index)
{
    if (index <= 0 || index >= (int) points.size() || points.size() <= 2)
        return;
    const auto at = (size_t) index;
    // Cleared before the erase, so no later drag event reaches a destroyed marker.
    if (dragging == points[at].get() || dragging == handles[at].get())
        dragging = nullptr;
    removeChildComponent (points[at].get());
    removeChildComponent (handles[at].get());
    points.erase (points.begin() + (std::ptrdiff_t) at);
    handles.erase (handles.begin() + (std::ptrdiff_t) at);
    renumber();
    resized();
}

void ShapeEditPanel::mouseDown (const juce::MouseEvent& e)
{
    if (addDeleteMode == 1 && e.mods.isRightButtonDown())
        addPointAt (e.getPosition());
    if (dragging != nullptr && ! e.mods.isRightButtonDown())
        dragger.startDraggingComponent (dragging, e.getEventRelativeTo (dragging));
}

juce::String ShapeEditPanel::getAddDeleteGesture() const
{
    return addDeleteMode == 1 ? "Right-click" : "Double-click";
}

juce::String ShapeEditPanel::getTooltip()
{
    return getAddDeleteGesture() + " adds a point, or deletes the one clicked.";
}

void ShapeEditPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (addDeleteMode != 0)
        return;
    addPointAt (e.getPosition());
    if (dragging != nullptr)
        dragger.startDraggingComponent (dragging, e.getEventRelativeTo (dragging));
}

// A new point was created by a press on the panel, so its drag events arrive here and not at the
// marker.
void ShapeEditPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging != nullptr)
        dragMarker (*dragging, e);
}

void ShapeEditPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragging != nullptr)
        endMarkerDrag (*dragging);
}

void ShapeEditPanel::startMarkerDrag (ShaperPathPoint& marker, const juce::MouseEvent& e)
{
    setAllowedArea (marker);
    dragging = &marker;
    dragger.startDraggingComponent (&marker, e.getEventRelativeTo (&marker));
    marker.repaint();
}

// One drag step, in a fixed order: limits, move, value, then handles and curve, each using the
// result of the one before. Events for a marker that is no longer the dragged one, for instance
// after a rebuild, are ignored.
void ShapeEditPanel::dragMarker (ShaperPathPoint& marker, const juce::MouseEvent& e)
{
    if (dragging != &marker || ! e.mods.isAnyMouseButtonDown())
        return;
    setAllowedArea (marker);
    dragger.dragComponent (&marker, e, &marker.constrainer);
    readValueFromMarker (marker);
    // Moving a point changes the segments on both sides, so their handles are placed again from
    // their unchanged curves. A dragged handle already sits where it belongs.
    if (! marker.handle)
        layoutHandles();
    buildCurvePath();
}

void ShapeEditPanel::endMarkerDrag (ShaperPathPoint& marker)
{
    if (dragging != &marker)
        return;
    readValueFromMarker (marker);
    dragging = nullptr;
}

// Sets the limits that checkBounds applies to the centre. They are worked out anew on each step
// from the neighbours' current positions.
void ShapeEditPanel::setAllowedArea (ShaperPathPoint& m)
{
    const int ix0 = (int) x0, iy0 = (int) y0, iW = (int) W, iH = (int) H;
    auto& c = m.constrainer;
    c.xGrid = xGrid;
    c.yGrid = yGrid;
    const auto i = (size_t) juce::jlimit (0, (int) points.size() - 1, m.index);
    if (m.handle)
    {
        const auto a = centreOf (*points[i]);
        const auto b = i + 1 < points.size() ? centreOf (*points[i + 1])
                                             : juce::Point<float> (x0 + W, centreOf (*points[0]).y);
        // Only the vertical range counts for a handle: it can travel between the levels of its
        // segment's two ends. On a flat segment the height is 0 and the handle can't move.
        c.allowed = { (int) juce::jmin (a.x, b.x), (int) juce::jmin (a.y, b.y), (int) std::abs (b.x - a.x),
                      (int) std::abs (a.y - b.y) };
    }
    else if (m.firstPoint)
    {
        c.allowed = { ix0, iy0, iW, iH };
    }
    else
    {
        // i is at least 1 here: the first point is never deleted and nothing is inserted before
        // it. With neighbours at 9 and 425 and a marker 16 wide, the width is 416 + 16 = 432, and
        // checkBounds takes the 16 off again to get a right limit of 425.
        const int left = (int) centreOf (*points[i - 1]).x;
        const int right = i + 1 < points.size() ? (int) centreOf (*points[i + 1]).x : ix0 + iW;
        c.allowed = { left, iy0, juce::jmax (0, right - left) + m.getWidth(), iH };
    }
}

// Turns the marker's position back into data: x and y for a point, the bend for a handle.
void ShapeEditPanel::readValueFromMarker (ShaperPathPoint& m)
{
    const auto centre = m.getBounds().getCentre();
    if (! m.handle)
    {
        m.value = valueAt (centre);
        if (m.firstPoint)
            m.value.x = 0.0f;
        return;
    }
    const auto i = (size_t) juce::jlimit (0, (int) points.size() - 1, m.index);
    const float ys = centreOf (*points[i]).y;
    const float ye = i + 1 < points.size() ? centreOf (*points[i + 1]).y : centreOf (*points[0]).y;
    const float e = std::abs (ys - ye);
    // Inverse of the height formula in layoutHandles. With the start at 200, the end at 8 and the
    // handle at 152, e is 192 and the result is (192 - 48) * 2 / 192 - 1 = 0.5. A flat segment has
    // no height to measure against, so its curve becomes 0.
    m.curve = e > 0.0f ? juce::jlimit (-1.0f, 1.0f, (e - std::abs ((float) centre.y - ys)) * 2.0f / e - 1.0f) : 0.0f;
}
