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
    // Both lines get the same maximum, spec, delays and input, so any difference comes from the
    // processing itself.
    ThiranDelay ours (maximum);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> reference (maximum);
    const juce::dsp::ProcessSpec spec { 48000.0, 4096, (juce::uint32) channels };
    ours.prepare (spec);
    reference.prepare (spec);

    // The fixed seed makes a failing sample come up again on the next run.
    std::mt19937 gen (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    const int lengths[] { 1, 7, 128, 4096, 333, 2, 1000 };
    juce::AudioBuffer<float> in (channels, 4096), outOurs (channels, 4096), outRef (channels, 4096);
    // Counts samples over all blocks and delays, so a failure message gives the position in the
    // whole run.
    long sample = 0;
    // Neither line is reset between delays: each new delay reads history written under the
    // previous one, 5567 samples per delay.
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
            // A failed ASSERT leaves this helper only; the caller goes on to its next
            // configuration.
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
    // The delays reach the full maximum, and the 4096-sample block is longer than the line's 4000,
    // so a single call has to go right round the history.
    expectSameAsJuce (4000, { 4000.0f, 3999.25f, 1.0f, 2048.0f }, 1);
    // The shortest line in the test, where blocks are up to 4096 times longer than the maximum
    // delay.
    expectSameAsJuce (1, { 1.0f, 0.5f, 0.0f, 1.0f }, 2);
}

TEST (ThiranDelay, WholeDelayIsThePlainInputThatManySamplesAgo)
{
    ThiranDelay line (700);
    line.prepare ({ 48000.0, 2048, 1 });
    line.setDelay (600.0f);
    juce::AudioBuffer<float> in (1, 2048), out (1, 2048);
    // Counting from 1 keeps 0 out of the input, so a 0 in the output can only mean history from
    // before the first sample. At i = 600 the output is 1, the first input.
    for (int i = 0; i < 2048; ++i)
        in.setSample (0, i, (float) (i + 1));
    juce::dsp::AudioBlock<float> o (out);
    line.process (juce::dsp::AudioBlock<const float> (in), o);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (out.getSample (0, i), i < 600 ? 0.0f : (float) (i - 599)) << i;
}

// A glide from one whole delay to another crossfades linearly from the old delay's samples
// to the new one's, in place as well; a target asked during a glide follows it; a fraction
// jumps; a reset lands on the target.
TEST (ThiranDelay, GlideCrossfadesBetweenWholeDelays)
{
    auto input = [] (int i) { return (float) (i + 1); };
    // What a plain delay of d gives at sample i, with silence before the input starts.
    auto past = [&] (int i, int d) { return i >= d ? input (i - d) : 0.0f; };

    for (int blockSize : { 1, 7, 64, 1000 })
        for (bool inPlace : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "block " << blockSize << (inPlace ? ", in place" : ""));
            ThiranDelay line (100);
            line.prepare ({ 48000.0, 1000, 1 });
            line.setDelay (10.0f);
            // The second request at 250 falls inside the first glide for every block size, since
            // that glide starts at or before 200 and is 100 long.
            constexpr int total = 1000, firstAt = 200, length = 100, secondAt = 250;
            std::vector<float> out ((size_t) total);
            juce::AudioBuffer<float> in (1, blockSize), o (1, blockSize);
            for (int start = 0; start < total; start += blockSize)
            {
                // Asked before the block holding sample 200 is processed, so the glide begins at
                // that block's start.
                if (start <= firstAt && firstAt < start + blockSize)
                    line.glideTo (30.0f, length);
                if (start <= secondAt && secondAt < start + blockSize)
                    line.glideTo (5.0f, length); // during the first glide: follows it
                const int n = std::min (blockSize, total - start);
                for (int i = 0; i < n; ++i)
                    in.setSample (0, i, input (start + i));
                // In place, the output overwrites the input buffer, so the line must take in each
                // sample before writing over it.
                auto dest = juce::dsp::AudioBlock<float> (inPlace ? in : o).getSubBlock (0, (size_t) n);
                line.process (juce::dsp::AudioBlock<const float> (in).getSubBlock (0, (size_t) n), dest);
                for (int i = 0; i < n; ++i)
                    out[(size_t) (start + i)] = dest.getSample (0, i);
            }
            // The first glide starts with the block it was asked in; the second follows it.
            const int firstStart = firstAt / blockSize * blockSize;
            const int secondStart = firstStart + length;
            for (int i = 0; i < total; ++i)
            {
                float expected;
                if (i < firstStart)
                    expected = past (i, 10);
                else if (i < secondStart)
                {
                    // The weight runs from 1/100 on the first sample to 1 on the last, so the
                    // glide ends exactly on the new delay. For blocks of 1, sample 200 mixes 191
                    // and 171 to 190.8.
                    const float g = (float) (i - firstStart + 1) / (float) length;
                    expected = past (i, 10) + g * (past (i, 30) - past (i, 10));
                }
                else if (i < secondStart + length)
                {
                    const float g = (float) (i - secondStart + 1) / (float) length;
                    expected = past (i, 30) + g * (past (i, 5) - past (i, 30));
                }
                else
                    expected = past (i, 5);
                ASSERT_NEAR (out[(size_t) i], expected, 1e-3f) << i;
            }
            EXPECT_FALSE (line.isGliding());
            EXPECT_EQ (line.getDelay(), 5.0f);
        }

    ThiranDelay line (100);
    line.prepare ({ 48000.0, 64, 1 });
    line.setDelay (10.0f);
    line.glideTo (20.5f, 100); // a fraction: at once
    EXPECT_FALSE (line.isGliding());
    EXPECT_EQ (line.getDelay(), 20.5f);
    // Back to a whole delay, so that the next request can glide.
    line.setDelay (20.0f);
    line.glideTo (40.0f, 100);
    line.glideTo (60.0f, 100);
    EXPECT_TRUE (line.isGliding());
    // The target is the delay asked last, even though the glide to 40 comes first.
    EXPECT_EQ (line.getTargetDelay(), 60.0f);
    line.reset();
    EXPECT_FALSE (line.isGliding());
    // The reset skips the glide to 40 as well as the one waiting behind it.
    EXPECT_EQ (line.getDelay(), 60.0f);
}
