// Tolerant comparison of two floating-point values: equal when they differ by at most the
// smallest normal value (near zero) or by one epsilon of the larger magnitude. Works for
// negative values alike; infinities equal only themselves, NaN equals nothing.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

template <typename T>
constexpr bool nearlyEqual (T a, T b) noexcept
{
    static_assert (std::is_floating_point_v<T>, "nearlyEqual compares floating-point values");

    if (a == b)
        return true; // also equal infinities

    if (! std::isfinite (a) || ! std::isfinite (b))
        return false;

    const T diff = std::abs (a - b);
    const T larger = std::abs (a) > std::abs (b) ? std::abs (a) : std::abs (b);
    return diff <= std::numeric_limits<T>::min() || diff <= std::numeric_limits<T>::epsilon() * larger;
}
