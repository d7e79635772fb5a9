// Polynomial sine of a phase in cycles, for per-sample oscillators where std::sin
// would dominate the cost. Branch-free, so loops over it vectorise.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BranchFree.h"

#include <cmath>
#include <cstdint>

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
