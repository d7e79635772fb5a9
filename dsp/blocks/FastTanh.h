// tanh for per-sample saturation in feedback loops, where the library call would be
// most of a loop's cost.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// [9/8] Pade approximant of tanh, held inside -1..1: within 7e-6 of tanh everywhere
// (1e-9 below |x| = 3). The input is held to +-9 first, where tanh is 1 to float
// precision, so the polynomial cannot overflow.
inline float fastTanh (float x) noexcept
{
    x = std::clamp (x, -9.0f, 9.0f);
    const float x2 = x * x;
    const float n = x * (34459425.0f + x2 * (4729725.0f + x2 * (135135.0f + x2 * (990.0f + x2))));
    const float d = 34459425.0f + x2 * (16216200.0f + x2 * (945945.0f + x2 * (13860.0f + 45.0f * x2)));
    return std::clamp (n / d, -1.0f, 1.0f);
}

#if defined(__SSE2__)
// fastTanh in four lanes: lane by lane the same operations in the same order, so the
// same values (a NaN stays a NaN, as through the scalar clamps).
inline __m128 fastTanh4 (__m128 x) noexcept
{
    const auto c = [] (float v) { return _mm_set1_ps (v); };
    // min (hi, x) and max (lo, x) pass x on where the scalar clamp does, a NaN included.
    x = _mm_max_ps (c (-9.0f), _mm_min_ps (c (9.0f), x));
    const __m128 x2 = _mm_mul_ps (x, x);
    const __m128 n = _mm_mul_ps (
        x, _mm_add_ps (c (34459425.0f),
                       _mm_mul_ps (x2, _mm_add_ps (c (4729725.0f),
                                                   _mm_mul_ps (x2, _mm_add_ps (c (135135.0f),
                                                                               _mm_mul_ps (x2, _mm_add_ps (c (990.0f), x2))))))));
    const __m128 d = _mm_add_ps (
        c (34459425.0f),
        _mm_mul_ps (x2, _mm_add_ps (c (16216200.0f),
                                    _mm_mul_ps (x2, _mm_add_ps (c (945945.0f),
                                                                _mm_mul_ps (x2, _mm_add_ps (c (13860.0f),
                                                                                            _mm_mul_ps (c (45.0f), x2))))))));
    return _mm_max_ps (c (-1.0f), _mm_min_ps (c (1.0f), _mm_div_ps (n, d)));
}
#endif
