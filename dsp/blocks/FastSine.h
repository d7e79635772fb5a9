// Polynomial sines, for per-sample oscillators where std::sin would dominate the cost:
// of a phase in cycles (branch-free, so loops over it vectorise), and of an angle in
// radians in four lanes, as precise as the library's.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BranchFree.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace fastsine
{
// floor (h) without a libm call (the build lacks SSE4.1's round), its choices made on the
// bits. From 2^23 up a float is already whole, and the cast to int would overflow.
inline float floorOf (float h) noexcept
{
    using namespace branchfree;
    const bool small = (bitsOf (h) & 0x7fffffff) < 0x4b000000; // |h| < 2^23, false for NaN
    const float c = pick (small, h, 0.0f);
    const std::int32_t whole = (std::int32_t) c;
    // c - whole is exact; its sign bit is set where truncation went up (c < 0, not whole).
    const float floored = (float) (whole + (bitsOf (c - (float) whole) >> 31));
    return pick (small, floored, h);
}
} // namespace fastsine

// sin (2 pi p) for any finite p, within about 1e-6 of the true value. The phase is
// folded onto a quarter cycle, where an odd Taylor polynomial to t^11 suffices.
inline float fastSin2Pi (float p) noexcept
{
    const float x = p - fastsine::floorOf (p + 0.5f);    // -0.5 .. 0.5
    const float a = std::abs (x);
    const float mirrored = 0.5f - a;
    const float q = branchfree::pick (branchfree::bitsOf (a) < 0x3e800000, a, mirrored); // a < 0.25: 0 .. 0.25, same sine
    const float t = q * 6.2831853f;                       // 0 .. pi / 2
    const float t2 = t * t;
    const float s = t * (1.0f + t2 * (-1.6666667e-1f + t2 * (8.3333333e-3f
                  + t2 * (-1.9841270e-4f + t2 * (2.7557319e-6f + t2 * -2.5052108e-8f)))));
    return std::copysign (s, x);
}

// cos (2 pi p), a quarter cycle ahead of the sine.
inline float fastCos2Pi (float p) noexcept { return fastSin2Pi (p + 0.25f); }

#if defined(__SSE2__)
// fastSin2Pi in four lanes, the same bits lane by lane, for loops that do other work per
// sample and so do not vectorise the sine.
inline __m128 fastSin2Pi4 (__m128 p) noexcept
{
    const auto c = [] (float v) { return _mm_set1_ps (v); };
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    // floorOf (h). Where every h is a positive float below 2^23 (almost always: phases in
    // 0..1), truncation is the floor; otherwise the scalar steps, lane by lane.
    const __m128 h = _mm_add_ps (p, c (0.5f));
    const __m128i bits = _mm_castps_si128 (h);
    const __m128i flipped = _mm_xor_si128 (bits, _mm_set1_epi32 (INT32_MIN)); // unsigned order as signed
    __m128 floored;
    if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (flipped, _mm_set1_epi32 (0x4b000000 ^ INT32_MIN)))) == 0xf)
    {
        floored = _mm_cvtepi32_ps (_mm_cvttps_epi32 (h));
    }
    else
    {
        const __m128 small = _mm_castsi128_ps (_mm_cmplt_epi32 (_mm_and_si128 (bits, _mm_castps_si128 (magnitude)),
                                                                _mm_set1_epi32 (0x4b000000)));
        const __m128 cut = _mm_and_ps (small, h);
        const __m128i whole = _mm_cvttps_epi32 (cut);
        const __m128i up = _mm_srai_epi32 (_mm_castps_si128 (_mm_sub_ps (cut, _mm_cvtepi32_ps (whole))), 31);
        floored = _mm_or_ps (_mm_and_ps (small, _mm_cvtepi32_ps (_mm_add_epi32 (whole, up))), _mm_andnot_ps (small, h));
    }

    const __m128 x = _mm_sub_ps (p, floored);
    const __m128 a = _mm_and_ps (x, magnitude);
    // a < 0.25 exactly where a < 0.5 - a (rounded), a NaN included: the min picks as the
    // scalar code does.
    const __m128 q = _mm_min_ps (a, _mm_sub_ps (c (0.5f), a));
    const __m128 t = _mm_mul_ps (q, c (6.2831853f));
    const __m128 t2 = _mm_mul_ps (t, t);
    __m128 poly = _mm_add_ps (c (2.7557319e-6f), _mm_mul_ps (t2, c (-2.5052108e-8f)));
    poly = _mm_add_ps (c (-1.9841270e-4f), _mm_mul_ps (t2, poly));
    poly = _mm_add_ps (c (8.3333333e-3f), _mm_mul_ps (t2, poly));
    poly = _mm_add_ps (c (-1.6666667e-1f), _mm_mul_ps (t2, poly));
    poly = _mm_add_ps (c (1.0f), _mm_mul_ps (t2, poly));
    const __m128 s = _mm_mul_ps (t, poly);
    return _mm_or_ps (_mm_and_ps (s, magnitude), _mm_andnot_ps (magnitude, x));
}

struct SinCos4
{
    __m128 sin, cos;
};

// sin (x) and cos (x) of angles in radians, four lanes, each within two units in the last
// place of the true value (std::sin on floats is within one) for |x| up to 8192. Lanes
// beyond that, infinite or no number take std::sin and std::cos. The angle is brought to
// -pi/4..pi/4 by the nearest multiple of pi/2, subtracted in three parts (the first two
// with few bits, so their products are exact), then a polynomial of each.
inline SinCos4 sinCos4 (__m128 x) noexcept
{
    const auto c = [] (float v) { return _mm_set1_ps (v); };
    const __m128i quadrant = _mm_cvtps_epi32 (_mm_mul_ps (x, c (0.63661977f))); // nearest x / (pi/2)
    const __m128 q = _mm_cvtepi32_ps (quadrant);
    __m128 r = _mm_sub_ps (x, _mm_mul_ps (q, c (1.5703125f)));
    r = _mm_sub_ps (r, _mm_mul_ps (q, c (4.837512969970703125e-4f)));
    r = _mm_sub_ps (r, _mm_mul_ps (q, c (7.54978995489188216e-8f)));

    const __m128 r2 = _mm_mul_ps (r, r);
    __m128 s = _mm_add_ps (c (8.3321608736e-3f), _mm_mul_ps (r2, c (-1.9515295891e-4f)));
    s = _mm_add_ps (c (-1.6666654611e-1f), _mm_mul_ps (r2, s));
    s = _mm_add_ps (r, _mm_mul_ps (_mm_mul_ps (r, r2), s));
    __m128 k = _mm_add_ps (c (-1.388731625493765e-3f), _mm_mul_ps (r2, c (2.443315711809948e-5f)));
    k = _mm_add_ps (c (4.166664568298827e-2f), _mm_mul_ps (r2, k));
    k = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_mul_ps (r2, r2), k), _mm_mul_ps (c (0.5f), r2)), c (1.0f));

    // sin (r + q pi/2): odd quadrants swap sine and cosine; the sine is negated in
    // quadrants 2 and 3, the cosine in 1 and 2.
    const __m128 swap = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (quadrant, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
    const __m128 sinSign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (quadrant, _mm_set1_epi32 (2)), 30));
    const __m128 cosSign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (quadrant, _mm_set1_epi32 (1)),
                                                                            _mm_set1_epi32 (2)), 30));
    SinCos4 out { _mm_xor_ps (_mm_or_ps (_mm_and_ps (swap, k), _mm_andnot_ps (swap, s)), sinSign),
                  _mm_xor_ps (_mm_or_ps (_mm_and_ps (swap, s), _mm_andnot_ps (swap, k)), cosSign) };

    // Not below or at 8192: true for NaN too.
    const __m128 far = _mm_cmpnle_ps (_mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))), c (8192.0f));
    if (const int lanes = _mm_movemask_ps (far); lanes != 0)
    {
        alignas (16) float xs[4], ss[4], cs[4];
        _mm_store_ps (xs, x);
        _mm_store_ps (ss, out.sin);
        _mm_store_ps (cs, out.cos);
        for (int j = 0; j < 4; ++j)
            if ((lanes >> j) & 1)
                ss[j] = std::sin (xs[j]), cs[j] = std::cos (xs[j]);
        out = { _mm_load_ps (ss), _mm_load_ps (cs) };
    }
    return out;
}
#endif
