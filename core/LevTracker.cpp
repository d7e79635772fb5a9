// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LevTracker.h"

#include <cmath>

LevTracker::LevTracker()
    : releaseCoefficient (1.0f - std::exp (-1.0f / 24.0f))
{
    level[0].store (floorDb);
    level[1].store (floorDb);
}

void LevTracker::process (const juce::AudioBuffer<float>& buffer)
{
    process (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void LevTracker::process (const float* const* channels, int numChannels, int numSamples)
{
    for (int c = 0; c < juce::jmin (2, numChannels); ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[c], numSamples);
        const float peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        // A NaN peak compares false and reads as the floor; an infinite one as the ceiling,
        // so the meters never hold a non-finite level.
        float fresh = floorDb;
        if (peak > 0.0f)
            fresh = std::isfinite (peak) ? juce::jmax (floorDb, 20.0f * std::log10 (peak)) : ceilingDb;

        const float old = level[c].load (std::memory_order_relaxed);
        if (juce::approximatelyEqual (fresh, old))
            continue;
        level[c].store (fresh > old ? fresh : old + (fresh - old) * releaseCoefficient, std::memory_order_relaxed);
    }
}
