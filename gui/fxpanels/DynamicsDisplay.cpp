// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/DynamicsDisplay.h"

#include "dsp/blocks/FastExp.h"
#include "model/MasterData.h"

#include <cmath>

namespace
{
// The finite test is needed besides the limit: comparisons with NaN are false, so jlimit would
// pass it on.
float finiteUnit (float v) noexcept { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; }

// Finite levels are not capped at 1, since the compressor's scale goes above 0 dB.
double finiteLevel (double v) noexcept { return std::isfinite (v) ? v : 0.0; }
} // namespace

DynamicsDispPanel::DynamicsDispPanel (MasterData& m, int id, Shape s) : FxDisplayBase (m, id), shape (s)
{
    grid.setFill (juce::Colour (0xff505050));
    curve.setFill (juce::Colour (0xffd0d0d0));
    bar.setFill (juce::Colour (0xffa0a0a0));
    thresholdLines.setFill (juce::Colour (0xffcccccc));
    dot.setFill (juce::Colours::white);
    // The order is also the stacking order, with the grid at the back and the dot in front.
    for (auto* d : { &grid, &curve, &bar, &thresholdLines, &dot })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    setInterceptsMouseClicks (false, false);
    getTicker().setInterval (shape.frameIntervalMs);
}

// Stops the ticker while the paths and lists that frame() uses still exist.
DynamicsDispPanel::~DynamicsDispPanel() { getTicker().stop(); }

void DynamicsDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float lw = 0.015f * h;
    // A height of 200 gives a line of 3; one of 50 would give 0.75 and is raised to 1.
    lineWidth = lw < 1.0f ? 1.0f : juce::jmin (4.0f, lw);

    const float d = 0.07f * h;
    float W = juce::jmax (w - 2.0f * d, 0.0f);
    const float H = juce::jmax (h - 2.0f * d, 0.0f);
    // Taken from the width before the meter strip comes off, so the dot's size does not depend on
    // meterFraction.
    dotSize = juce::jmax (0.06f * W, 0.0f);

    // The meter strip comes off the plot's right and reaches to the display's last column.
    const float a = juce::jmin (W, shape.meterFraction * W);
    const float stripX = d + W - a;
    W -= a;
    const float stripW = juce::jmax (0.0f, (w - 1.0f) - stripX);
    const float x = juce::jmin (stripX, w - 1.0f);
    // A quarter of the strip, at least 2, is left free on each side of the meter. At 200 by 100
    // with fraction 0.14, the strip starts at 166.96 and is 32.04 wide, which leaves a meter about
    // 16 wide.
    const float m = juce::jmax (0.25f * stripW, 2.0f);
    plot = { d, d, W, H };
    meter = { x + m, d, juce::jmax (stripW - 2.0f * m, 0.0f), H };
    barArea = { meter.getX(), meter.getY() + shape.barTopFraction * meter.getHeight(), meter.getWidth(),
                juce::jmax ((1.0f - shape.barTopFraction) * meter.getHeight(), 0.0f) };

    // Only the grid is rebuilt here. The curve and the threshold lines take up the new plot at the
    // next setThreshAndRatio.
    updateGridPath();
    redrawPending = true;
}

void DynamicsDispPanel::updateGridPath()
{
    const float x0 = plot.getX(), y0 = plot.getY(), W = plot.getWidth(), H = plot.getHeight();
    juce::Path p;
    for (int k = 1; k <= 7; ++k)
    {
        const float gx = x0 + (float) k * W / 8.0f, gy = y0 + (float) k * H / 8.0f;
        p.addLineSegment ({ gx, y0, gx, y0 + H }, 0.5f);
        p.addLineSegment ({ x0, gy, x0 + W, gy }, 0.5f);
    }
    p.addRectangle (x0, y0, W, 0.5f);
    p.addRectangle (x0, y0 + H, W, 0.5f);
    p.addRectangle (x0, y0, 0.5f, H);
    p.addRectangle (x0 + W, y0, 0.5f, H);
    // The grid's path is filled, so the meter's border is first turned into an outline that can be
    // filled.
    juce::Path outline, meterBox;
    meterBox.addRectangle (meter);
    juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, meterBox);
    p.addPath (outline);
    grid.setPath (p);
}

void DynamicsDispPanel::setThreshAndRatio (float t, float r)
{
    t = finiteUnit (t);
    r = finiteUnit (r);
    // Stored before addCurve runs, because both kinds of curve read the member.
    threshold = t;
    const float x0 = plot.getX(), y0 = plot.getY(), W = plot.getWidth(), H = plot.getHeight();
    const float X = x0 + t * W - lineWidth / 2.0f, Y = y0 + (1.0f - t) * H;
    thresholdPoint = { X, Y };

    juce::Path c;
    addCurve (c, X, Y, r);
    curve.setPath (c);

    // Dashed lines through the threshold point, across the whole plot; each dashed on its
    // own (dashing one path of two lines would also dash the jump between them).
    const float e = juce::jmax (0.05f * H, 1.0f);
    // Dash and gap are equally long, and the minimum of 1 keeps them from shrinking to nothing in
    // a flat plot.
    const float dashes[] = { e, e };
    juce::Path both;
    for (const auto& line : { juce::Line<float> (X, y0, X, y0 + H), juce::Line<float> (x0, Y, x0 + W, Y) })
    {
        juce::Path one, dashed;
        one.startNewSubPath (line.getStart());
        one.lineTo (line.getEnd());
        juce::PathStrokeType (0.5f).createDashedStroke (dashed, one, dashes, 2);
        both.addPath (dashed);
    }
    thresholdLines.setPath (both);

    // The dot depends on the threshold and the slope too, so it must move even when the level
    // stays the same.
    redrawPending = true;
}

void DynamicsDispPanel::resetLevels()
{
    level = 0.0f;
    gainReduction = 0.0f;
    redrawPending = true;
}

void DynamicsDispPanel::frame()
{
    float newLevel = level;
    int count = 0;
    // A list caught mid-write (or none yet) reads as no news: the level stays.
    copiedCount = model.displayVectors.read (unitId, levelCopy.data(), count) ? count : 0;
    if (copiedCount > 0)
    {
        newLevel = levelFromList (levelCopy.data(), copiedCount, level);
        // Levels below about -86 dB become zero, which also ends the compressor's fall instead of
        // letting it trigger redraws for ever smaller steps.
        if (! std::isfinite (newLevel) || newLevel < 5.0e-5f)
            newLevel = 0.0f;
    }
    // Each frame goes half the way to the engine's value: from 0 towards 0.8 it shows 0.4, then
    // 0.6, then 0.7.
    const float newReduction = (finiteUnit (readValue (gainReductionKey)) + gainReduction) / 2.0f;
    if (newLevel != level || newReduction != gainReduction)
    {
        level = newLevel;
        gainReduction = newReduction;
        redrawPending = true;
    }
    // While the panel is disabled the request stays pending, and the first frame after enabling
    // carries it out.
    if (redrawPending && isEnabled())
    {
        redrawPending = false;
        updateLevelPaths();
    }
}

void DynamicsDispPanel::updateLevelPaths()
{
    // The floor of 0.001 avoids the logarithm of zero and equals -60 dB, so a level at or below it
    // draws no dot.
    const float dB = juce::jmax (-100.0f, 20.0f * std::log10 (juce::jmax (level, 0.001f)));
    juce::Path d;
    if (dB > -60.0f)
    {
        const auto c = dotCentre (dB);
        d.addEllipse (c.x - dotSize / 2.0f, c.y - dotSize / 2.0f, dotSize, dotSize);
    }
    dot.setPath (d);

    juce::Path b;
    // The bar grows downwards from the top of barArea: a reduction of 0.25 in a height of 80 draws
    // 20. The small limit drops the remainder that halving leaves.
    if (gainReduction > 1.0e-5f)
        b.addRectangle (barArea.getX(), barArea.getY(), barArea.getWidth(),
                        juce::jmax (gainReduction * barArea.getHeight(), 0.0f));
    bar.setPath (b);
}

//==============================================================================
GateDispPanel::GateDispPanel (MasterData& m, int id) : DynamicsDispPanel (m, id, { 0.1f, 0.0f, 60 }) {}

void GateDispPanel::enablementChanged()
{
    DynamicsDispPanel::enablementChanged();
    // Disabled, only the grid is left.
    const bool on = isEnabled();
    for (auto* d : { &thresholdLines, &dot, &bar, &curve })
        d->setVisible (on);
    // Shown again: the dot and the bar are drawn afresh shortly after, not when the level next moves.
    juce::Timer::callAfterDelay (10, [safe = juce::Component::SafePointer<GateDispPanel> (this)]
    {
        // The pointer is null if the panel was deleted during the delay.
        if (safe != nullptr)
            safe->requestRedraw();
    });
}

void GateDispPanel::addCurve (juce::Path& p, float X, float Y, float r)
{
    const float x0 = plot.getX(), y0 = plot.getY(), W = plot.getWidth(), H = plot.getHeight();
    // The unity part runs from the threshold point to the plot's top right corner.
    p.addLineSegment ({ x0 + W, y0, X, Y }, lineWidth);
    const float R = juce::jmax (1.0f + 9.0f * r, 1.0f);
    // Past 9.9 the gate closes outright: the lower segment stands vertical.
    slope = (double) R > 9.9 ? 1.0e-8f : 1.0f / R;
    // Here slope is the step to the left per step down, as shares of the plot. With r 0.5, R is
    // 5.5, so at threshold 0.5 the segment reaches the floor about 0.09 W left of X.
    p.addLineSegment ({ X, Y, X - slope * threshold * W, y0 + H }, lineWidth);
}

float GateDispPanel::levelFromList (const double* levels, int count, float) const
{
    // No smoothing here, so the last level is not used. An entry that is not finite counts as 0
    // and thus becomes the smallest, unless another is negative.
    double smallest = finiteLevel (levels[0]);
    for (int i = 1; i < count; ++i)
        smallest = juce::jmin (smallest, finiteLevel (levels[i]));
    return (float) smallest;
}

juce::Point<float> GateDispPanel::dotCentre (float dB) const
{
    const float x0 = plot.getX(), y0 = plot.getY(), W = plot.getWidth(), H = plot.getHeight();
    // -30 dB gives n = 0.5. With threshold 0.6 and slope 0.2 the dot then stands at 0.58 W, while
    // its height stays 0.5.
    const float n = (dB + 60.0f) / 60.0f, t = threshold;
    // Below the threshold the dot sits on the expansion segment at its height.
    const float x = n >= t ? x0 + n * W : (x0 + t * W) + slope * W * (n - t);
    return { x, y0 + (1.0f - n) * H };
}

//==============================================================================
CompDispPanel::CompDispPanel (MasterData& m, int id) : DynamicsDispPanel (m, id, { 0.14f, 0.12f, 0 }) {}

void CompDispPanel::addCurve (juce::Path& p, float X, float Y, float r)
{
    const float x0 = plot.getX(), y0 = plot.getY(), W = plot.getWidth(), H = plot.getHeight();
    p.addLineSegment ({ x0, y0 + H, X, Y }, lineWidth);
    // R is kept at 1 or more, so the upper segment is never steeper than unity.
    const float R = juce::jmax (1.0f + 9.0f * fastExpCurve20 (r), 1.0f);
    slope = 1.0f / R;
    const float t = threshold;
    // Ends at the output for full input: threshold 0.5 and R 4 give 0.5 + 0.5 * 0.25 = 0.625 of
    // the height.
    p.addLineSegment ({ X, Y, x0 + W - lineWidth / 2.0f, y0 + juce::jmax (1.0f - (t + (1.0f - t) * slope), 0.0f) * H },
                      lineWidth);
}

float CompDispPanel::levelFromList (const double* levels, int count, float last) const
{
    double largest = finiteLevel (levels[0]);
    for (int i = 1; i < count; ++i)
        largest = juce::jmax (largest, finiteLevel (levels[i]));
    // After a peak of 1, silent lists give 0.9, 0.81 and so on. A frame without a new list does
    // not call this, so the fall pauses.
    auto l = (float) largest;
    // Rises at once, falls smoothly.
    if (last > l)
        l = 0.1f * l + 0.9f * last;
    return l;
}

juce::Point<float> CompDispPanel::dotCentre (float dB) const
{
    const float x0 = plot.getX(), y0 = plot.getY(), W = plot.getWidth(), H = plot.getHeight();
    // The scale spans 66 dB, so 0 dB lies at 60 / 66, about 0.91 of the width.
    const float n = (dB + 60.0f) / 66.0f, t = threshold;
    // Across is the input, up is the output: n 0.9 with threshold 0.5 and slope 0.25 gives 0.6.
    const float o = n > t ? t + (n - t) * slope : n;
    return { x0 + n * W, y0 + (1.0f - o) * H };
}
