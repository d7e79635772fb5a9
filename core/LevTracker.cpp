// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LevTracker.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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

namespace
{
// The largest magnitude in x: one maximum of magnitudes, four at a time, where the smallest
// and the largest sample took two. A NaN may show or not; the level stays finite either way.
float peakOf (const float* x, int n) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 most = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
        most = _mm_max_ps (most, _mm_and_ps (_mm_loadu_ps (x + i), magnitude));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, most);
    peak = juce::jmax (juce::jmax (lanes[0], lanes[1]), juce::jmax (lanes[2], lanes[3]));
#endif
    for (; i < n; ++i)
        peak = juce::jmax (peak, std::abs (x[i]));
    return peak;
}
} // namespace

void LevTracker::process (const float* const* channels, int numChannels, int numSamples)
{
    for (int c = 0; c < juce::jmin (2, numChannels); ++c)
    {
        const float peak = peakOf (channels[c], numSamples);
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
