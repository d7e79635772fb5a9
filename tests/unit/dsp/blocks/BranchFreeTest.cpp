// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BranchFree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// The scan must see a bad sample in the four-at-a-time body and in the tail, and take
// every finite value (the largest, the smallest subnormal, signed zeros) as finite; the
// repair built on it zeroes exactly the bad samples.
TEST (BranchFree, AnyNonFiniteFindsInfinitiesAndNaNsAnywhere)
{
    const float finite[] = { 0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min(),
                             -std::numeric_limits<float>::min() };
    const float nonFinite[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::signaling_NaN() };
    for (size_t n = 0; n <= 11; ++n)
    {
        std::vector<float> x (n);
        for (size_t i = 0; i < n; ++i)
            x[i] = finite[i % std::size (finite)];
        EXPECT_FALSE (branchfree::anyNonFinite (x.data(), n)) << n;
        for (size_t at = 0; at < n; ++at)
            for (const float v : nonFinite)
            {
                auto y = x;
                y[at] = v;
                EXPECT_TRUE (branchfree::anyNonFinite (y.data(), n)) << n << " " << at << " " << v;
                // Only the first n samples count.
                EXPECT_FALSE (branchfree::anyNonFinite (y.data(), at)) << n << " " << at;
                // The repair zeroes that sample alone and says so; a clean block stays as it is.
                auto z = y;
                EXPECT_TRUE (branchfree::zeroNonFinite (z.data(), n));
                y[at] = 0.0f;
                EXPECT_EQ (0, std::memcmp (z.data(), y.data(), n * sizeof (float))) << n << " " << at; // n > at >= 0
            }
        auto clean = x;
        EXPECT_FALSE (branchfree::zeroNonFinite (clean.data(), n));
        EXPECT_TRUE (n == 0 || std::memcmp (clean.data(), x.data(), n * sizeof (float)) == 0) << n;
    }
}

// The clamp keeps numbers within the limit and turns what is not a number (and, asked to,
// an infinity) into +0, bit for bit as a compare per sample would: in the four-at-a-time
// body and in the tail alike, signed zeros, subnormals and the limits themselves included.
TEST (BranchFree, ClampSamplesKeepsNumbersWithinTheLimit)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { 0.0f, -0.0f, 0.5f, -19.9f, 20.0f, -20.0f, 20.5f, -1000.0f, 1000.5f, -3.0e38f,
                             std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(), inf, -inf,
                             nan, -nan };
    const auto bits = [] (float v) { std::uint32_t b; std::memcpy (&b, &v, sizeof b); return b; };
    struct Case
    {
        float limit;
        bool infinitiesToZero;
    };
    for (const Case c : { Case { 1000.0f, true }, Case { 20.0f, false } })
        for (size_t n = 0; n <= 11; ++n)
            for (size_t shift = 0; shift < std::size (values); ++shift)
            {
                std::vector<float> x (n);
                for (size_t i = 0; i < n; ++i)
                    x[i] = values[(i + shift) % std::size (values)];
                auto got = x;
                branchfree::clampSamples (got.data(), n, c.limit, c.infinitiesToZero);
                for (size_t i = 0; i < n; ++i)
                {
                    const float v = x[i];
                    float want = std::isnan (v) ? 0.0f : std::clamp (v, -c.limit, c.limit);
                    if (std::isinf (v) && c.infinitiesToZero)
                        want = 0.0f;
                    EXPECT_EQ (bits (got[i]), bits (want)) << c.limit << " " << n << " " << i << " " << v;
                }
            }
}
