// Choices made with masks instead of branches, for sample loops that must vectorise: the
// compiler keeps float work that may trap inside a branch rather than run it on every lane,
// and a loop with a branch left in it stays scalar. Both sides are always computed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace branchfree
{
inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

inline float floatOf (std::int32_t b) noexcept
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// yes ? a : b, bit for bit.
inline float pick (bool yes, float a, float b) noexcept
{
    const std::int32_t m = -(std::int32_t) yes;
    return floatOf ((bitsOf (a) & m) | (bitsOf (b) & ~m));
}

// Whether any of the n samples is infinite or no number (all exponent bits set): a scan
// with no branch in its loop, so it runs four samples at a time. Callers repair the rare
// block it finds sample by sample.
inline bool anyNonFinite (const float* x, size_t n) noexcept
{
    constexpr std::int32_t exponent = 0x7f800000;
    std::int32_t found = 0;
    for (size_t i = 0; i < n; ++i)
        found |= -(std::int32_t) ((bitsOf (x[i]) & exponent) == exponent);
    return found != 0;
}

// Sets every infinite or no-number sample of x to 0; whether there was one. The scan above
// finds the rare block that holds one before it is repaired sample by sample.
inline bool zeroNonFinite (float* x, size_t n) noexcept
{
    if (! anyNonFinite (x, n))
        return false;
    for (size_t i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
    return true;
}

// Every sample kept within -limit..limit (limit > 0); a no-number becomes +0, and so does
// an infinity where infinitiesToZero (else it is clamped). Four samples at a time where
// SSE2 is there: min and max give the compares' bits for every number.
inline void clampSamples (float* x, size_t n, float limit, bool infinitiesToZero) noexcept
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 top = _mm_set1_ps (limit), bottom = _mm_set1_ps (-limit), zero = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (x + i);
        const __m128 kept = infinitiesToZero ? _mm_cmpeq_ps (_mm_sub_ps (v, v), zero) : _mm_cmpord_ps (v, v);
        _mm_storeu_ps (x + i, _mm_and_ps (kept, _mm_max_ps (_mm_min_ps (v, top), bottom)));
    }
#endif
    for (; i < n; ++i)
    {
        const float v = x[i];
        const float clamped = v < -limit ? -limit : (v > limit ? limit : v);
        // v - v is 0 for every finite v, no number otherwise.
        const bool kept = infinitiesToZero ? v - v == 0.0f : v == v;
        x[i] = kept ? clamped : 0.0f;
    }
}
} // namespace branchfree
