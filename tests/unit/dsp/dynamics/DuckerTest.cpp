// The ducker core: its gain against measured input levels, its release timing, the
// detector's channel handling and its real-time safety.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dynamics/ZvDucker.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Runs n samples of constant left/right values (or one channel) through computeGain in
// blocks of the given size; returns the last gain.
float feed (ZvDucker_Engine& d, int channels, float left, float right, int n, int blockSize = 256)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    float last = 1.0f;
    for (int done = 0; done < n; done += blockSize)
    {
        const int len = juce::jmin (blockSize, n - done);
        for (int i = 0; i < len; ++i)
        {
            buffer.setSample (0, i, left);
            if (channels > 1)
                buffer.setSample (1, i, right);
        }
        juce::dsp::AudioBlock<float> block (buffer);
        d.computeGain (block.getSubBlock (0, (size_t) len));
        last = d.getGain()[len - 1];
    }
    return last;
}

TEST (Ducker, SensitivityAndReleaseCurves)
{
    ZvDucker_Engine d;
    EXPECT_EQ (d.getSensitivity(), 0.0f);
    struct { float x, sensitivity; } sens[] = { { 0.0f, 0.0f }, { 0.5f, 4.061f }, { 1.0f, 10.0f } };
    for (auto c : sens)
    {
        d.setSensitivity (c.x);
        EXPECT_NEAR (d.getSensitivity(), c.sensitivity, 0.01f) << c.x;
    }
    struct { float x; double ms; } rel[] = { { 0.0f, 20.1 }, { 0.5f, 142.2 }, { 1.0f, 1500.0 } };
    for (auto c : rel)
        EXPECT_NEAR (ZvDucker_Engine::releaseTimeMs (c.x), c.ms, 0.5) << c.x;
}

// Settled gain for a steady input: 1 - clamp (s * |detector|).
TEST (Ducker, SettledGainFollowsTheDetectorLevel)
{
    struct Case { int channels; float left, right, sensitivityKnob, expected; const char* what; };
    const Case cases[] = {
        { 2, 0.3f, 0.3f, 0.0f, 1.0f, "sensitivity 0: no ducking" },
        { 2, 0.0707f, 0.0707f, 1.0f, 0.0f, "detector 0.1 at sensitivity 10: full duck" },
        { 2, 0.5f, -0.5f, 1.0f, 1.0f, "opposite phase cancels in the detector" },
        { 2, 0.02f, 0.02f, 1.0f, 1.0f - 10.0f * 0.04f * 0.707f, "partial duck, stereo" },
        { 1, 0.02f, 0.0f, 1.0f, 1.0f - 10.0f * 0.02f, "mono: no 0.707 factor" },
        { 2, 0.02f, 0.02f, 0.5f, 1.0f - 4.061f * 0.04f * 0.707f, "sensitivity 4.06" },
    };
    for (const auto& c : cases)
    {
        ZvDucker_Engine d;
        d.prepare ({ 48000.0, 256, (juce::uint32) c.channels });
        d.setSensitivity (c.sensitivityKnob);
        const float g = feed (d, c.channels, c.left, c.right, 48000 * 2);
        EXPECT_NEAR (g, c.expected, 0.002f) << c.what;
    }
}

// Attack 100 ms and release on the curve: the mean-square state moves by the one-pole
// coefficient exp (-2 pi 1000 / (fs T)) per sample, so the level measured after t is known.
TEST (Ducker, AttackAndReleaseTimings)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        for (float releaseKnob : { 0.0f, 0.5f, 1.0f })
        {
            ZvDucker_Engine d;
            d.prepare ({ fs, 128, 2 });
            d.setSensitivity (1.0f);
            d.setRelease (releaseKnob);
            const float a = 0.05f / 0.707f * 0.5f; // detector input 0.05 per channel pair

            // Attack: after 100 ms of the step, the mean square is (1 - e^-2pi) of its target.
            const int attackN = (int) (fs * 0.1);
            const float gAttack = feed (d, 2, a, a, attackN, 128);
            const double target = 0.05;
            const double msAttack = target * target * (1.0 - std::pow (std::exp (-2.0 * pi * 1000.0 / (fs * 100.0)), attackN));
            EXPECT_NEAR (gAttack, 1.0 - 10.0 * std::sqrt (msAttack), 0.003) << fs;

            // Settle, then release for 50 ms of silence.
            feed (d, 2, a, a, (int) fs, 128);
            const double tMs = ZvDucker_Engine::releaseTimeMs (releaseKnob);
            const int releaseN = (int) (fs * 0.05);
            const float gRelease = feed (d, 2, 0.0f, 0.0f, releaseN, 128);
            const double c = std::exp (-2.0 * pi * 1000.0 / (fs * tMs));
            const double level = target * std::sqrt (std::pow (c, releaseN));
            EXPECT_NEAR (gRelease, 1.0 - 10.0 * level, 0.003) << fs << " release " << releaseKnob;
        }
    }
}

TEST (Ducker, ApplyGainScalesEveryChannelForTheComputedLength)
{
    ZvDucker_Engine d;
    d.prepare ({ 48000.0, 64, 2 });
    d.setSensitivity (1.0f);
    feed (d, 2, 0.03f, 0.03f, 48000, 64);
    const float g = d.getGain()[63];
    ASSERT_LT (g, 0.9f);

    juce::AudioBuffer<float> wet (2, 80);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 80; ++i)
            wet.setSample (ch, i, 1.0f);
    juce::dsp::AudioBlock<float> block (wet);
    d.applyGain (block);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (wet.getSample (ch, 63), g, 1e-6f);
        EXPECT_EQ (wet.getSample (ch, 70), 1.0f); // beyond the gain buffer: untouched
    }

    // Reset: no ducking left.
    d.reset();
    EXPECT_EQ (d.getGain()[0], 1.0f);
    EXPECT_NEAR (feed (d, 2, 0.0f, 0.0f, 64, 64), 1.0f, 1e-6f);
}

TEST (Ducker, BadInputAndNoAllocation)
{
    ZvDucker_Engine d;
    d.prepare ({ 48000.0, 512, 2 });
    juce::AudioBuffer<float> in (2, 512), wet (2, 512);
    juce::Random random (3);
    long allocations = -1;
    {
        zvtest::ScopedAllocationCounter counter;
        for (int b = 0; b < 40; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    in.setSample (ch, i, b == 7 && i == 5 ? std::numeric_limits<float>::quiet_NaN()
                                                          : random.nextFloat() * 2.0f - 1.0f);
            wet.clear();
            wet.applyGain (0.5f);
            d.setSensitivity ((float) b / 40.0f);
            d.setRelease ((float) (b % 5) / 4.0f);
            juce::dsp::AudioBlock<float> inBlock (in), wetBlock (wet);
            d.computeGain (inBlock.getSubBlock (0, (size_t) (b % 3 == 0 ? 511 : 512)));
            d.applyGain (wetBlock);
        }
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0) << zvtest::allocationCoverage().description;
    for (int i = 0; i < 512; ++i)
    {
        EXPECT_TRUE (std::isfinite (d.getGain()[i]));
        EXPECT_GE (d.getGain()[i], 0.0f);
        EXPECT_LE (d.getGain()[i], 1.0f);
    }
}
} // namespace
