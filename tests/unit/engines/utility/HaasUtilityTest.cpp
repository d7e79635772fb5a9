// Haas and utility units: delay by the set time once the glide settles, the glide
// itself, width, pan law, gain, power off; and all the new units of the modulation
// and utility kinds under full-scale noise at every rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "tests/support/AllocationCounter.h"
#include "tests/unit/engines/EngineRig.h"

#include <gtest/gtest.h>

using namespace enginerig;

namespace
{
constexpr int haasId = 49001, utilId = 48001;

// out = in delayed by lag samples, read between samples by linear interpolation.
bool isDelayedCopy (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int channel, double lag, float tol)
{
    const int whole = (int) std::floor (lag);
    const float f = (float) (lag - whole);
    for (int i = whole + 1; i < in.getNumSamples(); ++i)
    {
        const float a = in.getSample (channel, i - whole), b = in.getSample (channel, i - whole - 1);
        if (std::abs (out.getSample (channel, i) - (a + f * (b - a))) > tol)
            return false;
    }
    return true;
}

// The knob's ends are 0.00001 and 0.999999, a hair inside 40 ms.
double fortyMs (double rate) { return (0.04 - 0.08 * 0.00001) * rate; }
} // namespace

// Once the 0.13 Hz glide has settled, one channel is delayed by exactly the set time.
TEST (Haas, OneChannelIsDelayedExactlyByTheSetTimeOnceSettled)
{
    struct Case { float knob; double rate; double left, right; };
    for (auto c : { Case { 0.0f, 48000.0, fortyMs (48000.0), 0 }, Case { 1.0f, 48000.0, 0, (0.499999 * 0.08) * 48000.0 },
                    Case { 0.25f, 48000.0, 960, 0 }, Case { 0.75f, 44100.0, 0, 882 }, Case { 0.0f, 22050.0, fortyMs (22050.0), 0 },
                    Case { 1.0f, 192000.0, 0, (0.499999 * 0.08) * 192000.0 }, Case { 0.5f, 48000.0, 0, 0 } })
    {
        SCOPED_TRACE (c.knob);
        SCOPED_TRACE (c.rate);
        Rig rig;
        auto e = rig.make<HaasEngine> (haasId, { { "b0", c.knob } }, c.rate);
        auto settle = noise (2, (int) (c.rate * 20.0), 3, 0.1f);
        run (*e, settle, 512);
        auto in = noise (2, 16384, 8);
        auto out = in;
        run (*e, out, 512);
        const float tol = 2.0e-3f; // the last sliver of the 0.1-sample settle
        EXPECT_TRUE (isDelayedCopy (in, out, 0, c.left, tol));
        EXPECT_TRUE (isDelayedCopy (in, out, 1, c.right, tol));
    }
}

TEST (Haas, AJumpGlidesOverSecondsAndPowerOffPassesTheInput)
{
    Rig rig;
    const double rate = 48000.0;
    auto e = rig.make<HaasEngine> (haasId, { { "b0", 0.0f } }, rate);
    juce::AudioBuffer<float> b (2, (int) (rate * 20.0));
    b.clear();
    run (*e, b, 512);
    EXPECT_NEAR (e->getCore().core.getSmoothedDelay (0), fortyMs (rate), 0.1);

    rig.set (haasId, "b0", 1.0f);
    juce::AudioBuffer<float> s (2, (int) (rate * 0.5));
    s.clear();
    run (*e, s, 512);
    const float left = e->getCore().core.getSmoothedDelay (0), right = e->getCore().core.getSmoothedDelay (1);
    // Half a second into a 1.2 s time constant: a third of the way, not there yet.
    EXPECT_GT (left, 1000.0f);
    EXPECT_LT (left, 1500.0f);
    EXPECT_GT (right, 400.0f);
    EXPECT_LT (right, 900.0f);

    rig.set (haasId, "a", 0);
    auto settle = noise (2, 9600, 1);
    run (*e, settle, 512);
    auto in = noise (2, 4096, 2);
    auto out = in;
    run (*e, out, 512);
    EXPECT_TRUE (isDelayedCopy (in, out, 0, 0, 1.0e-6f));
    EXPECT_TRUE (isDelayedCopy (in, out, 1, 0, 1.0e-6f));

    // A mono lane uses the left line alone.
    Rig mono;
    auto m = mono.make<HaasEngine> (haasId, { { "b0", 0.0f } }, rate, 512, 1);
    juce::AudioBuffer<float> one (1, (int) (rate * 20.0));
    one.clear();
    run (*m, one, 512);
    auto in1 = noise (1, 8192, 4);
    auto out1 = in1;
    run (*m, out1, 512);
    EXPECT_TRUE (isDelayedCopy (in1, out1, 0, fortyMs (rate), 2.0e-3f));
}

//==============================================================================
TEST (Utility, DefaultsPassTheInputAndWidthPanGainDoWhatTheySay)
{
    const double rate = 48000.0;
    auto in = noise (2, 9600, 12);
    struct Case
    {
        Props props;
        std::function<std::pair<float, float> (float, float)> expected;
    };
    const float g12 = juce::Decibels::decibelsToGain (12.0f), gm12 = juce::Decibels::decibelsToGain (-12.0f);
    const Case cases[] = {
        { {}, [] (float l, float r) { return std::pair { l, r }; } },
        { { { "d0", 0.0f } }, [] (float l, float r) { return std::pair { 0.5f * (l + r), 0.5f * (l + r) }; } },
        { { { "d0", 1.0f } }, [] (float l, float r) {
              const float m = 0.5f * (l + r), s = 0.5f * (l - r);
              return std::pair { (2.0f * m + 4.0f * s) / 3.0f, (2.0f * m - 4.0f * s) / 3.0f }; } },
        { { { "c0", 0.0f } }, [] (float l, float) { return std::pair { l, 0.0f }; } },
        { { { "c0", 1.0f } }, [] (float, float r) { return std::pair { 0.0f, r }; } },
        { { { "b0", 0.0f } }, [gm12] (float l, float r) { return std::pair { gm12 * l, gm12 * r }; } },
        { { { "b0", 1.0f } }, [g12] (float l, float r) { return std::pair { g12 * l, g12 * r }; } },
        { { { "a", 0 }, { "b0", 1.0f }, { "d0", 0.0f } }, [] (float l, float r) { return std::pair { l, r }; } },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (index++);
        Rig rig;
        auto e = rig.make<UtilEngine> (utilId, c.props, rate);
        auto out = in;
        run (*e, out, 256);
        float worst = 0.0f;
        for (int i = 4800; i < 9600; ++i)
        {
            const auto [l, r] = c.expected (in.getSample (0, i), in.getSample (1, i));
            worst = std::max ({ worst, std::abs (out.getSample (0, i) - l), std::abs (out.getSample (1, i) - r) });
        }
        EXPECT_LT (worst, 1.0e-3f);
    }
}

TEST (Utility, GainAndWidthRampRatherThanJump)
{
    const double rate = 48000.0;
    Rig rig;
    auto e = rig.make<UtilEngine> (utilId, {}, rate);
    juce::AudioBuffer<float> warm (2, 512);
    warm.clear();
    run (*e, warm, 512);

    // Gain 0 dB -> -12 dB over 30 ms (1440 samples) on a steady input.
    rig.set (utilId, "b0", 0.0f);
    juce::AudioBuffer<float> b (2, 2880);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 2880);
    run (*e, b, 64);
    EXPECT_NEAR (b.getSample (0, 720), 0.5f * (1.0f + juce::Decibels::decibelsToGain (-12.0f)), 0.02f);
    EXPECT_NEAR (b.getSample (0, 2000), juce::Decibels::decibelsToGain (-12.0f), 1.0e-4f);

    // Width 1 -> 0 over floor (0.001 x 48000) = 48 steps of 64 samples: on (1, -1) the
    // side falls a step at a time and is gone after 48 x 64 samples.
    rig.set (utilId, "b0", 0.5f);
    rig.set (utilId, "d0", 0.0f);
    juce::AudioBuffer<float> w (2, 4096);
    juce::FloatVectorOperations::fill (w.getWritePointer (0), 1.0f, 4096);
    juce::FloatVectorOperations::fill (w.getWritePointer (1), -1.0f, 4096);
    Rig fresh;
    auto f = fresh.make<UtilEngine> (utilId, {}, rate);
    run (*f, warm, 512);
    fresh.set (utilId, "d0", 0.0f);
    run (*f, w, 4096);
    EXPECT_NEAR (w.getSample (0, 0), 47.0f / 48.0f, 1.0e-3f);
    EXPECT_NEAR (w.getSample (0, 64 * 24), 23.0f / 48.0f, 1.0e-3f);
    EXPECT_NEAR (w.getSample (0, 64 * 48), 0.0f, 1.0e-4f);
}

//==============================================================================
// Every new unit through the factory, with its knobs modulated, at four rates, mono
// and stereo, odd blocks, full-scale noise: finite out, no denormals,
// and no allocation on the audio thread.
TEST (NewModAndUtilityUnits, FullScaleNoiseAtEveryRateIsFiniteAndDoesNotAllocate)
{
    for (int type : { 17, 22, 23, 34, 48, 49 })
        for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
            for (int channels : { 1, 2 })
            {
                SCOPED_TRACE ("type " + std::to_string (type) + " at " + std::to_string (rate));
                Rig rig;
                rig.data.sourceValues.publish (10001, 0.7f);
                rig.data.isPlaying = true;
                const int id = type * 1000 + 1;
                juce::ValueTree unit ("F" + juce::String (id));
                for (const char* letter : { "b", "c", "d", "e", "f", "g", "h" })
                {
                    unit.setProperty (juce::String (letter) + "0", 0.9f, nullptr);
                    unit.setProperty (juce::String (letter) + "1", 10001, nullptr);
                    unit.setProperty (juce::String (letter) + "2", -100, nullptr);
                }
                rig.master.appendChild (unit, nullptr);
                auto e = createFxEngine (id, rig.master, rig.data);
                e->prepare ({ rate, 512, (juce::uint32) channels });

                auto b = noise (channels, 16384, type);
                long allocations = 0;
                {
                    zvtest::ScopedAllocationCounter counter;
                    const int sizes[] = { 1, 13, 512, 257, 100, 511, 64 };
                    int start = 0, k = 0;
                    while (start < b.getNumSamples())
                    {
                        const int n = juce::jmin (sizes[k++ % 7], b.getNumSamples() - start);
                        rig.data.ppqPosition = (float) start / 24000.0f;
                        run (*e, b, n, start, n);
                        start += n;
                    }
                    allocations = counter.allocations();
                }
                EXPECT_EQ (allocations, 0);
                EXPECT_TRUE (finiteAndNoDenormals (b));
                for (int c = 0; c < channels; ++c)
                    EXPECT_LT (b.getMagnitude (c, 0, b.getNumSamples()), 16.0f);
            }
}
