// A 128-point lookup curve that is safe to read with any input: the parameter
// curves, wave tables and S-curves are all of this kind.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>

// Wraps juce::dsp::LookupTableTransform so that readers cannot reach its unchecked
// paths: the input is clamped to the built range (as processSample does), and a NaN,
// which the clamp would let through to an out-of-range index, reads as 0 first.
template <typename FloatType>
class CurveTable
{
public:
    static constexpr size_t numPoints = 128;

    CurveTable() = default;

    // Samples f at min + i (max - min) / (points - 1), i = 0..points-1, plus a guard entry
    // equal to the last. Most curves use 128 points; the LFO waves of some effects use 256.
    void initialise (const std::function<FloatType (FloatType)>& f, FloatType minInput, FloatType maxInput,
                     size_t points = numPoints)
    {
        table.initialise (f, minInput, maxInput, juce::jmax ((size_t) 2, points));
    }

    FloatType processSample (FloatType x) const noexcept
    {
        return table.processSample (std::isnan (x) ? FloatType (0) : x);
    }

    FloatType operator() (FloatType x) const noexcept { return processSample (x); }

    // Input and output may be the same array.
    void process (const FloatType* input, FloatType* output, size_t numSamples) const noexcept
    {
        for (size_t i = 0; i < numSamples; ++i)
            output[i] = processSample (input[i]);
    }

private:
    juce::dsp::LookupTableTransform<FloatType> table;

    JUCE_DECLARE_NON_COPYABLE (CurveTable)
};
