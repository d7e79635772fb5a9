// The inline one-pole against the framework's first-order TPT filter it stands in for:
// the units that swapped one for the other must sound bit for bit the same.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/TptOnePole.h"

#include <gtest/gtest.h>

#include <random>

TEST (TptOnePole, BitExactAgainstTheFrameworkFilter)
{
    using Type = juce::dsp::FirstOrderTPTFilterType;
    struct Case
    {
        Type type;
        double rate;
        int block, channels;
        float hz;
    };
    const Case cases[] = {
        { Type::highpass, 44100.0, 32, 2, 20.0f },    { Type::lowpass, 48000.0, 128, 2, 723.431f },
        { Type::highpass, 96000.0, 2048, 2, 720.484f }, { Type::allpass, 48000.0, 77, 1, 3000.0f },
        { Type::lowpass, 88200.0, 33, 2, 21000.0f },  { Type::highpass, 192000.0, 512, 1, 1500.0f },
    };
    // The cutoff glides every block, or stands for stretches and steps, with both filters
    // prepared again at twice the rate half-way (the cutoff standing across it).
    for (const bool standing : { false, true })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << (int) c.type << " at " << c.rate << " Hz, blocks of " << c.block
                                         << ", " << c.channels << " channel(s)" << (standing ? ", standing cutoff" : ""));
        const juce::dsp::ProcessSpec spec { c.rate, (juce::uint32) c.block, (juce::uint32) c.channels };
        juce::dsp::FirstOrderTPTFilter<float> reference;
        TptOnePole filter;
        reference.setType (c.type);
        filter.setType (c.type);
        // Set before prepare: the cutoff both start from.
        reference.setCutoffFrequency (1000.0f);
        filter.setCutoffFrequency (1000.0f);
        reference.prepare (spec);
        filter.prepare (spec);

        std::mt19937 rng (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        juce::AudioBuffer<float> a (c.channels, c.block), b (c.channels, c.block);
        for (int blockIndex = 0; blockIndex < 200; ++blockIndex)
        {
            if (standing && blockIndex == 100)
            {
                auto twice = spec;
                twice.sampleRate = 2.0 * c.rate;
                reference.prepare (twice);
                filter.prepare (twice);
            }
            // The cutoff glides per block as the units' sliders do; the tail decays into
            // the range where small states are flushed.
            const int step = standing ? blockIndex / 30 * 30 : blockIndex;
            const float hz = c.hz * (1.0f + 0.5f * std::sin (0.05f * (float) step));
            reference.setCutoffFrequency (hz);
            filter.setCutoffFrequency (hz);
            const float level = blockIndex < 150 ? 1.0f : 1.0e-9f;
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.block; ++i)
                    a.setSample (ch, i, level * noise (rng));
            b.makeCopyOf (a);

            juce::dsp::AudioBlock<float> ra (a), rb (b);
            reference.process (juce::dsp::ProcessContextReplacing<float> (ra));
            if (blockIndex % 2 == 0)
                filter.process (juce::dsp::ProcessContextReplacing<float> (rb));
            else // sample by sample, as some units run it, then flushed as a block is
            {
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < c.block; ++i)
                        b.setSample (ch, i, filter.processSample (ch, b.getSample (ch, i)));
                filter.snapToZero();
            }
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.block; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << blockIndex << " channel " << ch
                                                                         << " sample " << i;
        }
        reference.reset();
        filter.reset();
    }
}

// Two filters run in one pass give what the first and then the second give, bit for bit,
// for every pair of types, in stereo and in mono, with the cutoffs moving between blocks.
TEST (TptOnePole, CascadeMatchesTheTwoFiltersInTurn)
{
    using Type = juce::dsp::FirstOrderTPTFilterType;
    const Type types[] = { Type::lowpass, Type::highpass, Type::allpass };
    for (const int channels : { 2, 1 })
        for (const Type t1 : types)
            for (const Type t2 : types)
            {
                SCOPED_TRACE (testing::Message() << "types " << (int) t1 << ", " << (int) t2 << "; " << channels
                                                 << " channel(s)");
                const juce::dsp::ProcessSpec spec { 44100.0, 97, (juce::uint32) channels };
                TptOnePole a1, a2, b1, b2;
                for (auto* f : { &a1, &b1 })
                    f->setType (t1);
                for (auto* f : { &a2, &b2 })
                    f->setType (t2);
                for (auto* f : { &a1, &a2, &b1, &b2 })
                    f->prepare (spec);

                std::mt19937 rng (11);
                std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
                juce::AudioBuffer<float> a (channels, 97), b (channels, 97);
                for (int blockIndex = 0; blockIndex < 60; ++blockIndex)
                {
                    const float hz1 = 40.0f * (1.0f + 0.5f * std::sin (0.3f * (float) blockIndex));
                    const float hz2 = 9000.0f * (1.0f + 0.5f * std::cos (0.2f * (float) blockIndex));
                    a1.setCutoffFrequency (hz1);
                    b1.setCutoffFrequency (hz1);
                    a2.setCutoffFrequency (hz2);
                    b2.setCutoffFrequency (hz2);
                    // The tail decays into the range where small states are flushed.
                    const float level = blockIndex < 40 ? 1.0f : 1.0e-9f;
                    const int n = 1 + blockIndex % 97;
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < n; ++i)
                            a.setSample (ch, i, level * noise (rng));
                    b.makeCopyOf (a);

                    auto ra = juce::dsp::AudioBlock<float> (a).getSubBlock (0, (size_t) n);
                    auto rb = juce::dsp::AudioBlock<float> (b).getSubBlock (0, (size_t) n);
                    a1.process (juce::dsp::ProcessContextReplacing<float> (ra));
                    a2.process (juce::dsp::ProcessContextReplacing<float> (ra));
                    TptOnePole::processCascade (b1, b2, juce::dsp::ProcessContextReplacing<float> (rb));
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i))
                                << "block " << blockIndex << " channel " << ch << " sample " << i;
                }
            }
}
