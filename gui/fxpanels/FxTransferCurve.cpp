// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxTransferCurve.h"

namespace fxcurve
{
// Samples a shape function into a polyline, scales the polyline to its box and returns it as a
// stroke outline ready to fill; the axes come as two thin rectangles to fill in the same way. Both
// functions keep no state and work from their arguments alone. The order in strokedCurve matters:
// stroking comes after fitting, because the uneven x and y scales would otherwise distort the
// line's thickness.
juce::Path strokedCurve (const std::function<float (float)>& f, int points, float range, float x0, float xScale,
                         juce::Rectangle<float> target, bool throughEnd)
{
    juce::Path curve;
    if (target.getWidth() <= 0.0f || target.getHeight() <= 0.0f || points < 2)
        return curve;
    for (int i = 0; i < points; ++i)
    {
        // With 5 points and range 1 this gives -1, -0.6, -0.2, 0.2, 0.6, or -1, -0.5, 0, 0.5, 1
        // with throughEnd.
        const float u = ((float) i / (float) (throughEnd ? points - 1 : points) - 0.5f) * 2.0f * range;
        const juce::Point<float> p { x0 + xScale * u, -f (u) };
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    const auto bounds = curve.getBounds();
    if (bounds.getWidth() <= 0.0f)
        return {};
    // A flat shape (zero height) stays a line across the middle of the box.
    const float sy = bounds.getHeight() > 0.0f ? target.getHeight() / bounds.getHeight() : 0.0f;
    const float y0 = bounds.getHeight() > 0.0f ? target.getY() : target.getCentreY();
    // The bounds move to the origin first, so that scaling cannot shift the curve.
    curve.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                              .scaled (target.getWidth() / bounds.getWidth(), sy)
                              .translated (target.getX(), y0));
    juce::Path outline;
    juce::PathStrokeType (juce::jlimit (1.0f, 3.0f, 0.03f * target.getHeight()), juce::PathStrokeType::mitered,
                          juce::PathStrokeType::butt)
        .createStrokedPath (outline, curve, {}, 1.0f);
    return outline;
}

juce::Path centreAxes (juce::Rectangle<float> b)
{
    juce::Path axes;
    axes.addRectangle (b.getX(), b.getY() + 0.5f * b.getHeight() - 0.5f, b.getWidth(), 1.0f);
    axes.addRectangle (b.getX() + 0.5f * b.getWidth() - 0.25f, b.getY(), 0.5f, b.getHeight());
    return axes;
}
} // namespace fxcurve
