// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/RandomCore.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
float divisionKnob (int i)
{
    return ((float) i + 0.5f) / 25.5f;
}

// Drives a random source while the host is stopped and keeps, next to its output, the
// phases of an identical phasor, so that every wrap sample is known.
struct Rig
{
    Rig (double sr, int n, juce::int64 seed = 1234) : core (seed), sampleRate (sr), blockSize (n)
    {
        core.prepare (sr, n);
        twin.prepare ({ juce::jmax (sr, 1000.0), (juce::uint32) n, 1 });
        phases.resize ((size_t) n);
    }

    // One block; appends output, draw positions and wrap positions (absolute samples).
    void run (const RndParams& p, float bpm = 120.0f, const RndModSums& sums = {})
    {
        core.process (p, sums, bpm, 0.0f, false, blockSize);
        twin.increment.setTargetValue (core.incrementTarget());
        float* ph = phases.data();
        twin.render (juce::dsp::AudioBlock<float> (&ph, 1, (size_t) blockSize), blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            if (phases[(size_t) i] < lastPhase)
                wraps.push_back (samples + i);
            lastPhase = phases[(size_t) i];
            signal.push_back (core.output()[i]);
        }
        if (core.lastDrawIndex() >= 0)
        {
            draws.push_back (samples + core.lastDrawIndex());
            heldAtDraw.push_back (core.held());
        }
        published.push_back (core.output()[juce::jmin (blockSize - 1, 35)]);
        samples += blockSize;
    }

    void runSeconds (const RndParams& p, double seconds, float bpm = 120.0f)
    {
        const auto blocks = (int) std::ceil (seconds * juce::jmax (sampleRate, 1000.0) / blockSize);
        for (int b = 0; b < blocks; ++b)
            run (p, bpm);
    }

    RandomCore core;
    SmoothPhasor twin;
    double sampleRate;
    int blockSize;
    std::vector<float> phases, signal, published, heldAtDraw;
    std::vector<long> wraps, draws;
    long samples = 0;
    float lastPhase = 0.0f;
};

// Synced at tempo / bpm with the 1/4 bar division: 1 Hz at 60 BPM.
RndParams quarterBar()
{
    RndParams p;
    p.synced = true;
    p.rate.value = divisionKnob (16);
    return p;
}

struct WrapCase
{
    double sampleRate;
    int block;
    float bpm;
};

const WrapCase wrapCases[] = { { 48000.0, 512, 60.0f }, { 48000.0, 480, 120.0f }, { 44100.0, 64, 100.0f },
                               { 96000.0, 4096, 60.0f }, { 48000.0, 37, 137.0f } };

TEST (RandomCore, NewValueBeginsExactlyAtTheWrapSample)
{
    for (const auto& c : wrapCases)
    {
        Rig rig (c.sampleRate, c.block);
        const auto p = quarterBar();
        rig.runSeconds (p, 6.0, c.bpm);

        // Every wrap draws (each period is far longer than the hold-off) at its own sample.
        ASSERT_GE (rig.wraps.size(), 5u);
        ASSERT_EQ (rig.draws, rig.wraps) << c.sampleRate << " " << c.block;

        // Past the level fade-in the signal is the old value up to the wrap and the new
        // one from it on.
        const float level = 0.9999999f;
        for (size_t k = 1; k < rig.draws.size(); ++k)
        {
            const long d = rig.draws[k];
            EXPECT_FLOAT_EQ (rig.signal[(size_t) d - 1], rig.heldAtDraw[k - 1] * level);
            EXPECT_FLOAT_EQ (rig.signal[(size_t) d], rig.heldAtDraw[k] * level);
            // The published sample of the block carries the new value when it lies after the wrap.
            const long blockStart = d - d % c.block;
            const long pub = blockStart + juce::jmin (c.block - 1, 35);
            EXPECT_FLOAT_EQ (rig.published[(size_t) (d / c.block)],
                             (pub >= d ? rig.heldAtDraw[k] : rig.heldAtDraw[k - 1]) * level);
        }
    }
}

TEST (RandomCore, OneDrawPerPeriod)
{
    // 1 Hz at 48 kHz: a draw every 48000 samples, give or take the float phase's
    // rounding (measured: 3 samples, 6e-5 of the period).
    Rig rig (48000.0, 512);
    rig.runSeconds (quarterBar(), 10.5, 60.0f);
    ASSERT_EQ (rig.draws.size(), 10u);
    for (size_t k = 1; k < rig.draws.size(); ++k)
        EXPECT_NEAR ((double) (rig.draws[k] - rig.draws[k - 1]), 48000.0, 5.0);
}

TEST (RandomCore, NoDrawDuringHoldOff)
{
    // 20 Hz at 8 kHz: a period of 400 samples, shorter than the 512-sample hold-off, so
    // every other wrap draws nothing and the value is held across it.
    Rig rig (8000.0, 64);
    RndParams p;
    p.rate.value = 1.0f;
    rig.runSeconds (p, 5.0);

    ASSERT_GT (rig.draws.size(), 10u);
    EXPECT_GT (rig.wraps.size(), rig.draws.size() * 2 - 2);
    for (size_t k = 1; k < rig.draws.size(); ++k)
    {
        const long from = rig.draws[k - 1], to = rig.draws[k];
        EXPECT_NEAR ((double) (to - from), 800.0, 1.0);
        // A wrap lies in between, yet the value does not change there.
        bool wrapInside = false;
        for (long w : rig.wraps)
            wrapInside = wrapInside || (w > from && w < to);
        EXPECT_TRUE (wrapInside);
        if (from > 1000)
        {
            for (long i = from; i < to; ++i)
                ASSERT_EQ (rig.signal[(size_t) i], rig.signal[(size_t) from]) << i;
        }
    }
    // Every draw lies on a wrap.
    for (long d : rig.draws)
        EXPECT_NE (std::find (rig.wraps.begin(), rig.wraps.end(), d), rig.wraps.end());
}

TEST (RandomCore, GlideIsLinearOverOnePeriod)
{
    Rig rig (48000.0, 512);
    auto p = quarterBar();
    p.glide = true;
    rig.runSeconds (p, 3.5, 60.0f);
    ASSERT_GE (rig.draws.size(), 3u);
    EXPECT_EQ (rig.core.glideLength(), 48000);

    const float level = 0.9999999f;
    for (size_t k = 1; k + 1 < rig.draws.size(); ++k)
    {
        const long d = rig.draws[k];
        const double from = rig.heldAtDraw[k - 1], to = rig.heldAtDraw[k];
        const long span = juce::jmin<long> (48000, rig.draws[k + 1] - d);
        for (long i = 0; i < span; ++i)
        {
            const double expected = (from + (to - from) * (double) (i + 1) / 48000.0) * level;
            // The ramp adds a float step per sample, and each addition may round by half
            // a unit in the last place (3e-8 near 1): at most 1.5e-3 after 48000 steps.
            ASSERT_NEAR (rig.signal[(size_t) (d + i)], expected, 1.5e-3) << "draw " << k << " step " << i;
        }
        if (span == 48000)
        {
            EXPECT_FLOAT_EQ (rig.signal[(size_t) (d + span - 1)], (float) to * level);
        }
    }
}

TEST (RandomCore, SmoothingTimeConstantFollowsTheKnob)
{
    for (float knob : { 0.25f, 0.5f, 1.0f })
    {
        Rig rig (48000.0, 512, 77);
        auto p = quarterBar();
        p.smooth.value = knob;
        rig.runSeconds (p, 12.0, 60.0f);

        const double seconds = 0.005 + 0.375 * (std::pow (6.0, (double) juce::jmin (knob, 0.9999999f)) - 1.0) / 5.0;
        const double tauSamples = seconds * 48000.0 / (2.0 * juce::MathConstants<double>::pi);

        int measured = 0;
        for (size_t k = 2; k < rig.draws.size(); ++k)
        {
            const double v0 = rig.heldAtDraw[k - 1], v1 = rig.heldAtDraw[k];
            if (std::abs (v1 - v0) < 0.2)
                continue;
            // Settled on the old value just before the step.
            const long d = rig.draws[k];
            // A float one-pole stops short of its input once b (input - state) rounds
            // away: by up to about 2e-4 at the longest time.
            ASSERT_NEAR (rig.signal[(size_t) d - 1], v0 * 0.9999999, 5e-4);
            long i = d;
            while (std::abs (rig.signal[(size_t) i] / 0.9999999 - v1) > std::abs (v1 - v0) / std::exp (1.0))
                ++i;
            const double crossing = (double) (i - d) + 1.0; // samples of the filter run so far
            EXPECT_NEAR (crossing, tauSamples, tauSamples * 0.02 + 1.0) << "smooth " << knob;
            ++measured;
        }
        EXPECT_GT (measured, 0) << knob;
    }
}

TEST (RandomCore, SmoothAtZeroLeavesTheStepsUnfiltered)
{
    Rig rig (48000.0, 512);
    rig.runSeconds (quarterBar(), 3.5, 60.0f);
    EXPECT_FALSE (rig.core.getSmoother().isActive());
    const long d = rig.draws.back();
    EXPECT_FLOAT_EQ (rig.signal[(size_t) d], rig.heldAtDraw.back() * 0.9999999f);
}

TEST (RandomCore, RangeUnclippedPerPolarity)
{
    struct Case
    {
        bool bipolar;
        float level, lo, hi;
    };
    const Case cases[] = { { false, 1.0f, 0.0f, 0.9999999f }, { true, 1.0f, -0.5f, 0.4999999f },
                           { true, 0.5f, -0.25f, 0.25f } };
    for (const auto& c : cases)
    {
        Rig rig (48000.0, 512, 5);
        RndParams p;
        p.rate.value = 1.0f; // 20 Hz
        p.bipolar = c.bipolar;
        p.level.value = c.level;
        rig.runSeconds (p, 60.0);
        float lo = 10.0f, hi = -10.0f;
        for (size_t i = 1024; i < rig.signal.size(); ++i)
        {
            lo = juce::jmin (lo, rig.signal[i]);
            hi = juce::jmax (hi, rig.signal[i]);
        }
        EXPECT_GE (lo, c.lo * 0.9999999f - 1e-7f);
        EXPECT_LE (hi, c.hi);
        // Over a thousand draws the values spread over the whole range.
        EXPECT_LT (lo, c.lo + 0.01f * (c.hi - c.lo));
        EXPECT_GT (hi, c.hi - 0.01f * (c.hi - c.lo));
        EXPECT_NEAR (rig.core.display(), rig.signal.back() + (c.bipolar ? 0.5f : 0.0f), 2e-7f);
    }
}

TEST (RandomCore, OffClearsAndStillCountsDownTheHoldOff)
{
    Rig rig (48000.0, 512);
    auto p = quarterBar();
    rig.runSeconds (p, 1.2, 60.0f);
    ASSERT_EQ (rig.draws.size(), 1u);
    p.on = false;
    rig.core.process (p, {}, 60.0f, 0.0f, false, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (rig.core.output()[i], 0.0f);
    EXPECT_EQ (rig.core.holdOffCount(), 0); // 512 - 512, counted while off
}

TEST (RandomCore, HoursOffDoNotOverflowTheHoldOff)
{
    RandomCore core (9);
    const int n = 8192;
    core.prepare (48000.0, n);
    RndParams p;
    p.on = false;
    const long blocks = (long) INT_MAX / n + 1000;
    for (long b = 0; b < blocks; ++b)
        core.process (p, {}, 120.0f, 0.0f, false, n);
    EXPECT_GE (core.holdOffCount(), 0);
    EXPECT_LE (core.holdOffCount(), RandomCore::holdOffSamples);

    // Switched on again, the next wrap draws at once.
    p.on = true;
    p.rate.value = 1.0f;
    bool drew = false;
    for (int b = 0; b < 40 && ! drew; ++b)
    {
        core.process (p, {}, 120.0f, 0.0f, false, 512);
        drew = core.lastDrawIndex() >= 0;
    }
    EXPECT_TRUE (drew);
}

TEST (RandomCore, SyncedPhaseFollowsTheHostWhilePlaying)
{
    RandomCore core (3);
    core.prepare (48000.0, 512);
    auto p = quarterBar(); // 2 Hz at 120 BPM: one cycle per beat
    for (int b = 0; b < 4; ++b)
        core.process (p, {}, 120.0f, 0.0f, false, 512);
    for (double ppq : { 7.25, 3.5, 11.8 })
    {
        core.process (p, {}, 120.0f, (float) ppq, true, 512);
        const double expected = (ppq - std::trunc (ppq)) + 512.0 * 2.0 / 48000.0;
        EXPECT_NEAR (core.phase(), expected - std::trunc (expected), 1e-4) << ppq;
    }
}

TEST (RandomCore, ProcessDoesNotAllocate)
{
    RandomCore core (1);
    core.prepare (48000.0, 512);
    RndParams p;
    p.glide = true;
    p.bipolar = true;
    p.smooth.value = 0.4f;
    p.rate.value = 1.0f;
    zvtest::ScopedAllocationCounter counter;
    for (int b = 0; b < 200; ++b)
        core.process (p, { 0.1f, 0.1f, 0.0f }, 120.0f, (float) b, b % 2 == 0, 512);
    EXPECT_EQ (counter.allocations(), 0);
}

//==============================================================================
TEST (OnePoleSmoother, CoefficientsAndStepResponse)
{
    OnePoleSmoother s;
    EXPECT_NEAR (s.getA(), 0.97191f, 1e-5f);
    EXPECT_NEAR (s.getA() + s.getB(), 1.0f, 1e-7f);

    s.setSampleRate (48000.0f);
    struct Case
    {
        float seconds;
        bool active;
    };
    for (const auto c : { Case { 0.1f, true }, Case { 0.005f, true }, Case { 1.0e-6f, false }, Case { 0.0f, false } })
    {
        s.setTime (c.seconds);
        EXPECT_EQ (s.isActive(), c.active) << c.seconds;
        if (! c.active)
            continue;
        const double a = std::exp (-6.2831855 / (c.seconds * 48000.0));
        EXPECT_NEAR (s.getA(), a, 1e-6);
        s.clear();
        std::vector<float> x (1000, 1.0f);
        s.process (x.data(), (int) x.size());
        for (int k : { 0, 10, 100, 999 })
            EXPECT_NEAR (x[(size_t) k], 1.0 - std::pow (a, k + 1), 1e-4) << c.seconds << " " << k;
    }
}

TEST (OnePoleSmoother, TinyStateFallsToZero)
{
    OnePoleSmoother s;
    s.setSampleRate (48000.0f);
    s.setTime (0.001f);
    float x[256] = { 1.0f };
    s.process (x, 256); // an impulse decays far below 1e-8 within the block
    EXPECT_EQ (s.getState(), 0.0f);
}
} // namespace
