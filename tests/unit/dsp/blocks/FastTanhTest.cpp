// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
// The four-lane form must give the scalar form's bits, clamps and NaN included: the
// flanger's feedback runs through it and its stored rendering must not move.
TEST (FastTanh, FourLanesGiveTheScalarBits)
{
    std::vector<float> xs { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 8.999f, 9.0f, 9.001f, -9.0f, -9.5f, 1.0e6f, -1.0e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (int i = -120000; i <= 120000; i += 7)
        xs.push_back ((float) i * 1.0e-4f + 1.0e-7f * (float) (i % 5));
    for (size_t k = 0; k + 4 <= xs.size(); k += 4)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, fastTanh4 (_mm_loadu_ps (xs.data() + k)));
        for (size_t j = 0; j < 4; ++j)
        {
            const float want = fastTanh (xs[k + j]);
            ASSERT_EQ (std::memcmp (&out[j], &want, sizeof (float)), 0) << "x " << xs[k + j];
        }
    }
    alignas (16) float out[4];
    _mm_store_ps (out, fastTanh4 (_mm_set1_ps (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (out[0]) && std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
}
#endif
