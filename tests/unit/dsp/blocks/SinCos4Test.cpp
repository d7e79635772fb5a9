// The four-lane sine and cosine of angles in radians against the true values (double),
// across the quadrants and the reach the 2-D LFO's figures use, and beyond it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/FastSine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
namespace
{
struct Lanes
{
    float sin[4], cos[4];
};

Lanes sinCosOf (const float (&x)[4])
{
    const auto r = sinCos4 (_mm_loadu_ps (x));
    Lanes out;
    _mm_storeu_ps (out.sin, r.sin);
    _mm_storeu_ps (out.cos, r.cos);
    return out;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

TEST (SinCos4, WithinTwoUnitsInTheLastPlaceOfTheTrueValue)
{
    // |error| against the true value, in units of the last place of a float near 1 (values
    // smaller than that are held to the same absolute bound).
    const double unit = FLT_EPSILON / 2.0;
    for (const float reach : { 4.0f, 30.0f, 8192.0f })
    {
        double worst = 0.0;
        const int steps = 200000;
        for (int i = 0; i <= steps; ++i)
        {
            const float a = -reach + 2.0f * reach * (float) i / (float) steps;
            const float x[4] = { a, -a, std::nextafter (a, 0.0f), a * 0.37f };
            const auto got = sinCosOf (x);
            for (int j = 0; j < 4; ++j)
            {
                worst = std::max (worst, std::abs (got.sin[j] - std::sin ((double) x[j])) / unit);
                worst = std::max (worst, std::abs (got.cos[j] - std::cos ((double) x[j])) / unit);
            }
        }
        EXPECT_LE (worst, 2.0) << "angles up to " << reach;
    }
}

TEST (SinCos4, ExactPointsAndLanesOutsideTheReach)
{
    // Each lane stands alone: a lane past the reach takes the library's values without
    // moving its neighbours.
    const float x[4] = { 0.0f, 1.0e5f, -3.0e4f, 0.5f };
    const auto got = sinCosOf (x);
    EXPECT_EQ (got.sin[0], 0.0f);
    EXPECT_EQ (got.cos[0], 1.0f);
    EXPECT_TRUE (sameBits (got.sin[1], std::sin (x[1])) && sameBits (got.cos[1], std::cos (x[1])));
    EXPECT_TRUE (sameBits (got.sin[2], std::sin (x[2])) && sameBits (got.cos[2], std::cos (x[2])));
    EXPECT_NEAR (got.sin[3], std::sin (0.5), 1.0e-7);
    EXPECT_NEAR (got.cos[3], std::cos (0.5), 1.0e-7);

    const float odd[4] = { NAN, INFINITY, -INFINITY, -0.0f };
    const auto bad = sinCosOf (odd);
    for (int j = 0; j < 3; ++j)
        EXPECT_TRUE (std::isnan (bad.sin[j]) && std::isnan (bad.cos[j])) << j;
    EXPECT_EQ (bad.sin[3], 0.0f);
    EXPECT_EQ (bad.cos[3], 1.0f);
}
#endif
