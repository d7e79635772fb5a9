// Choices made with masks instead of branches, for sample loops that must vectorise: the
// compiler keeps float work that may trap inside a branch rather than run it on every lane,
// and a loop with a branch left in it stays scalar. Both sides are always computed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
} // namespace branchfree
