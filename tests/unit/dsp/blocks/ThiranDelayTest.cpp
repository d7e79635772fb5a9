// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/ThiranDelay.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Our line against JUCE's Thiran line through the same noise, in blocks of changing
// length, the delay changed between blocks: every sample equal.
void expectSameAsJuce (int maximum, const std::vector<float>& delays, int channels)
{
    ThiranDelay ours (maximum);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> reference (maximum);
    const juce::dsp::ProcessSpec spec { 48000.0, 4096, (juce::uint32) channels };
    ours.prepare (spec);
    reference.prepare (spec);

    std::mt19937 gen (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    const int lengths[] { 1, 7, 128, 4096, 333, 2, 1000 };
    juce::AudioBuffer<float> in (channels, 4096), outOurs (channels, 4096), outRef (channels, 4096);
    long sample = 0;
    for (float d : delays)
    {
        ours.setDelay (d);
        reference.setDelay (d);
        for (int n : lengths)
        {
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    in.setSample (ch, i, dist (gen));
            const auto input = juce::dsp::AudioBlock<const float> (in).getSubBlock (0, (size_t) n);
            auto a = juce::dsp::AudioBlock<float> (outOurs).getSubBlock (0, (size_t) n);
            auto b = juce::dsp::AudioBlock<float> (outRef).getSubBlock (0, (size_t) n);
            ours.process (input, a);
            reference.process (juce::dsp::ProcessContextNonReplacing<float> (input, b));
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i))
                        << "delay " << d << ", channel " << ch << ", sample " << sample + i;
            sample += n;
        }
    }
}
} // namespace

TEST (ThiranDelay, SameSamplesAsJucesThiranLine)
{
    // Whole delays take the copying path, fractions and zero the interpolating one;
    // switching between them keeps one history.
    expectSameAsJuce (96, { 96.0f, 0.0f, 1.0f, 44.0f, 2.7f, 0.3f, 13.5f, 95.0f, 12.0f }, 2);
    expectSameAsJuce (4000, { 4000.0f, 3999.25f, 1.0f, 2048.0f }, 1);
    expectSameAsJuce (1, { 1.0f, 0.5f, 0.0f, 1.0f }, 2);
}

TEST (ThiranDelay, WholeDelayIsThePlainInputThatManySamplesAgo)
{
    ThiranDelay line (700);
    line.prepare ({ 48000.0, 2048, 1 });
    line.setDelay (600.0f);
    juce::AudioBuffer<float> in (1, 2048), out (1, 2048);
    for (int i = 0; i < 2048; ++i)
        in.setSample (0, i, (float) (i + 1));
    juce::dsp::AudioBlock<float> o (out);
    line.process (juce::dsp::AudioBlock<const float> (in), o);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (out.getSample (0, i), i < 600 ? 0.0f : (float) (i - 599)) << i;
}
