// tanh for per-sample saturation in feedback loops, where the library call would be
// most of a loop's cost.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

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
