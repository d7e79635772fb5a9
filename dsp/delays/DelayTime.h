// Delay-time arithmetic of the delays: the free-time taper, the fine factor, the
// left/right ratio and the longest time a tempo allows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/FastExp.h"
#include "dsp/tables/TempoSync.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace delaytime
{
constexpr float shortestFreeSeconds = 0.03f;
// A dotted whole note, times 1.5, at the slowest tempo the engine publishes: the delay
// lines are sized for it once, so no tempo change ever re-sizes them.
constexpr float longestSeconds = 540.0f / temposync::minTempo;

// The longest delay at this tempo: max (540 / tempo, 1.5) s, within longestSeconds.
inline float maxSecondsAt (float bpm) noexcept
{
    return std::min (longestSeconds, std::max (540.0f / temposync::flooredTempo (bpm), 1.5f));
}

// Free time: 0.03 x (1 / 0.03)^value seconds (0.0301 at 0, 1 at 1) plus the modulation
// sum x 0.5 s, at least 0.03 s and at most maxSeconds.
inline float freeSeconds (float value, float modSum, float maxSeconds) noexcept
{
    constexpr float lnLow = -3.5065579f; // ln 0.03
    const float g = lnLow + (std::isfinite (value) ? value : 0.0f) * (0.0f - lnLow);
    const float t = rationalExp (g) + 0.5f * (std::isfinite (modSum) ? modSum : 0.0f);
    return t < shortestFreeSeconds ? shortestFreeSeconds : std::min (t, maxSeconds);
}

// The fine factor 2/3 .. 4/3 from f = clamp (curved modulation + knob, 0.00001, 0.999999).
inline float factor (float f) noexcept { return f * 0.666667044f + 0.666665971f; }

// Right time as a factor of the left: exactly 1 at the centre without modulation,
// otherwise 0.67 .. 1.3333.
inline float ratio (float value, float modSum) noexcept
{
    if (value == 0.5f && modSum == 0.0f)
        return 1.0f;
    const float v = value + modSum;
    return (std::isfinite (v) ? std::clamp (v, 0.00000001f, 1.0f) : 0.5f) * 0.663333356f + 0.67f;
}

// The rational saturator of the feedback path: close to tanh, just above 1 for large inputs.
inline float saturate (float z) noexcept
{
    const float x = std::clamp (z, -16.0f, 16.0f);
    const float x2 = x * x;
    return x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)))
         / (135135.0f + x2 * (62370.0f + x2 * (3150.0f + 28.0f * x2)));
}

#if defined(__SSE2__)
// The same in each lane, with the very same operations (a NaN stays a NaN, as in the clamp).
inline __m128 saturate (__m128 z) noexcept
{
    // max and min give their second operand for a NaN.
    const __m128 x = _mm_min_ps (_mm_set1_ps (16.0f), _mm_max_ps (_mm_set1_ps (-16.0f), z));
    const __m128 x2 = _mm_mul_ps (x, x);
    auto c = [] (float v) noexcept { return _mm_set1_ps (v); };
    const __m128 num = _mm_mul_ps (
        x, _mm_add_ps (c (135135.0f), _mm_mul_ps (x2, _mm_add_ps (c (17325.0f), _mm_mul_ps (x2, _mm_add_ps (c (378.0f), x2))))));
    const __m128 den = _mm_add_ps (
        c (135135.0f), _mm_mul_ps (x2, _mm_add_ps (c (62370.0f), _mm_mul_ps (x2, _mm_add_ps (c (3150.0f), _mm_mul_ps (c (28.0f), x2))))));
    return _mm_div_ps (num, den);
}
#endif
} // namespace delaytime
