// The delay line's block read against its own sample-by-sample push and pop: every value
// the same, with the channels in step, after a block that wrote one channel only (the
// channels' positions apart), on a mono line, and at delays from 0 to the maximum.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/FastDelayLine.h"

#include <gtest/gtest.h>

#include <vector>

TEST (FastDelayLine, BlockPushAndReadMatchesSampleBySample)
{
    constexpr int maxDelay = 300;
    struct Step
    {
        int channels, n;
    };
    const std::vector<Step> steps { { 2, 64 }, { 2, 1 }, { 1, 37 }, { 2, 128 }, { 2, 200 }, { 1, 5 }, { 1, 90 }, { 2, 77 }, { 2, 400 } };

    for (const int lineChannels : { 1, 2 })
    {
        SCOPED_TRACE (lineChannels);
        FastDelayLine byBlock (maxDelay), bySample (maxDelay);
        const juce::dsp::ProcessSpec spec { 48000.0, 512, (juce::uint32) lineChannels };
        byBlock.prepare (spec);
        bySample.prepare (spec);

        juce::Random random (99);
        for (const auto& step : steps)
        {
            const int channels = juce::jmin (step.channels, lineChannels);
            std::vector<int> whole ((size_t) step.n);
            std::vector<float> frac ((size_t) step.n), delays ((size_t) step.n);
            for (int i = 0; i < step.n; ++i)
            {
                // Whole delays now and then, the ends of the range included.
                const int pick = random.nextInt (6);
                const float d = pick == 0 ? 0.0f : pick == 1 ? (float) maxDelay : pick == 2 ? (float) random.nextInt (maxDelay)
                                                                                               : random.nextFloat() * (float) maxDelay;
                delays[(size_t) i] = d;
                whole[(size_t) i] = (int) d;
                frac[(size_t) i] = d - (float) whole[(size_t) i];
            }

            juce::AudioBuffer<float> a (channels, step.n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < step.n; ++i)
                    a.setSample (c, i, random.nextFloat() - 0.5f);
            juce::AudioBuffer<float> b (a);

            juce::dsp::AudioBlock<float> block (a);
            byBlock.pushAndRead (block, whole.data(), frac.data());
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < step.n; ++i)
                {
                    bySample.pushSample (c, b.getSample (c, i));
                    b.setSample (c, i, bySample.popSample (c, delays[(size_t) i]));
                }

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < step.n; ++i)
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
        }
    }
}
