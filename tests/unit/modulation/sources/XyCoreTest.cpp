// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/XyCore.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The published value is the position plus its modulation sum, clamped, less 0.5. For the last
// row, x gives 0.9 + 0.5 = 1.4, clamped to 0.9999999, mapped to 0.9999998 and halved to 0.4999999.
struct PositionCase
{
    float x, y, sumX, sumY;
    float publishedX, publishedY;
};

// Centre, both ends (clamped at 1e-7 and 0.9999999 before mapping to -1..1 and halving),
// and modulation added to the position.
const PositionCase positionCases[] = {
    { 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 1.0f, 0.0f, 0.0f, 0.0f, 0.4999999f, -0.4999999f },
    { 0.75f, 0.25f, 0.0f, 0.0f, 0.25f, -0.25f },
    { 0.5f, 0.5f, 0.25f, -0.1f, 0.25f, -0.1f },
    { 0.9f, 0.2f, 0.5f, -0.5f, 0.4999999f, -0.4999999f },
};

TEST (XyCore, PublishesTheStatedValuesOnceRamped)
{
    for (const auto& c : positionCases)
    {
        XyCore xy;
        xy.prepare (48000.0, 512);
        XyParams p;
        p.x.value = c.x;
        p.y.value = c.y;
        XyCore::Published v;
        // The published value is read early in a block, at sample 35, so the first block still
        // reports only 36/512 of the way to the target. The 512-sample ramp ends with that block,
        // and later ones report the settled value.
        for (int b = 0; b < 3; ++b)
            v = xy.process (p, { c.sumX, c.sumY }, 512);
        EXPECT_NEAR (v.x, c.publishedX, 1e-6f) << c.x << " + " << c.sumX;
        EXPECT_NEAR (v.y, c.publishedY, 1e-6f) << c.y << " + " << c.sumY;
        // The display values stay on the knob's 0..1 scale, so a published -0.25 shows as 0.25.
        EXPECT_NEAR (xy.xDisplay(), c.publishedX + 0.5f, 1e-6f);
        EXPECT_NEAR (xy.yDisplay(), c.publishedY + 0.5f, 1e-6f);
    }
}

// The ramp lengths fit 64 ms capped at 512 samples: 4000 Hz gives 256, 8000 Hz exactly 512. Block
// sizes lie on both sides of the ramp, so it has to carry over from block to block as well as end
// inside one.
struct RampCase
{
    double sampleRate;
    int block;
    int rampSamples;
};

// 512 samples at every rate of 8 kHz and above; proportionally fewer below.
const RampCase rampCases[] = { { 44100.0, 512, 512 }, { 48000.0, 100, 512 }, { 96000.0, 2048, 512 },
                               { 8000.0, 64, 512 }, { 4000.0, 64, 256 } };

TEST (XyCore, PositionJumpRampsLinearlyOverTheStatedSamples)
{
    for (const auto& c : rampCases)
    {
        XyCore xy;
        xy.prepare (c.sampleRate, c.block);
        EXPECT_EQ (xy.rampLength(), c.rampSamples);
        XyParams p;
        xy.process (p, {}, c.block); // centred: 0 from the first sample on
        for (int i = 0; i < c.block; ++i)
            ASSERT_EQ (xy.xOutput()[i], 0.0f);

        p.x.value = 1.0f;  // to 0.4999999
        p.y.value = 0.25f; // to -0.25
        std::vector<float> xs, ys;
        // Collects at least twice the ramp, so the samples after it can be checked for holding
        // still.
        while ((int) xs.size() < c.rampSamples * 2)
        {
            xy.process (p, {}, c.block);
            xs.insert (xs.end(), xy.xOutput(), xy.xOutput() + c.block);
            ys.insert (ys.end(), xy.yOutput(), xy.yOutput() + c.block);
        }
        const double toX = 0.5 * (2.0 * 0.9999999 - 1.0), toY = -0.25;
        for (int i = 0; i < c.rampSamples; ++i)
        {
            // The first sample already takes one step, hence i + 1: t runs from 1/512 to exactly 1
            // on the ramp's last sample.
            const double t = (double) (i + 1) / c.rampSamples;
            ASSERT_NEAR (xs[(size_t) i], toX * t, 1e-5) << c.sampleRate << " sample " << i;
            ASSERT_NEAR (ys[(size_t) i], toY * t, 1e-5) << c.sampleRate << " sample " << i;
        }
        // One step of a 512-sample ramp is about 0.00098, well over the 1e-4 margin, so a ramp
        // that arrives a sample early fails here.
        EXPECT_LT (xs[(size_t) c.rampSamples - 2], (float) toX - 1e-4f);
        for (size_t i = (size_t) c.rampSamples - 1; i < xs.size(); ++i)
        {
            ASSERT_NEAR (xs[i], toX, 1e-6) << i;
            ASSERT_NEAR (ys[i], toY, 1e-6) << i;
        }
    }
}

// Switching is not ramped in either direction. Sample 0 after switching on must be at the old
// position already; a fresh ramp from zero would give about 0.001 there.
TEST (XyCore, OffPublishesZeroAtOnceAndOnResumesFromTheLastPosition)
{
    XyCore xy;
    xy.prepare (48000.0, 512);
    XyParams p;
    p.x.value = 1.0f;
    p.y.value = 1.0f;
    for (int b = 0; b < 2; ++b)
        xy.process (p, {}, 512);

    p.on = false;
    const auto off = xy.process (p, {}, 512);
    EXPECT_EQ (off.x, 0.0f);
    EXPECT_EQ (off.y, 0.0f);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (xy.xOutput()[i], 0.0f);
        ASSERT_EQ (xy.yOutput()[i], 0.0f);
    }

    p.on = true;
    const auto on = xy.process (p, {}, 512);
    EXPECT_NEAR (on.x, 0.4999999f, 1e-6f);
    EXPECT_NEAR (xy.xOutput()[0], 0.4999999f, 1e-6f);
}

TEST (XyCore, ResetSnapsARampInProgress)
{
    XyCore xy;
    xy.prepare (48000.0, 64);
    XyParams p;
    p.x.value = 0.0f;
    // 64 of 512 samples bring the output only to about -0.06, so the full -0.4999999 on the next
    // block's first sample can come only from the reset.
    xy.process (p, {}, 64); // ramp under way
    xy.reset();
    xy.process (p, {}, 64);
    EXPECT_NEAR (xy.xOutput()[0], -0.4999999f, 1e-6f);
}

TEST (XyCore, PublishesSample35OrTheLast)
{
    XyCore xy;
    xy.prepare (48000.0, 512);
    XyParams p;
    p.x.value = 1.0f;
    p.y.value = 0.0f;
    // Sample 35 exists from a block of 36 up; the block of 16 falls back to its last sample, 15.
    // The first block is still ramping, so a neighbouring index would give a different value.
    for (const int n : { 512, 16, 36 })
    {
        const auto v = xy.process (p, {}, n);
        const int k = juce::jmin (n - 1, 35);
        EXPECT_EQ (v.x, xy.xOutput()[k]) << n;
        EXPECT_EQ (v.y, xy.yOutput()[k]) << n;
    }
}

TEST (XyCore, ProcessDoesNotAllocate)
{
    XyCore xy;
    xy.prepare (48000.0, 512);
    XyParams p;
    // Counting starts after prepare, which may allocate. The target then changes with every block,
    // so the ramp code is covered too.
    zvtest::ScopedAllocationCounter counter;
    for (int b = 0; b < 100; ++b)
    {
        p.x.value = (float) (b % 7) / 7.0f;
        xy.process (p, { 0.1f, -0.1f }, 512);
    }
    EXPECT_EQ (counter.allocations(), 0);
}
} // namespace
