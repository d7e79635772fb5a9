// Choices made with masks instead of branches, for sample loops that must vectorise: the
// compiler keeps float work that may trap inside a branch rather than run it on every lane,
// and a loop with a branch left in it stays scalar. Both sides are always computed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
} // namespace branchfree
