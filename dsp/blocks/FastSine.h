// Polynomial sine of a phase in cycles, for per-sample oscillators where std::sin
// would dominate the cost. Branch-free, so loops over it vectorise.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// sin (2 pi p) for any finite p, within about 1e-6 of the true value. The phase is
// folded onto a quarter cycle, where an odd Taylor polynomial to t^11 suffices.
inline float fastSin2Pi (float p) noexcept
{
    const float x = p - std::floor (p + 0.5f);           // -0.5 .. 0.5
    const float a = std::abs (x);
    const float q = a < 0.25f ? a : 0.5f - a;             // 0 .. 0.25, same sine
    const float t = q * 6.2831853f;                       // 0 .. pi / 2
    const float t2 = t * t;
    const float s = t * (1.0f + t2 * (-1.6666667e-1f + t2 * (8.3333333e-3f
                  + t2 * (-1.9841270e-4f + t2 * (2.7557319e-6f + t2 * -2.5052108e-8f)))));
    return std::copysign (s, x);
}

// cos (2 pi p), a quarter cycle ahead of the sine.
inline float fastCos2Pi (float p) noexcept { return fastSin2Pi (p + 0.25f); }
