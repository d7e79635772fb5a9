// Cheap exponential curves for parameter mapping.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// [4/4] Pade approximant of e^g in single precision. Accurate to about 0.1 %
// for |g| <= 3, which covers every curve built on it; not meant for large |g|.
inline float rationalExp (float g) noexcept
{
    return ((((g + 20.0f) * g + 180.0f) * g + 840.0f) * g + 1680.0f)
         / ((((g - 20.0f) * g + 180.0f) * g - 840.0f) * g + 1680.0f);
}

// (20^x - 1) / 19 over 0..1: an exponential taper that spends most of its travel
// on small values. Built on rationalExp, so the end point is 0.99896, not 1.
inline float fastExpCurve20 (float x) noexcept
{
    constexpr float ln20 = 2.9957323f;
    return (rationalExp (x * ln20) - 1.0f) / 19.0f;
}
