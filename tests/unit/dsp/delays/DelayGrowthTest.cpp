// Echo lines that grow with the tempo: the ring keeps its history across a hand-over,
// the delay core asks for a longer line when the tempo slows and holds the times to what
// it has until then, echoes land where the times say before and after, the stream of
// echoes has no gap, the audio thread never allocates, and offline it grows at once.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvDelayCore.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

using namespace zvtest;

// A grown ring reads every sample it held before, then the new ones, across the seam, and
// hands the old store back once the new one covers the longest delay; a reset forgets
// both. Through the worker and made at once (offline).
TEST (DelayRing, GrowsKeepingItsHistory)
{
    for (bool now : { false, true })
    {
        SCOPED_TRACE (now ? "made at once" : "made by the worker");
        DelayRing ring;
        ring.enableGrowth();
        ring.prepare (2, 100, 5000);
        EXPECT_EQ (ring.getMaximumDelay(), 100);
        const auto small = ring.getNumBytes();
        int pushed = 0;
        auto push = [&] (int n)
        {
            for (int i = 0; i < n; ++i, ++pushed)
            {
                ring.push (0, (float) pushed + 1.0f);
                ring.push (1, -(float) pushed - 1.0f);
            }
        };
        push (250); // wrapped: the ring holds the last 102

        ring.reserve (1000, now);
        if (! now)
        {
            ASSERT_TRUE (ring.waitForWorker (5000));
            EXPECT_EQ (ring.getMaximumDelay(), 100); // nothing taken outside reserve
            ring.reserve (1000, now);
        }
        ASSERT_EQ (ring.getMaximumDelay(), 1250); // a quarter of head-room
        EXPECT_GT (ring.getNumBytes(), small);

        push (30);
        // The newest 30 from the new store, the 102 before them from the old one, then nothing.
        for (int d : { 0, 29, 30, 31, 100, 131 })
        {
            EXPECT_EQ (ring.read (0, (float) d), (float) (pushed - d)) << d;
            EXPECT_EQ (ring.read (1, (float) d), -(float) (pushed - d)) << d;
        }
        EXPECT_FLOAT_EQ (ring.read (0, 29.5f), (float) pushed - 29.5f); // across the seam
        EXPECT_EQ (ring.read (0, 132.0f), 0.0f);
        EXPECT_EQ (ring.read (0, 1200.0f), 0.0f);

        // Once the new store covers every delay, the old one goes back.
        push (1252);
        ring.reserve (1000, now);
        if (! now)
            ASSERT_TRUE (ring.waitForWorker (5000));
        EXPECT_EQ (ring.getNumBytes(), (size_t) 2 * 1252 * sizeof (float));
        EXPECT_EQ (ring.read (0, 1250.0f), (float) (pushed - 1250));

        // Growing again, then a reset: nothing old is read.
        ring.reserve (4000, now);
        if (! now)
        {
            ASSERT_TRUE (ring.waitForWorker (5000));
            ring.reserve (4000, now);
        }
        EXPECT_EQ (ring.getMaximumDelay(), 5000); // held to the ceiling
        ring.reset();
        EXPECT_EQ (ring.read (0, 10.0f), 0.0f);
        EXPECT_EQ (ring.read (0, 2000.0f), 0.0f);
        push (1);
        EXPECT_EQ (ring.read (0, 0.0f), (float) pushed);
        EXPECT_EQ (ring.read (0, 1.0f), 0.0f);
    }
}

namespace
{
// The core with plain settings: feedback off, loop filters open, all wet, 0 dB.
void plain (ZvDelayCore& core, float bpm, float seconds, bool snap)
{
    core.setTempo (bpm);
    core.setTimes (seconds, seconds, snap);
    core.setFeedback (0.0f);
    core.setFilters (0.0f, 1.0f);
    core.setMix (1.0f);
    core.setGain (0.5f);
}

// Runs the core over `seconds` of input in blocks, calling `at` at each block's first
// sample (from it the test changes settings), recording channel 0 and counting the
// allocations made inside process.
struct Runner
{
    ZvDelayCore& core;
    double rate;
    int block;
    std::vector<float> out;
    long allocations = 0;
    long sample = 0;

    void run (double seconds, const std::function<float (long)>& input, const std::function<void (long)>& at)
    {
        const long end = sample + (long) std::lround (seconds * rate);
        juce::AudioBuffer<float> b (2, block);
        while (sample < end)
        {
            const int n = (int) std::min<long> (block, end - sample);
            at (sample);
            for (int i = 0; i < n; ++i)
                b.setSample (0, i, input (sample + i)), b.setSample (1, i, input (sample + i));
            juce::dsp::AudioBlock<float> blk (b);
            auto sub = blk.getSubBlock (0, (size_t) n);
            {
                ScopedAllocationCounter counter;
                core.process (juce::dsp::ProcessContextReplacing<float> (sub));
                allocations += counter.allocations();
            }
            for (int i = 0; i < n; ++i)
                out.push_back (b.getSample (0, i));
            sample += n;
        }
    }
};

struct GrowthCase
{
    double rate;
    int block;
};
} // namespace

class DelayGrowth : public ::testing::TestWithParam<GrowthCase>
{
};

// Tempo 120 -> 10 -> 300 with impulses in flight: at 120 the line holds 4.5 s and a
// quarter; slowing to 10 BPM asks for a longer one, made off the audio thread while an
// echo is on its way, which then lands on time and at full level; a 20 s echo lands at
// 20 s; at 300 BPM a longer time is held to 1.8 s. No allocation in any block.
TEST_P (DelayGrowth, TempoSweepKeepsEchoesOnTime)
{
    const auto c = GetParam();
    const auto coverage = allocationCoverage();
    ZvDelayCore core;
    plain (core, 120.0f, 3.0f, true);
    core.prepare ({ c.rate, (juce::uint32) c.block, 2 });
    plain (core, 120.0f, 3.0f, true);
    core.reset();
    // Far below the old 54 s line: 4.5 s and a quarter.
    EXPECT_LT (core.getLineSamples(), (int) (5.7 * c.rate));
    EXPECT_GE (core.getLineSamples(), (int) (4.5 * c.rate));
    EXPECT_LT (core.getDelayMemoryBytes(), (size_t) (2 * 6.7 * c.rate * sizeof (float)));

    auto s = [&] (double t) { return (long) std::lround (t * c.rate); };
    const long impulses[] = { s (0.5), s (4.0), s (8.0), s (29.0) };
    Runner r { core, c.rate, c.block };
    bool waited = false;
    r.run (31.0,
           [&] (long i) { return std::find (std::begin (impulses), std::end (impulses), i) != std::end (impulses) ? 1.0f : 0.0f; },
           [&] (long i)
           {
               float bpm = i < s (5.0) ? 120.0f : i < s (28.5) ? 10.0f : 300.0f;
               float time = i < s (7.5) ? 3.0f : i < s (28.5) ? 20.0f : 2.5f; // 2.5 s held to 1.8
               const bool snap = (i >= s (7.5) && i < s (7.5) + c.block) || (i >= s (28.5) && i < s (28.5) + c.block);
               plain (core, bpm, time, snap);
               if (bpm == 10.0f && ! waited)
               {
                   // A real-time host's next blocks come later: the worker has made the line. (The
                   // bound only stops a hang: under load or a sanitizer it takes seconds.)
                   waited = true; // setTempo has asked for the longer line
                   ASSERT_TRUE (core.waitForLine (60000));
               }
           });
    ASSERT_EQ ((long) r.out.size(), s (31.0));
    EXPECT_GE (core.getLineSamples(), (int) (20.0 * c.rate));

    struct Echo
    {
        double from, to;
        long at;
    };
    const float first = std::abs (r.out[(size_t) argMaxAbs (r.out.data(), (int) s (3.0), (int) s (3.9))]);
    EXPECT_GT (first, 0.4f);
    // The last: the longest delay at 300 BPM, 1.8 s less the 16 samples the reads keep clear.
    for (auto e : { Echo { 3.0, 3.9, s (3.5) }, Echo { 6.5, 7.4, s (7.0) }, Echo { 27.0, 28.4, s (28.0) },
                    Echo { 29.5, 31.0, s (29.0) + s (1.8) - 16 } })
    {
        SCOPED_TRACE (e.at);
        const int k = argMaxAbs (r.out.data(), (int) s (e.from), (int) s (e.to));
        EXPECT_NEAR (k, e.at, 2);
        EXPECT_NEAR (std::abs (r.out[(size_t) k]), first, 0.02f * first);
    }
    if (coverage.operatorNew)
        EXPECT_EQ (r.allocations, 0);
}

// Time swept with a sine running through, before and after growth: the echoes never
// stop (no 10 ms stretch falls below half the steady level once the first echo is in).
TEST_P (DelayGrowth, TimeSweepHasNoDropout)
{
    const auto c = GetParam();
    const auto coverage = allocationCoverage();
    ZvDelayCore core;
    plain (core, 120.0f, 0.5f, true);
    core.prepare ({ c.rate, (juce::uint32) c.block, 2 });
    plain (core, 120.0f, 0.5f, true);
    core.reset();

    auto s = [&] (double t) { return (long) std::lround (t * c.rate); };
    Runner r { core, c.rate, c.block };
    bool waited = false;
    const double w = juce::MathConstants<double>::twoPi * 330.0 / c.rate;
    r.run (30.0, [&] (long i) { return 0.5f * (float) std::sin (w * (double) i); },
           [&] (long i)
           {
               // At 120 the knob sweeps 0.5 -> 3.5 s and jumps back to 1 s; at 10 BPM the line
               // grows and the knob sweeps on to 11.5 s. Each sweep is slower than real time,
               // so the read never stands still (a read that stops gives a dip, not a gap)
               // and stays on what the line has kept.
               const double t = (double) i / c.rate;
               const float bpm = t < 9.0 ? 120.0f : 10.0f;
               const float time = t < 2.0 ? 0.5f : t < 7.0 ? 0.5f + 0.6f * (float) (t - 2.0) : t < 9.0 ? 1.0f
                                : 1.0f + 0.5f * (float) (t - 9.0);
               plain (core, bpm, time, false);
               if (bpm == 10.0f && ! waited)
               {
                   waited = true; // setTempo has asked for the longer line
                   ASSERT_TRUE (core.waitForLine (60000));
               }
           });
    const double steady = rms (r.out.data(), (int) s (0.6), (int) s (1.0));
    EXPECT_GT (steady, 0.2);
    const long window = s (0.01);
    for (long from = s (0.6); from + window <= (long) r.out.size(); from += window)
        ASSERT_GT (rms (r.out.data(), (int) from, (int) (from + window)), 0.5 * steady) << "at " << (double) from / c.rate << " s";
    if (coverage.operatorNew)
        EXPECT_EQ (r.allocations, 0);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, DelayGrowth,
                          ::testing::Values (GrowthCase { 44100.0, 32 }, GrowthCase { 48000.0, 512 },
                                             GrowthCase { 96000.0, 2048 }, GrowthCase { 48000.0, 37 }),
                          [] (const auto& info)
                          { return std::to_string ((int) info.param.rate) + "Hz_block" + std::to_string (info.param.block); });

// Slowing in the block that needs the longer line: a real-time block holds the time to
// the line it has (the echo comes at the line's end, no read outside it); offline the
// line grows within that block and the echo lands at the full time.
TEST (DelayGrowthOffline, SlowingWithinABlockHoldsTheTimeOrGrowsAtOnce)
{
    const double rate = 48000.0;
    for (bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        ZvDelayCore core;
        plain (core, 120.0f, 1.0f, true);
        core.prepare ({ rate, 1024, 2 });
        core.setOffline (offline);
        plain (core, 120.0f, 1.0f, true);
        core.reset();
        const int held = core.getLineSamples();

        // 10 BPM and a 30 s echo in the same block as the impulse.
        plain (core, 10.0f, 30.0f, true);
        juce::AudioBuffer<float> b (2, 1024);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        juce::dsp::AudioBlock<float> whole (b);
        {
            ScopedAllocationCounter counter;
            core.process (juce::dsp::ProcessContextReplacing<float> (whole));
            if (! offline && allocationCoverage().operatorNew)
                EXPECT_EQ (counter.allocations(), 0);
        }
        if (offline)
            EXPECT_GE (core.getLineSamples(), (int) (30.0 * rate));
        else
            EXPECT_EQ (core.getLineSamples(), held);

        // The rest without letting the worker in between (a bounce runs far faster than
        // real time): in real time the echo is held to the line it had at the impulse.
        std::vector<float> out;
        const int total = (int) (31.0 * rate);
        for (int done = 1024; done < total; done += 1024)
        {
            b.clear();
            plain (core, 10.0f, 30.0f, false);
            core.process (juce::dsp::ProcessContextReplacing<float> (whole));
            for (int i = 0; i < 1024; ++i)
                out.push_back (b.getSample (0, i));
        }
        if (offline)
        {
            const int k = argMaxAbs (out.data(), 0, (int) out.size()) + 1024;
            EXPECT_NEAR (k, (int) (30.0 * rate), 2);
            EXPECT_GT (std::abs (out[(size_t) k - 1024]), 0.5f);
        }
        for (float x : out)
            ASSERT_TRUE (std::isfinite (x));
    }
}
