// The ramp of our own against juce::SmoothedValue: every value bit for bit, taken one at a
// time or a block at a time, through target changes mid-ramp, ramps shorter and longer
// than a block, re-lengthened ramps and snaps.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Reference = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

struct Scenario
{
    const char* name;
    std::vector<int> lengths; // ramp lengths in steps the run picks from (0: none)
    std::vector<int> blocks;  // block lengths the run picks from
    bool byBlock;             // forEach rather than getNextValue
};
} // namespace

TEST (LinearRamp, GivesTheReferenceRampsValuesBitForBit)
{
    const std::vector<Scenario> scenarios {
        { "short ramps, long blocks, by block", { 1, 2, 3, 14 }, { 64, 128, 2048, 1 }, true },
        { "long ramps, short blocks, by block", { 479, 480, 2205 }, { 1, 7, 32, 128, 333 }, true },
        { "mixed, by block", { 0, 1, 13, 240, 441 }, { 1, 2, 5, 13, 14, 15, 240, 512 }, true },
        { "mixed, value by value", { 0, 1, 13, 240, 441 }, { 1, 3, 13, 14, 100 }, false },
    };

    for (const auto& sc : scenarios)
    {
        SCOPED_TRACE (sc.name);
        juce::Random rng (321);
        Reference ref;
        LinearRamp ramp;
        std::vector<float> got, want;
        for (int event = 0; event < 3000; ++event)
        {
            const int action = rng.nextInt (10);
            if (action == 0)
            {
                const int steps = sc.lengths[(size_t) rng.nextInt ((int) sc.lengths.size())];
                ref.reset (steps);
                ramp.reset (steps);
            }
            else if (action == 1)
            {
                const float v = rng.nextFloat() * 4.0f - 2.0f;
                ref.setCurrentAndTargetValue (v);
                ramp.setCurrentAndTargetValue (v);
            }
            else if (action < 6)
            {
                // Now and then the same target again, which must not restart the ramp.
                const float v = action == 5 ? ref.getTargetValue() : rng.nextFloat() * 20.0f - 10.0f;
                ref.setTargetValue (v);
                ramp.setTargetValue (v);
            }

            const int n = sc.blocks[(size_t) rng.nextInt ((int) sc.blocks.size())];
            want.assign ((size_t) n, 0.0f);
            got.assign ((size_t) n, -99.0f);
            for (auto& w : want)
                w = ref.getNextValue();
            if (sc.byBlock)
                ramp.forEach (n, [&] (int i, float v) { got[(size_t) i] = v; });
            else
                for (auto& g : got)
                    g = ramp.getNextValue();

            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (got[(size_t) i], want[(size_t) i]))
                    << "event " << event << " value " << i << ": " << got[(size_t) i] << " instead of " << want[(size_t) i];
            ASSERT_EQ (ramp.isSmoothing(), ref.isSmoothing()) << "event " << event;
            ASSERT_TRUE (sameBits (ramp.getCurrentValue(), ref.getCurrentValue())) << "event " << event;
            ASSERT_TRUE (sameBits (ramp.getTargetValue(), ref.getTargetValue())) << "event " << event;
        }
    }
}

TEST (LinearRamp, SampleRateLengthAndZeroLengthJumps)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Reference ref;
        LinearRamp ramp;
        ref.reset (rate, 0.01);
        ramp.reset (rate, 0.01);
        ref.setTargetValue (1.0f);
        ramp.setTargetValue (1.0f);
        int steps = 0;
        for (; ramp.isSmoothing(); ++steps)
            ASSERT_TRUE (sameBits (ramp.getNextValue(), ref.getNextValue()));
        EXPECT_EQ (steps, (int) std::floor (0.01 * rate));
        EXPECT_FALSE (ref.isSmoothing());
    }

    // Without a length a new target is taken at once.
    LinearRamp ramp;
    ramp.setTargetValue (0.25f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 0.25f);
    EXPECT_EQ (ramp.getNextValue(), 0.25f);
}

// Every channel of forEachChannel sees the values one forEach gives, and the ramp ends where
// that forEach leaves it, with no channel too.
TEST (LinearRamp, EachChannelTakesTheSameBlockOfValues)
{
    for (size_t channels : { size_t { 0 }, size_t { 1 }, size_t { 3 } })
        for (int n : { 1, 5, 64 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, " << n << " values");
            LinearRamp one;
            one.reset (20);
            one.setTargetValue (0.7f);
            one.forEach (3, [] (int, float) {});
            LinearRamp each = one;

            std::vector<float> expected ((size_t) n);
            one.forEach (n, [&] (int i, float v) { expected[(size_t) i] = v; });
            std::vector<std::vector<float>> got (channels, std::vector<float> ((size_t) n, -1.0f));
            each.forEachChannel (channels, n, [&] (size_t ch)
            {
                float* out = got[ch].data();
                return [out] (int i, float v) { out[i] = v; };
            });

            for (size_t ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (got[ch][(size_t) i], expected[(size_t) i])) << "channel " << ch << " value " << i;
            EXPECT_TRUE (sameBits (each.getCurrentValue(), one.getCurrentValue()));
            EXPECT_EQ (each.isSmoothing(), one.isSmoothing());
            EXPECT_TRUE (sameBits (each.getNextValue(), one.getNextValue()));
        }
}
