// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxResponseDisplay.h"

#include "model/MasterData.h"

#include <cmath>

// Turns a published magnitude response into a stroked curve. takeResponse copies the shared vector
// into response, strokedResponse runs its entries through heightOf, and a derived display hooks in
// through responseTaken. Zero, negative and non-finite magnitudes count as -100 dB; with the
// default scale a magnitude of 1 lands at 0.5.
float FxResponseDisplay::LevelScale::heightOf (double m) const noexcept
{
    const double level = m > 0.0 && std::isfinite (m) ? juce::jmax (20.0 * std::log10 (m), -100.0) : -100.0;
    return (float) (level + range) * span / (float) (2.0 * range) + pad;
}

FxResponseDisplay::FxResponseDisplay (MasterData& m, int id) : FxDisplayBase (m, id)
{
    response.reserve ((size_t) responsePoints);
}

bool FxResponseDisplay::takeResponse (bool force)
{
    const int key = unitId * 100 + readyKey;
    if (! force && ! (readValue (readyKey) > 0.0f))
        return false;
    model.fxValues.resetIfPresent (key, 0.0f);

    int count = 0;
    // A failed read keeps the previous curve, yet the hook still runs and the result is true.
    if (model.displayVectors.read (unitId, scratch.data(), count))
    {
        const int n = juce::jlimit (0, responsePoints, count);
        response.assign (scratch.begin(), scratch.begin() + n);
    }
    responseTaken();
    return true;
}

juce::Path FxResponseDisplay::strokedResponse (float width, float height, const LevelScale& scale,
                                               float thickness) const
{
    juce::Path curve;
    if (response.empty())
        return curve;
    float s = 0.0f, y = 0.0f;
    for (size_t i = 0; i < response.size(); ++i)
    {
        // Heights count from the bottom but pixels from the top, hence the flip.
        y = (1.0f - scale.heightOf (response[i])) * height;
        if (i == 0)
            curve.startNewSubPath (0.0f, y);
        else
            curve.lineTo (s * width, y);
        s += xStep;
    }
    // s is already one step too far. With 80 entries the last point is at 1.027 of the width and
    // the line ends at 1.127.
    curve.lineTo ((s - xStep) * width + 0.1f * width, y);

    juce::Path stroke;
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroke, curve, {}, 1.0f);
    return stroke;
}
