// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxFilterDispPanel.h"

#include "gui/fxpanels/FxHandleShape.h"
#include "model/MasterData.h"

#include <cmath>
#include <complex>

// Plots a filter's frequency response and offers a handle for setting its frequency and width.
// Published coefficients arrive through updateResponsePath, which rebuilds the curve and places
// the handle from published values. Mouse input goes the other way: it stores a position, and an
// asynchronous update writes it to the two sliders. Dragging therefore never moves the handle
// directly; it follows once the new values are published and read.
FxFilterDispPanel::FxFilterDispPanel (MasterData& m, int id, juce::Slider& frequency, juce::Slider& width)
    : FxDisplayBase (m, id), delayFilter (id / 1000 == 12), frequencyKnob (frequency), widthKnob (width)
{
    centreLine.setFill (juce::Colour (0xff555555));
    curve.setFill (juce::Colour (0xffc0c0c0));
    handle.setFill (juce::Colour (0xfffaca55));
    for (auto* d : { &centreLine, &curve, &handle })
    {
        d->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*d);
    }
    points.reserve (numPoints);
}

FxFilterDispPanel::~FxFilterDispPanel()
{
    // A queued update would write to sliders this object only refers to.
    cancelPendingUpdate();
}

double FxFilterDispPanel::frequencyAt (double t)
{
    t = juce::jlimit (0.0, 1.0, t);
    // Interpolates the logarithm, so equal steps in t are equal musical intervals: 0 gives 20 Hz,
    // 0.5 about 663 Hz and 1 gives 22000 Hz.
    return std::exp (std::log (20.0) + (std::log (22000.0) - std::log (20.0)) * t);
}

void FxFilterDispPanel::requestPublication()
{
    // Only a key the engine has made: without one it publishes on its first block anyway.
    model.fxValues.resetIfPresent (unitId * 100 + republishKey, 0.0f);
}

void FxFilterDispPanel::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (! delayFilter)
    {
        juce::Path line;
        if (w > 0.0f && h > 0.0f)
            line.addRectangle (0.0f, h / 2.0f - 0.5f, w, 1.0f);
        centreLine.setPath (line);
    }
    plot = { 0.0f, 0.0f, w, h };
    lineWidth = juce::jlimit (1.0f, 2.0f, 0.025f * h);
    handleSize = 0.12f * h;
    handleBox.setSize (handleSize, handleSize);
}

void FxFilterDispPanel::updateResponsePath()
{
    // The flag is taken before the record is read. Cleared afterwards, it could wipe out a
    // publication that arrived in between.
    if (! takeReadyFlag())
        return;
    float six[6] {};
    int count = 0;
    // A write caught in progress keeps the last record: the engine raises the flag again
    // once it has finished.
    if (model.filterDisplay.read (unitId, six, count) && count == 6)
        std::copy (std::begin (six), std::end (six), coefficients.begin());
    rebuildCurve();
    updateHandle();
}

void FxFilterDispPanel::rebuildCurve()
{
    points.clear();
    const auto& c = coefficients;
    // c[0] to c[2] are the numerator and c[3] to c[5] the denominator. With c[3] zero or a value
    // not finite, the curve is left empty.
    const bool usable = c[3] != 0.0f && std::all_of (c.begin(), c.end(), [] (float v) { return std::isfinite (v); });
    const float w = (float) juce::jmax (getWidth() - 2, 0), h = (float) juce::jmax (getHeight() - 2, 0);
    const double e = delayFilter ? 0.75 : 0.58332;

    juce::Path line;
    if (usable)
    {
        for (int i = 0; i < numPoints; ++i)
        {
            const double t = (double) i / (double) (numPoints - 1);
            // Evaluated at the rate the coefficients were designed for, so the curve's
            // corner sits under the handle.
            const double omega = juce::MathConstants<double>::twoPi * frequencyAt (t) / designRate;
            // z1 is one sample of delay at this frequency and z2 two, so num over den is the
            // biquad's response.
            const std::complex<double> z1 = std::polar (1.0, -omega), z2 = z1 * z1;
            const auto num = (double) c[0] + (double) c[1] * z1 + (double) c[2] * z2;
            const auto den = (double) c[3] + (double) c[4] * z1 + (double) c[5] * z2;
            double m = std::abs (den) > 0.0 ? std::abs (num) / std::abs (den) : 0.0;
            if (! std::isfinite (m))
                m = 23.9;
            m = std::min (m, 23.9);
            // 0.063096 is the gain at -24 dB. Testing it first keeps a zero gain away from the
            // logarithm.
            const double level = m < 0.063096 ? -24.0 : std::max (20.0 * std::log10 (m), -24.0);
            // 0 dB gives u = 1, which lands at half the height with e = 0.58332 and at 0.3 of it
            // with 0.75. The cap of 1.69 is reached at about 18.4 dB, and -24 dB gives 0.1, which
            // falls below the visible area.
            const double u = std::min ((level + 24.0) * 1.8 / 48.0 + 0.1, 1.69);
            const juce::Point<float> p ((float) t * w, (float) ((1.0 - u * e) * 1.2 * h));
            points.push_back (p);
            if (i == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
        }
    }
    juce::Path stroke;
    if (! line.isEmpty())
        juce::PathStrokeType (lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (stroke, line, {}, 1.0f);
    curve.setPath (stroke);
    ++curveBuilds;
}

void FxFilterDispPanel::updateHandle()
{
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;
    const float x = juce::jlimit (0.0f, 1.0f, readValue (frequencyKey));
    const float y = juce::jlimit (0.0f, 1.0f, readValue (widthKey));
    // In a 200 by 100 plot the handle is 12 wide, so x = 0.25 and y = 0.75 centre it on (50, 25)
    // with its corner at (44, 19).
    handleBox = { x * plot.getWidth() - handleSize / 2.0f, (1.0f - y) * plot.getHeight() - handleSize / 2.0f,
                  handleSize, handleSize };
    // Kept in by half the ring's width, so at the edges the whole ring stays in sight.
    handle.setPath (fxhandle::discOrRing (handleBox.constrainedWithin (plot.reduced (lineWidth / 2.0f)), lineWidth,
                                          hovered || mouseHeld));
}

void FxFilterDispPanel::mouseMove (const juce::MouseEvent& e)
{
    const bool over = handleBox.contains (e.position);
    // Redraws only when the pointer crosses the handle's edge, not on every move.
    if (over != hovered)
    {
        hovered = over;
        updateHandle();
    }
}

void FxFilterDispPanel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    updateHandle();
}

void FxFilterDispPanel::setMouse (const juce::MouseEvent& e)
{
    mouse = e.getPosition().toFloat();
    // Several moves before the message loop gets round to it collapse into one update with the
    // latest position.
    triggerAsyncUpdate();
}

void FxFilterDispPanel::mouseDown (const juce::MouseEvent& e)
{
    // The press need not hit the handle: anywhere in the display sets both sliders to that point.
    mouseHeld = true;
    setMouse (e);
}

void FxFilterDispPanel::mouseDrag (const juce::MouseEvent& e) { setMouse (e); }

void FxFilterDispPanel::mouseUp (const juce::MouseEvent&)
{
    mouseHeld = false;
    updateHandle();
}

void FxFilterDispPanel::handleAsyncUpdate()
{
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;
    const double fx = juce::jlimit (0.0, 1.0, (double) (mouse.x / plot.getWidth()));
    // Screen y grows downwards, so it is flipped: the top edge gives 1. A drag outside the plot is
    // held at the nearest edge.
    const double fy = 1.0 - juce::jlimit (0.0, 1.0, (double) (mouse.y / plot.getHeight()));
    frequencyKnob.setValue (fx, juce::sendNotificationAsync);
    widthKnob.setValue (fy, juce::sendNotificationAsync);
}

void FxFilterDispPanel::enablementChanged()
{
    const bool on = isEnabled();
    curve.setVisible (on);
    handle.setVisible (on);
    // This override replaces the base's, so it must update the ticker itself. The centre line
    // stays visible while disabled.
    updateRunning();
}
