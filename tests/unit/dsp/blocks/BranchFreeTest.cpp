// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BranchFree.h"

#include <gtest/gtest.h>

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
