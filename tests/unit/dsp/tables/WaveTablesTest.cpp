// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/WaveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const WaveTables& waves()
{
    static const WaveTables w;
    return w;
}

struct WaveCase
{
    int wave;
    float phase;
    float expected;
    float tolerance;
};

// Phases where the shape is known: ends, peaks, the linear parts and the steps' levels.
// Near a peak the table reads the straight line between its two neighbouring entries
// (a triangle's apex at 0.25 of a doubled cycle is 0.98819, not 1).
const WaveCase waveCases[] = {
    { 0, 0.0f, 0.0f, 1e-6f },       { 0, 1.0f, 0.0f, 1e-6f },      { 0, 0.5f, 0.9998f, 2e-4f },
    { 0, 0.25f, 0.42f, 1e-3f },     { 1, 0.25f, 0.9994f, 1e-4f },  { 1, 0.75f, 0.9994f, 1e-4f },
    { 1, 0.5f, 0.0f, 1e-3f },       { 2, 0.25f, 0.5f, 1e-3f },     { 2, 0.75f, 1.0f, 1e-3f },
    { 3, 0.25f, 1.0f, 1e-3f },      { 3, 0.75f, 0.5f, 1e-3f },     { 4, 0.25f, 0.5f, 1e-5f },
    { 4, 0.75f, 0.5f, 1e-5f },      { 4, 0.5f, 0.99213f, 1e-4f },  { 4, 1.0f, 0.0f, 1e-6f },
    { 5, 0.25f, 0.98819f, 1e-4f },  { 5, 0.125f, 0.5f, 1e-3f },    { 6, 0.25f, 0.49409f, 1e-4f },
    { 6, 0.75f, 0.98819f, 1e-4f },      { 7, 0.25f, 0.98819f, 1e-4f },     { 7, 0.75f, 0.49409f, 1e-4f },
    { 8, 0.5f, 1.0f, 1e-3f },       { 8, 0.0f, 0.0f, 1e-6f },      { 8, 0.25f, 0.125f, 2e-3f },
    { 9, 0.25f, 1.0f, 2e-3f },      { 10, 0.25f, 0.5f, 2e-3f },    { 10, 0.75f, 1.0f, 2e-3f },
    { 11, 0.25f, 1.0f, 2e-3f },     { 11, 0.75f, 0.5f, 2e-3f },    { 12, 0.3f, 0.3f, 1e-6f },
    { 13, 0.3f, 0.7f, 1e-6f },      { 14, 0.2f, 0.371428f, 1e-5f }, { 14, 0.5f, 0.5f, 1e-5f },
    { 14, 0.8f, 0.628572f, 1e-5f }, { 14, 1.0f, 1.0f, 1e-5f },     { 15, 0.2f, 0.628572f, 1e-5f },
    { 15, 0.5f, 0.5f, 1e-5f },      { 15, 0.8f, 0.371428f, 1e-5f }, { 15, 1.0f, 0.0f, 1e-5f },
    { 16, 0.49f, 0.0f, 0.0f },      { 16, 0.51f, 1.0f, 0.0f },     { 16, 0.5f, 0.5f, 1e-5f },
    { 17, 0.49f, 1.0f, 0.0f },      { 17, 0.51f, 0.0f, 0.0f },     { 18, 0.2f, 0.0f, 0.0f },
    { 18, 0.5f, 0.5f, 0.0f },       { 18, 0.9f, 1.0f, 0.0f },      { 19, 0.2f, 1.0f, 0.0f },
    { 19, 0.5f, 0.5f, 0.0f },       { 19, 0.9f, 0.0f, 0.0f },      { 20, 0.1f, 0.0f, 0.0f },
    { 20, 0.4f, 0.333333f, 1e-6f }, { 20, 0.6f, 0.666666f, 1e-6f }, { 20, 0.9f, 1.0f, 0.0f },
    { 21, 0.1f, 1.0f, 0.0f },       { 21, 0.4f, 0.666666f, 1e-6f }, { 21, 0.6f, 0.333333f, 1e-6f },
    { 21, 0.9f, 0.0f, 0.0f },       { 22, 0.2f, 0.0f, 0.0f },      { 22, 0.5f, 0.5f, 1e-4f },
    { 22, 0.9f, 1.0f, 0.0f },       { 23, 0.2f, 1.0f, 0.0f },      { 23, 0.5f, 0.5f, 1e-4f },
    { 23, 0.9f, 0.0f, 0.0f },       { 24, 0.25f, 0.5f, 1e-3f },    { 24, 0.75f, 1.0f, 1e-3f },
    { 25, 0.25f, 1.0f, 1e-3f },     { 25, 0.125f, 0.7071f, 1e-3f }, { 29, 0.25f, 0.5f, 1e-3f },
    { 29, 0.0f, 0.0f, 1e-6f },      { 30, 0.25f, 0.5f, 1e-3f },    { 30, 0.75f, 1.0f, 1e-3f },
    { 31, 0.25f, 1.0f, 1e-3f },     { 31, 0.75f, 1.0f, 1e-3f },    { 32, 0.25f, 0.5f, 1e-3f },
    { 35, 0.0f, 0.0f, 1e-6f },      { 35, 0.7854f, 1.0f, 2e-3f },  { 35, 1.0f, 0.794f, 1e-3f },
    { 36, 0.572f, 1.0f, 2e-3f },    { 36, 1.0f, 0.265f, 1e-3f },   { 37, 0.41f, 1.0f, 5e-3f },
    { 37, 1.0f, 0.023f, 1e-3f },    { 38, 0.292f, 1.0f, 0.01f },   { 38, 1.0f, 0.0002f, 1e-4f },
    { 39, 0.3f, 0.3f, 1e-6f },
};

TEST (WaveTables, ShapesAtKnownPhases)
{
    for (const auto& c : waveCases)
        EXPECT_NEAR (waves().wave (c.wave).processSample (c.phase), c.expected, c.tolerance)
            << "wave " << c.wave << " at " << c.phase;
}

// The steps are sampled at i / 127, so a jump is a linear ramp across one table interval.
TEST (WaveTables, StepInterpolatesAcrossOneInterval)
{
    const auto& square = waves().wave (16);
    EXPECT_EQ (square.processSample (63.0f / 127.0f), 0.0f);
    EXPECT_EQ (square.processSample (64.0f / 127.0f), 1.0f);
    EXPECT_NEAR (square.processSample (63.25f / 127.0f), 0.25f, 1e-4f);
}

TEST (WaveTables, RepeatedShapesAreIdentical)
{
    const std::pair<int, int> same[] = { { 25, 26 }, { 25, 27 }, { 25, 28 }, { 33, 10 }, { 34, 9 }, { 39, 12 } };
    for (const auto& [a, b] : same)
        for (int i = 0; i <= 1000; ++i)
        {
            const float x = (float) i / 1000.0f;
            EXPECT_EQ (waves().wave (a).processSample (x), waves().wave (b).processSample (x)) << a << " " << b << " " << x;
        }
}

TEST (WaveTables, EveryShapeStaysWithinZeroToOneAndClampsItsPhase)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int k = 0; k < WaveTables::numWaves; ++k)
    {
        const auto& w = waves().wave (k);
        for (int i = 0; i <= 1000; ++i)
        {
            const float y = w.processSample ((float) i / 1000.0f);
            EXPECT_GE (y, -1e-7f) << k << " " << i;
            EXPECT_LE (y, 1.0f + 1e-6f) << k << " " << i;
        }
        EXPECT_EQ (w.processSample (-0.3f), w.processSample (0.0f)) << k;
        EXPECT_EQ (w.processSample (-inf), w.processSample (0.0f)) << k;
        EXPECT_EQ (w.processSample (1.7f), w.processSample (1.0f)) << k;
        EXPECT_EQ (w.processSample (inf), w.processSample (1.0f)) << k;
        EXPECT_EQ (w.processSample (std::nanf ("")), w.processSample (0.0f)) << k;
    }
}

TEST (WaveTables, SineOfCosinePowersPeakOnce)
{
    // Rising to the single peak and falling after it.
    for (int k = 35; k <= 38; ++k)
    {
        const auto& w = waves().wave (k);
        int turns = 0;
        float previous = w.processSample (0.0f), direction = 1.0f;
        for (int i = 1; i <= 127; ++i)
        {
            const float y = w.processSample ((float) i / 127.0f);
            const float d = y > previous ? 1.0f : (y < previous ? -1.0f : direction);
            turns += d != direction ? 1 : 0;
            direction = d;
            previous = y;
        }
        EXPECT_EQ (turns, 1) << k;
    }
}

TEST (WaveTables, IndicesOutsideTheTableAreClamped)
{
    EXPECT_EQ (&waves().wave (-1), &waves().wave (0));
    EXPECT_EQ (&waves().wave (std::numeric_limits<int>::min()), &waves().wave (0));
    EXPECT_EQ (&waves().wave (40), &waves().wave (39));
    EXPECT_EQ (&waves().wave (std::numeric_limits<int>::max()), &waves().wave (39));
}
} // namespace
