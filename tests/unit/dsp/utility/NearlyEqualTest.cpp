// The tolerant comparison: absolute near zero, relative to the larger magnitude elsewhere,
// the same for negative values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/utility/NearlyEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Compares pairs of doubles from a table through nearlyEqual, in both argument orders, then two
// float pairs and one constant expression.
TEST (NearlyEqual, AbsoluteNearZeroRelativeElsewhereAndSignIndependent)
{
    constexpr double eps = std::numeric_limits<double>::epsilon();
    constexpr double tiny = std::numeric_limits<double>::min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan ("");

    struct Case { double a, b; bool equal; };
    // Several pairs sit close on either side of the tolerance. Against 0.0, tiny passes and 2.5 *
    // tiny fails; at 1.0, one eps passes and four fail. The neighbour of -1000.0 is about 1.1e-13
    // away, 512 times eps, so it passes only if the tolerance grows with the magnitude.
    const Case cases[] = {
        { 0.0, 0.0, true },         { 0.0, -0.0, true },
        { 0.0, tiny, true },        { 0.0, 2.5 * tiny, false },
        { 1.0, 1.0 + eps, true },   { 1.0, 1.0 + 4.0 * eps, false },
        { -1.0, -1.0 - eps, true }, { -1.0, -1.0 - 4.0 * eps, false }, // relative test also below zero
        { -1000.0, std::nextafter (-1000.0, -2000.0), true }, { -1000.0, -1000.0 - 1.0e-9, false },
        { 0.25, 0.2500001, false }, { -0.25, 0.25, false },
        { inf, inf, true },         { inf, -inf, false }, { inf, 1.0e308, false },
        { nan, nan, false },        { nan, 0.0, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (nearlyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ (nearlyEqual (c.b, c.a), c.equal) << "symmetric: " << c.b << " vs " << c.a;
    }

    EXPECT_TRUE (nearlyEqual (0.1f + 0.2f, 0.3f));
    EXPECT_FALSE (nearlyEqual (0.1f, 0.1001f));
    // Stops compiling if nearlyEqual can no longer be evaluated as a constant expression.
    static_assert (nearlyEqual (2.0, 2.0));
}
