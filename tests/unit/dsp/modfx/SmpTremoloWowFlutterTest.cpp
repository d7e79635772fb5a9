// The sample tremolo and wow/flutter cores, as their owning engines drive them: blend,
// LFO shape, per-block rate steps, delay bounds measured on a ramp signal, and safety
// under full-scale noise at every rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/FastSine.h"
#include "dsp/blocks/FastTanh.h"
#include "dsp/modfx/ZvSmpTremolo.h"
#include "dsp/modfx/ZvWowFlutter.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
void run (juce::dsp::ProcessorBase& p, juce::AudioBuffer<float>& buffer, int start, int n)
{
    juce::dsp::AudioBlock<float> block (buffer);
    auto sub = block.getSubBlock ((size_t) start, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> context (sub);
    p.process (context);
}

juce::AudioBuffer<float> noise (int channels, int n, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return b;
}

bool finiteAndNoDenormals (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (c, i);
            if (! std::isfinite (x) || (x != 0.0f && std::abs (x) < FLT_MIN))
                return false;
        }
    return true;
}
} // namespace

TEST (FastSine, MatchesLibrarySineOverManyCycles)
{
    double worst = 0.0;
    for (int i = -40000; i <= 40000; ++i)
    {
        const float p = (float) i * 0.000237f;
        worst = std::max (worst, std::abs ((double) fastSin2Pi (p) - std::sin (2.0 * M_PI * (double) p)));
        worst = std::max (worst, std::abs ((double) fastCos2Pi (p) - std::cos (2.0 * M_PI * (double) p)));
    }
    // Phases up to about 10 cycles: the float phase itself carries about 1e-6 cycles of error.
    EXPECT_LT (worst, 5.0e-6);
}

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Phases where the fold onto half a cycle changes its mind: around whole and half cycles,
// for negative phases, near and past 2^23 (where a float is whole and an int cast would
// overflow), at the extremes, and many at random over 60 octaves.
std::vector<float> foldPhases()
{
    std::vector<float> phases { 0.0f, -0.0f, 0.25f, -0.25f, 0.5f, -0.5f, 0.75f, -0.75f, 1.0f, -1.0f, 1.5f, -1.5f,
                                8388607.5f, -8388607.5f, 8388608.0f, -8388608.0f, 8388609.0f, -8388609.0f,
                                1.0e9f, -1.0e9f, 3.0e38f, -3.0e38f, FLT_MIN, -FLT_MIN, 1.0e-40f, -1.0e-40f };
    for (float base : { 0.0f, 0.25f, 0.5f, 1.0f, 2.0f, -3.0f, 4096.5f, -65536.25f, 4194304.0f, -4194303.5f })
    {
        // The floats just above and below each.
        float up = base, down = base;
        for (int k = 0; k < 40; ++k)
        {
            phases.push_back (up = std::nextafter (up, 1.0e30f));
            phases.push_back (down = std::nextafter (down, -1.0e30f));
        }
        for (float h : { base - 0.5f, base + 0.5f })
            phases.push_back (std::nextafter (h, 0.0f)), phases.push_back (h), phases.push_back (std::nextafter (h, 2.0f * h));
    }
    juce::Random random (77);
    for (int i = 0; i < 200000; ++i)
        phases.push_back ((random.nextFloat() - 0.5f) * std::pow (2.0f, (float) (i % 60) - 20.0f));
    return phases;
}
} // namespace

// The fold onto half a cycle is done without std::floor, so that loops over the sine
// vectorise; it must give every bit the library's floor gives, or stored renderings of the
// effects built on it drift.
TEST (FastSine, FoldsLikeTheLibraryFloorBitForBit)
{
    auto withFloor = [] (float p)
    {
        const float x = p - std::floor (p + 0.5f);
        const float a = std::abs (x);
        const float q = a < 0.25f ? a : 0.5f - a;
        const float t = q * 6.2831853f;
        const float t2 = t * t;
        const float s = t * (1.0f + t2 * (-1.6666667e-1f + t2 * (8.3333333e-3f
                      + t2 * (-1.9841270e-4f + t2 * (2.7557319e-6f + t2 * -2.5052108e-8f)))));
        return std::copysign (s, x);
    };

    const auto phases = foldPhases();
    // Through a loop, as the effects call it, and one by one.
    std::vector<float> looped (phases.size());
    for (size_t i = 0; i < phases.size(); ++i)
        looped[i] = fastSin2Pi (phases[i]);
    for (size_t i = 0; i < phases.size(); ++i)
    {
        const float p = phases[i];
        ASSERT_EQ (bitsOf (looped[i]), bitsOf (withFloor (p))) << "phase " << p;
        ASSERT_EQ (bitsOf (fastCos2Pi (p)), bitsOf (withFloor (p + 0.25f))) << "phase " << p;
    }
}

#if defined(__SSE2__)
// Four lanes at a time, every lane must give the scalar sine's bits: with phases of every
// kind side by side, and four at a time from 0..1, where the fold takes its short way.
TEST (FastSine, FourLanesGiveTheScalarBits)
{
    auto phases = foldPhases();
    for (int i = 0; i < 100000; ++i)
        phases.push_back ((float) i / 100000.0f);
    juce::Random random (5);
    for (int i = 0; i < 100000; ++i)
        phases.push_back (random.nextFloat() * 1.2f - 0.1f);
    for (float p : { 0.49999997f, 0.5f, 0.99999994f, 1.0f, 0.24999999f, 0.75000006f })
        for (int k = 0; k < 4; ++k)
            phases.push_back (p);
    phases.push_back (std::numeric_limits<float>::quiet_NaN());
    phases.push_back (std::numeric_limits<float>::infinity());

    int shortWays = 0;
    for (size_t k = 0; k + 4 <= phases.size(); k += 4)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, fastSin2Pi4 (_mm_loadu_ps (phases.data() + k)));
        bool inUnit = true;
        for (size_t j = 0; j < 4; ++j)
        {
            const float p = phases[k + j];
            inUnit = inUnit && p >= 0.0f && p <= 1.0f;
            const float want = fastSin2Pi (p);
            if (std::isnan (want))
                ASSERT_TRUE (std::isnan (out[j])) << "phase " << p;
            else
                ASSERT_EQ (bitsOf (out[j]), bitsOf (want)) << "phase " << p;
        }
        shortWays += inUnit;
    }
    EXPECT_GT (shortWays, 25000);
}
#endif

// ---------------------------------------------------------------- sample tremolo
TEST (SmpTremolo, DepthZeroPassesTheInputAndDepthOneFollowsTheRaisedCosine)
{
    const double rate = 48000.0;
    ZvSmpTremolo trem;
    trem.prepare ({ rate, 256, 2 });

    trem.setDepth (0.0f);
    trem.reset(); // depth snapped to 0
    auto input = noise (2, 2048, 3);
    auto out = input;
    for (int s = 0; s < 2048; s += 256)
        run (trem, out, s, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_FLOAT_EQ (out.getSample (c, i), input.getSample (c, i));

    // Full depth on a steady signal: every channel carries g (phase) exactly, phase
    // advancing by rate / fs per sample from 0.
    const float hz = 5.0f;
    trem.setRate (hz, false);
    trem.setDepth (1.0f);
    trem.reset();
    ASSERT_FLOAT_EQ (trem.getDepth(), 1.0f);
    juce::AudioBuffer<float> dc (3, 48000);
    ZvSmpTremolo three;
    three.prepare ({ rate, 128, 3 });
    three.setRate (hz, false);
    three.setDepth (1.0f);
    three.reset(); // rate and depth snapped, phase 0
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (dc.getWritePointer (c), 0.5f, 48000);
    for (int s = 0; s < 48000; s += 100)
        run (three, dc, s, 100);

    double worst = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        const double phase = std::fmod ((double) (i + 1) * hz / rate, 1.0);
        const double expected = 0.5 * (0.5 * std::cos (2.0 * M_PI * phase) + 0.5);
        worst = std::max (worst, std::abs (dc.getSample (0, i) - expected));
        ASSERT_EQ (dc.getSample (1, i), dc.getSample (0, i));
        ASSERT_EQ (dc.getSample (2, i), dc.getSample (0, i));
    }
    EXPECT_LT (worst, 2.0e-3);
}

TEST (SmpTremolo, RateStepsOncePerBlockAndDepthOncePerCall)
{
    for (int blockSize : { 17, 128, 1024 })
    {
        SCOPED_TRACE (blockSize);
        ZvSmpTremolo trem;
        trem.prepare ({ 48000.0, 1024, 2 });
        ASSERT_FLOAT_EQ (trem.getRate(), 0.5f);
        trem.setRate (10.5f, true);
        EXPECT_TRUE (trem.getPhasor().synced);

        juce::AudioBuffer<float> buffer (2, blockSize);
        const int steps = 24; // floor (0.0005 x 48000)
        for (int b = 1; b <= steps; ++b)
        {
            buffer.clear();
            run (trem, buffer, 0, blockSize);
            ASSERT_NEAR (trem.getRate(), 0.5f + 10.0f * (float) b / (float) steps, 1.0e-4f);
        }
        run (trem, buffer, 0, blockSize);
        EXPECT_FLOAT_EQ (trem.getRate(), 10.5f);
    }

    // 240 steps (floor (0.005 x 48000)) from 0.1 to 1, one per setDepth, whatever is processed between.
    ZvSmpTremolo trem;
    trem.prepare ({ 48000.0, 128, 2 });
    ASSERT_FLOAT_EQ (trem.getDepth(), 0.1f);
    for (int k = 1; k <= 120; ++k)
        trem.setDepth (1.0f);
    EXPECT_NEAR (trem.getDepth(), 0.55f, 1.0e-4f);
    for (int k = 0; k < 120; ++k)
        trem.setDepth (1.0f);
    EXPECT_FLOAT_EQ (trem.getDepth(), 1.0f);
}

// ---------------------------------------------------------------- wow/flutter
namespace
{
// Feeds a ramp x[i] = i: linear interpolation reads it exactly, so the delay in
// samples of every output sample is i - y[i].
std::vector<float> measuredDelays (ZvWowFlutter& core, int channels, int n, int blockSize, int channel = 0)
{
    juce::AudioBuffer<float> ramp (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            ramp.setSample (c, i, (float) i);
    for (int s = 0; s < n; s += blockSize)
        run (core, ramp, s, juce::jmin (blockSize, n - s));
    std::vector<float> d ((size_t) n);
    for (int i = 0; i < n; ++i)
        d[(size_t) i] = (float) i - ramp.getSample (channel, i);
    return d;
}
} // namespace

TEST (WowFlutter, NoDepthPassesTheSignalUnchanged)
{
    ZvWowFlutter core;
    core.prepare ({ 48000.0, 512, 2 });
    core.setRates (3.0f, 40.0f);
    core.setModAmounts (0.0f, 1.0f);
    auto input = noise (2, 4096, 7);
    auto out = input;
    for (int s = 0; s < 4096; s += 512)
        run (core, out, s, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (out.getSample (c, i), input.getSample (c, i));

    // From full depth back to 0: the amount glides out and the follower settles, then
    // the delay is gone again.
    core.setModAmounts (1.0f, 0.0f);
    auto d = measuredDelays (core, 2, 48000, 512);
    EXPECT_GT (*std::max_element (d.begin(), d.end()), 100.0f);
    core.setModAmounts (0.0f, 0.0f);
    d = measuredDelays (core, 2, 48000, 512);
    EXPECT_LT (std::abs (d.back()), 0.01f);
}

// Wow alone: a raised sine between 0 and D = 0.1 x min (0.05 fs, 10000) samples, at the
// wow rate; flutter bends it but stays inside the same bounds. Both channels alike.
TEST (WowFlutter, DelaySweepsBetweenZeroAndItsDepthAtEveryRate)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        const float depth = (float) (0.1 * std::min (0.05 * rate, 10000.0));
        const int n = (int) (2.0 * rate);

        ZvWowFlutter wowOnly;
        wowOnly.prepare ({ rate, 333, 2 });
        EXPECT_FLOAT_EQ (wowOnly.getDepthSamples(), depth);
        wowOnly.setRates (2.0f, 20.0f);
        wowOnly.setModAmounts (1.0f, 0.0f);
        const auto d = measuredDelays (wowOnly, 2, n, 333);
        const auto right = [&] {
            ZvWowFlutter twin;
            twin.prepare ({ rate, 333, 2 });
            twin.setRates (2.0f, 20.0f);
            twin.setModAmounts (1.0f, 0.0f);
            return measuredDelays (twin, 2, n, 333, 1);
        }();

        float lo = FLT_MAX, hi = -FLT_MAX;
        int crossings = 0;
        const float tol = 0.02f + depth * 1.0e-4f;
        for (int i = n / 2; i < n; ++i)
        {
            ASSERT_GE (d[(size_t) i], -tol);
            ASSERT_LE (d[(size_t) i], depth + tol);
            ASSERT_NEAR (d[(size_t) i], right[(size_t) i], tol);
            lo = std::min (lo, d[(size_t) i]);
            hi = std::max (hi, d[(size_t) i]);
            if ((d[(size_t) i - 1] < 0.5f * depth) != (d[(size_t) i] < 0.5f * depth))
                ++crossings;
        }
        EXPECT_GT (hi, 0.95f * depth);
        EXPECT_LT (lo, 0.05f * depth);
        EXPECT_EQ (crossings, 4); // two cycles of 2 Hz in one second

        ZvWowFlutter both;
        both.prepare ({ rate, 333, 2 });
        both.setRates (2.0f, 20.0f);
        both.setModAmounts (1.0f, 1.0f);
        const auto f = measuredDelays (both, 2, n, 333);
        float apart = 0.0f;
        for (int i = n / 2; i < n; ++i)
        {
            ASSERT_GE (f[(size_t) i], -tol);
            ASSERT_LE (f[(size_t) i], depth + tol);
            apart = std::max (apart, std::abs (f[(size_t) i] - d[(size_t) i]));
        }
        // 0.9 rad of phase modulation moves the delay by a good part of its range.
        EXPECT_GT (apart, 0.1f * depth);
    }
}

// ---------------------------------------------------------------- both cores
TEST (SmpTremoloWowFlutter, FullScaleNoiseAtEveryRateIsFiniteAndDoesNotAllocate)
{
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (rate);
            ZvSmpTremolo trem;
            ZvWowFlutter wow;
            trem.prepare ({ rate, 256, (juce::uint32) channels });
            wow.prepare ({ rate, 256, (juce::uint32) channels });
            auto buffer = noise (channels, 8192, (juce::int64) rate);
            buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (0, 101, std::numeric_limits<float>::infinity());

            long allocations = 0;
            {
                zvtest::ScopedAllocationCounter counter;
                int start = 0, k = 0;
                // Odd sizes, and blocks longer than prepared.
                const int sizes[] = { 1, 7, 255, 256, 257, 600, 33 };
                while (start < 8192)
                {
                    const int n = juce::jmin (sizes[k++ % 7], 8192 - start);
                    trem.setRate ((float) k * 3.0f, k % 2 == 0);
                    trem.setDepth (k % 3 == 0 ? 1.0f : 0.3f);
                    wow.setRates (6.0f, 80.0f);
                    wow.setModAmounts (1.0f, 1.0f);
                    run (trem, buffer, start, n);
                    run (wow, buffer, start, n);
                    start += n;
                }
                allocations = counter.allocations();
            }
            EXPECT_EQ (allocations, 0);

            // NaN in the signal stays where it was put; after it has left the delay line
            // everything is finite.
            auto clean = noise (channels, 48000, 11);
            trem.reset();
            for (int s = 0; s < 48000; s += 251)
            {
                run (trem, clean, s, juce::jmin (251, 48000 - s));
                run (wow, clean, s, juce::jmin (251, 48000 - s));
            }
            auto tail = juce::AudioBuffer<float> (clean.getArrayOfWritePointers(), channels, 24000, 24000);
            EXPECT_TRUE (finiteAndNoDenormals (tail));
        }
}

TEST (FastTanh, StaysWithinItsBoundOfTheLibraryTanh)
{
    double worst = 0.0;
    for (int i = -200000; i <= 200000; ++i)
    {
        const float x = (float) i * 1.0e-4f;
        worst = std::max (worst, std::abs ((double) fastTanh (x) - std::tanh ((double) x)));
    }
    EXPECT_LT (worst, 8.0e-6);
    for (float x : { 1.0e6f, -1.0e30f, std::numeric_limits<float>::infinity() })
        EXPECT_EQ (std::abs (fastTanh (x)), 1.0f);
}
