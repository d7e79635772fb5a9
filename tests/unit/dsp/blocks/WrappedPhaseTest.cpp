// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/WrappedPhase.h"

#include <gtest/gtest.h>

#include <limits>

TEST (WrappedPhase, AdvancesAndWraps)
{
    struct Case
    {
        float factor, start, x, phase, increment;
    };
    const Case cases[] = {
        { 0.01f, 0.5f, 2.0f, 0.52f, 0.02f },     // plain step
        { 0.1f, 0.95f, 1.0f, 0.05f, 0.1f },      // wraps over 1
        { 0.1f, 0.05f, -1.0f, 0.95f, -0.1f },    // wraps under 0
        { 0.5f, 0.5f, 1.0f, 1.0f, 0.5f },        // exactly 1 stays 1
        { 1.0f, 0.25f, 3.5f, 0.75f, 3.5f },      // several cycles at once
        { 1.0f, 0.25f, -3.5f, 0.75f, -3.5f },
    };
    for (const auto& c : cases)
    {
        WrappedPhase w { c.factor, c.start, 0.0f };
        EXPECT_NEAR (w.advance (c.x), c.phase, 1e-6f) << c.start << " + " << c.x;
        EXPECT_NEAR (w.increment, c.increment, 1e-6f);
        EXPECT_NEAR (w.phase, c.phase, 1e-6f);
    }

    // A run of small steps covers whole cycles and never leaves 0..1.
    WrappedPhase w { 1.0f / 480.0f, 0.0f, 0.0f };
    for (int i = 0; i < 48000; ++i)
    {
        const float p = w.advance (1.0f);
        ASSERT_GE (p, 0.0f);
        ASSERT_LE (p, 1.0f);
    }
    EXPECT_NEAR (w.phase, 0.0f, 1e-3f);

    // A non-finite control value never leaves a non-finite phase behind.
    WrappedPhase broken { 1.0f, 0.5f, 0.0f };
    EXPECT_EQ (broken.advance (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (broken.advance (0.25f), 0.25f);
}
