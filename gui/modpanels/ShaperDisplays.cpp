// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ShaperDisplays.h"

#include "dsp/utility/NearlyEqual.h"
#include "model/MasterData.h"
#include "modulation/sources/ShaperShape.h"

#include <cmath>

namespace shaperdraw
{
// Small curvatures are softened while 0, 0.5 and 1 stay put: 0.25 becomes 0.15625. The result
// rises with the input only within -1 to 1; beyond that it turns back, and 1.5 gives 0.
float shapedCurve (float c) noexcept
{
    // The callers take 0 as a straight line, so a broken value still draws.
    if (! std::isfinite (c))
        return 0.0f;
    const float a = std::abs (c);
    const float k = 3.0f * a * a - 2.0f * a * a * a;
    return c < 0.0f ? -k : k;
}

// The path must already have a current point at the segment's start, and maxSamples must be at
// least 4 for the limits below to hold.
void appendSegment (juce::Path& p, float x0, float y0, float x1, float y1, float curve, float samplesPerPixel,
                    int maxSamples, float yMin, float yMax)
{
    const float k = shapedCurve (curve);
    const float width = x1 - x0;
    if (k != 0.0f && width >= 0.5f)
    {
        // At 2 samples per pixel a segment 64 px wide gets 128 samples, while one 1 px wide is
        // raised from 2 to 4.
        const int n = juce::jlimit (4, maxSamples, (int) (width * samplesPerPixel));
        const float step = width / (float) n;
        for (int j = 0; j < n; ++j)
        {
            // Rounding in the step could carry a sample past the segment's end, so x is held at
            // x1.
            const float xs = juce::jmin (x1, x0 + (float) j * step);
            const float y = juce::jlimit (yMin, yMax, shaperCurveValue (xs, x0, y0, x1, y1, k));
            p.lineTo (juce::jmax (x0, xs), y);
        }
    }
    // The samples stop one step short. This line lands exactly on the end point, where the next
    // segment starts.
    p.lineTo (x1, y1);
}
} // namespace shaperdraw

//==============================================================================
ShapeDispPanel::ShapeDispPanel (MasterData& data, int id, juce::ValueTree tree, juce::UndoManager& undo)
    : masterData (data), unitId (id), unitTree (tree), undoManager (undo)
{
    frame.setFill (juce::Colour (0xff505050));
    curve.setFill (moddisplay::lighten (theme->shaperColour, 0.8333333f));
    for (auto* d : { &frame, &curve })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    setInterceptsMouseClicks (false, false);
}

juce::ValueTree ShapeDispPanel::getShapeTree() const { return unitTree.getChildWithName (shaper::shapeTreeType); }

void ShapeDispPanel::resetToDefaultShape()
{
    // A repair of what was read, outside the history: showing a shape is no edit.
    auto shape = getShapeTree();
    if (shape.isValid())
        resetShaperShape (shape, nullptr);
}

// The order matters: repair the tree, read it, draw, then give the engine the same points with y
// unflipped. An invalid tree has no properties, so the reset is called but does nothing, and two
// built-in points stand in.
void ShapeDispPanel::rebuild()
{
    auto shape = getShapeTree();
    if (shape.getNumProperties() < 2)
        resetToDefaultShape();

    std::vector<ShaperPoint> read;
    if (shape.isValid())
        readShaperPoints (shape, read, nullptr);
    else
        read = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f } };

    points.clear();
    // Levels grow upwards in the shape but y grows downwards on screen, so level 1 is stored as 0.
    for (const auto& p : read)
        points.push_back ({ p.x, 1.0f - p.y, p.curve });
    buildCurvePath();

    storeShaperPoints (masterData, read, unitId);
    // A tree reports a property only when its value changes. Flipping between 0 and 1 therefore
    // notifies the listeners on every rebuild.
    if (shape.isValid())
        shape.setProperty ("Z", 1 - (int) shape.getProperty ("Z", 0), nullptr);
}

// The area and the thickness must be set first, as both drawing calls use them. The line is 2 % of
// the height, kept within 1 to 10 px: 200 px gives 4, and 40 px gives 1 instead of 0.8.
void ShapeDispPanel::resized()
{
    const float w = (float) juce::jmax (0, getWidth() - 8), h = (float) juce::jmax (0, getHeight() - 8);
    area = { 4.0f, 4.0f, w, h };
    thickness = juce::jlimit (1.0f, 10.0f, h * 0.02f);
    drawFrame();
    buildCurvePath();
}

// The polarity is read when this runs, so a later change shows only after another call.
void ShapeDispPanel::drawFrame()
{
    juce::Path p;
    if (masterData.sourcePolarity.read (unitId) > 0)
    {
        const float y = area.getCentreY() - 0.25f;
        p.addLineSegment ({ area.getX(), y, area.getRight(), y }, 0.5f);
    }
    p.addRectangle (area);
    juce::Path outline;
    juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, p);
    frame.setPath (outline);
}

void ShapeDispPanel::buildCurvePath()
{
    const float w = area.getWidth(), h = area.getHeight();
    // With too little room or fewer than two points the old curve is cleared, so that no stale
    // picture remains.
    if (w <= 10.0f || points.size() < 2)
    {
        curve.setPath ({});
        return;
    }
    // Spreads 256 samples over the full width whatever the size: 512 px gives half a sample per
    // pixel.
    const float density = 256.0f / w;
    auto X = [w] (const ShaperPoint& p) { return w * p.x; };
    auto Y = [h] (const ShaperPoint& p) { return h * p.y; };

    juce::Path p;
    p.startNewSubPath (X (points[0]), Y (points[0]));
    for (size_t i = 0; i + 1 < points.size(); ++i)
        shaperdraw::appendSegment (p, X (points[i]), Y (points[i]), X (points[i + 1]), Y (points[i + 1]),
                                   points[i].curve, density, 512, 0.0f, h);
    const auto& last = points.back();
    // The shape repeats, so the last point runs on to the right edge at the first point's level.
    // The built-in points thus make a triangle: up to 1 at the middle and back to 0.
    shaperdraw::appendSegment (p, X (last), Y (last), w, Y (points[0]), last.curve, density, 1024, 0.0f, h);

    // The curve is built from the origin so that levels can be limited to 0 to h, and is moved
    // into the area only afterwards.
    p.applyTransform (juce::AffineTransform::translation (area.getX(), area.getY()));
    juce::Path stroked;
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (stroked, p);
    curve.setPath (stroked.createPathWithRoundedCorners (2.0f));
}

// Only the curve goes when the unit is disabled; the frame stays.
void ShapeDispPanel::enablementChanged() { curve.setVisible (isEnabled()); }

//==============================================================================
ShaperPosPanel::ShaperPosPanel (int id, MasterData& data)
    : ModDisplayBase (data, id), frames (*this, [this] { updatePath(); })
{
    bar.setFill (juce::Colour (0xffa0a0a0));
    bar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bar);
    startTimer (1, 1000);
}

// Both callbacks use this object, so they are stopped before its members go.
ShaperPosPanel::~ShaperPosPanel()
{
    stopTimers();
    frames.stop();
}

void ShaperPosPanel::resized()
{
    barArea = { 1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2) };
}

void ShaperPosPanel::updatePath()
{
    ++updates;
    const float v = juce::jlimit (0.0f, 1.0f, readValue (50));
    // Runs on every display frame, so an unmoved position ends here without building a path.
    if (nearlyEqual (v, lastPosition))
        return;
    lastPosition = v;
    juce::Path p;
    p.setUsingNonZeroWinding (true);
    p.addRectangle (barArea.getX(), barArea.getY(), juce::jmax (0.0f, barArea.getWidth() * v), barArea.getHeight());
    bar.setPath (p);
}

// Starts or stops the frame callback to match the current state. Visibility, parent and enablement
// changes all come here, as does the timer.
void ShaperPosPanel::updateAnimationState()
{
    active = computeActive();
    if (active)
        frames.start();
    else
        frames.stop();
}

// The check once a second catches changes that come with no component callback. The bar is shown
// or hidden only here, so it can follow a change by up to a second.
void ShaperPosPanel::timerCallback (int id)
{
    if (id != 1)
        return;
    updateAnimationState();
    bar.setVisible (active);
}
