// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/XyCore.h"

#include <algorithm>

using namespace zvsrc;

// Turns two pad positions plus modulation into a pair of smoothed control signals. process sets
// each ramp's target, then render writes the halved ramp into that axis's buffer. prepare must run
// first, as it sizes the buffers.
void XyCore::prepare (double sampleRate, int maxBlock)
{
    rampSamples = levelRampSamples (sampleRate);
    // 0 is the centre in -1..1, where the default position 0.5 lands; starting anywhere
    // else would glide a centred pad through a false value after every prepare.
    for (auto* r : { &xRamp, &yRamp })
    {
        r->reset (rampSamples);
        r->setCurrentAndTargetValue (0.0f);
    }
    xs.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    ys.assign (xs.size(), 0.0f);
    reset();
}

void XyCore::reset() noexcept
{
    // Targets survive, so output resumes at the last requested position without a glide.
    xRamp.setCurrentAndTargetValue (xRamp.getTargetValue());
    yRamp.setCurrentAndTargetValue (yRamp.getTargetValue());
    std::fill (xs.begin(), xs.end(), 0.0f);
    std::fill (ys.begin(), ys.end(), 0.0f);
}

void XyCore::render (float* o, int n, LinearRamp& ramp) noexcept
{
    if (ramp.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            o[i] = ramp.getNextValue();
        juce::FloatVectorOperations::multiply (o, 0.5f, n);
    }
    else
    {
        fillWith (o, n, ramp.getCurrentValue() * 0.5f);
    }
}

XyCore::Published XyCore::process (const XyParams& params, const XyModSums& sums, int n) noexcept
{
    // Longer blocks are cut to the prepared size; before prepare the size is 0, so nothing is
    // written.
    n = juce::jlimit (0, (int) xs.size(), n);
    if (n == 0)
        return {};

    // The ramps are left untouched here, so switching on again continues from where they stopped.
    if (! params.on)
    {
        std::fill (xs.begin(), xs.begin() + n, 0.0f);
        std::fill (ys.begin(), ys.begin() + n, 0.0f);
        return {};
    }

    // Position 0.75 without modulation gives target 0.5, which render halves to 0.25.
    xRamp.setTargetValue (2.0f * clampKnob (params.x.value + sums.x) - 1.0f);
    yRamp.setTargetValue (2.0f * clampKnob (params.y.value + sums.y) - 1.0f);
    render (xs.data(), n, xRamp);
    render (ys.data(), n, yRamp);

    // A 16-sample block publishes index 15, its last.
    const int k = juce::jmin (n - 1, 35);
    return { xs[(size_t) k], ys[(size_t) k] };
}
