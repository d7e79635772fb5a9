// The plate network: its delay lengths, the setters' mappings, the diffuser's mono path
// and the cutoffs it keeps below half the rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/reverb/ZvPlate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

TEST (PlateReverb, DelayLengthsAtFortyEightKilohertz)
{
    DattoroDiffuser diffuser;
    diffuser.prepare ({ 48000.0, 256, 2 });
    // Lengths are stored as times, so 379 samples come out one short at 48 kHz.
    const int expected[] = { 139, 107, 378, 277 };
    for (int k = 0; k < 4; ++k)
    {
        const int n = diffuser.getAllpass (k).getLength();
        EXPECT_NEAR (n, expected[k], k == 2 ? 0 : 1) << k;
        EXPECT_FLOAT_EQ (diffuser.getAllpass (k).getGain(), DattoroDiffuser::gains[(size_t) k]);
    }

    DattoroTank tank;
    tank.prepare ({ 48000.0, 256, 2 });
    EXPECT_EQ (tank.getDelayC().getLength(), 3719);
    EXPECT_EQ (tank.getDelayD().getLength(), 3163);
    EXPECT_NEAR (tank.getDelayC().excursion (0), 111.57f, 0.01f);
    EXPECT_NEAR (tank.getDelayD().excursion (0), 94.89f, 0.01f);
    EXPECT_FLOAT_EQ (tank.getDelayC().position (1), 1063.0f);
    EXPECT_FLOAT_EQ (tank.getDelayD().position (3), 0.0f); // no fourth tap
}

TEST (PlateReverb, SetterMappings)
{
    DattoroTank tank;
    tank.prepare ({ 44100.0, 256, 2 });
    tank.setDamping (0.5f);
    tank.setDecay (0.5f);
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    for (int i = 0; i < 40; ++i) // the damping ramp steps once per block
    {
        juce::dsp::AudioBlock<float> block (b);
        tank.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    EXPECT_NEAR (tank.getDampingCutoff(), 5134.0f, 15.0f);
    EXPECT_NEAR (tank.getDecay(), 0.784f, 0.001f);

    // A damping that is unchanged across a prepare keeps its cutoff.
    const float before = tank.getDampingCutoff();
    tank.prepare ({ 44100.0, 512, 2 });
    EXPECT_FLOAT_EQ (tank.getDampingCutoff(), before);

    tank.setDecay (0.0f);
    EXPECT_NEAR (tank.getDecayTarget(), 0.11f, 1e-6f);
    tank.setDecay (1.0f);
    EXPECT_NEAR (tank.getDecayTarget(), 0.9995f, 1e-5f);
}

TEST (PlateReverb, CutoffsStayBelowHalfTheRate)
{
    for (double rate : { 8000.0, 16000.0, 22050.0, 24000.0, 44100.0 })
    {
        DattoroDiffuser diffuser;
        diffuser.prepare ({ rate, 64, 2 });
        EXPECT_LT (diffuser.getInputCutoff(), 0.5f * (float) rate) << rate;
        EXPECT_FLOAT_EQ (diffuser.getInputCutoff(), juce::jmin (12000.0f, 0.495f * (float) rate)) << rate;

        DattoroTank tank;
        tank.prepare ({ rate, 64, 2 });
        tank.setDamping (0.0f); // no damping: the top of the range
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        for (int i = 0; i < 50; ++i)
        {
            juce::dsp::AudioBlock<float> block (b);
            tank.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        EXPECT_LT (tank.getDampingCutoff(), 0.5f * (float) rate) << rate;
        // Noise through the tank stays finite at every rate.
        juce::Random r (3);
        for (int i = 0; i < 200; ++i)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 64; ++s)
                    b.setSample (c, s, r.nextFloat() - 0.5f);
            juce::dsp::AudioBlock<float> block (b);
            tank.process (juce::dsp::ProcessContextReplacing<float> (block));
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE (std::isfinite (b.getMagnitude (c, 0, 64))) << rate;
        }
    }
}

TEST (PlateReverb, DiffuserMonoAndStereoPaths)
{
    // Mono: no 0.707 sum, no copy; stereo: the sum x 0.707 in both channels.
    DattoroDiffuser mono, stereo;
    mono.prepare ({ 48000.0, 512, 1 });
    stereo.prepare ({ 48000.0, 512, 2 });
    juce::AudioBuffer<float> m (1, 512), s (2, 512);
    m.clear();
    s.clear();
    m.setSample (0, 0, 1.0f);
    s.setSample (0, 0, 0.5f);
    s.setSample (1, 0, 0.5f);
    juce::dsp::AudioBlock<float> mb (m), sb (s);
    mono.process (juce::dsp::ProcessContextReplacing<float> (mb));
    stereo.process (juce::dsp::ProcessContextReplacing<float> (sb));
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_NEAR (s.getSample (0, i), 0.707f * m.getSample (0, i), 1e-6f) << i;
        ASSERT_EQ (s.getSample (0, i), s.getSample (1, i)) << i;
    }
    EXPECT_GT (m.getMagnitude (0, 0, 512), 0.01f);

    // Pre-delay at 1: about half a second.
    stereo.setPreDelay (1.0f);
    EXPECT_NEAR (stereo.getPreDelayTargetSamples(), 0.99896f * 0.5f * 48000.0f, 30.0f);
}

// The diffuser with the band filters in the same pass gives what the filters and then the
// diffuser give in turn, bit for bit: stereo and mono, ragged blocks, the pre-delay at rest
// (at 0 and further back) and gliding.
TEST (PlateReverb, DiffuserWithBandFiltersMatchesTheStepsInTurn)
{
    using Type = juce::dsp::FirstOrderTPTFilterType;
    for (const int channels : { 2, 1 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channel(s)");
        const juce::dsp::ProcessSpec spec { 44100.0, 256, (juce::uint32) channels };
        DattoroDiffuser together, inTurn;
        TptOnePole hp[2], lp[2];
        for (int k = 0; k < 2; ++k)
        {
            hp[k].setType (Type::highpass);
            lp[k].setType (Type::lowpass);
            hp[k].prepare (spec);
            lp[k].prepare (spec);
            hp[k].setCutoffFrequency (180.0f);
            lp[k].setCutoffFrequency (5000.0f);
        }
        together.prepare (spec);
        inTurn.prepare (spec);

        juce::Random rng (5);
        juce::AudioBuffer<float> a (channels, 256), b (channels, 256);
        const int sizes[] = { 256, 1, 77, 128, 3, 200 };
        for (int blockIndex = 0; blockIndex < 60; ++blockIndex)
        {
            if (blockIndex == 10 || blockIndex == 30 || blockIndex == 45)
            {
                const float x = blockIndex == 30 ? 0.0f : 0.01f * (float) blockIndex;
                together.setPreDelay (x);
                inTurn.setPreDelay (x);
            }
            const int n = sizes[blockIndex % 6];
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    a.setSample (ch, i, rng.nextFloat() - 0.5f);
            b.makeCopyOf (a);
            auto ra = juce::dsp::AudioBlock<float> (a).getSubBlock (0, (size_t) n);
            auto rb = juce::dsp::AudioBlock<float> (b).getSubBlock (0, (size_t) n);
            TptOnePole::processCascade (hp[0], lp[0], juce::dsp::ProcessContextReplacing<float> (ra));
            inTurn.process (juce::dsp::ProcessContextReplacing<float> (ra));
            together.process (juce::dsp::ProcessContextReplacing<float> (rb), hp[1], lp[1]);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << blockIndex << " channel " << ch
                                                                         << " sample " << i;
        }
    }
}

// The tank's modulated allpass runs a block in pieces between its delay updates; every
// output sample is the one processSample gives, bit for bit, whatever the blocks (single
// samples, odd lengths, pieces longer than the delay at a low rate) and the rate.
TEST (PlateReverb, ModulatedAllpassBlocksMatchSampleBySample)
{
    struct Case
    {
        float rate, delaySamples;
    };
    const Case cases[] = { { 44100.0f, 683.0f }, { 48000.0f, 908.0f }, { 96000.0f, 683.0f }, { 1000.0f, 40.0f },
                           { 1000.0f, 3.0f } };
    const std::vector<int> sizes { 1, 128, 37, 64, 63, 65, 2, 100, 5, 128 };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, " + std::to_string (c.delaySamples) + " samples");
        ModulatedAPF_For_Reverb byBlock, bySample;
        for (auto* a : { &byBlock, &bySample })
        {
            a->setDelaySeconds (c.delaySamples / c.rate);
            a->setGain (0.7f);
            a->resize (c.rate);
            a->prepare ({ (double) c.rate, 128, 1 });
        }
        juce::Random rng (77);
        std::vector<float> in (6000), out (in.size()), want (in.size());
        for (auto& x : in)
            x = rng.nextFloat() - 0.5f;
        for (size_t i = 0; i < in.size(); ++i)
            want[i] = bySample.processSample (in[i]);
        // In place for half the blocks, as the tank runs it.
        size_t at = 0;
        for (size_t k = 0; at < in.size(); ++k)
        {
            const int n = (int) std::min ((size_t) sizes[k % sizes.size()], in.size() - at);
            if (k % 2 == 0)
                byBlock.processBlock (in.data() + at, out.data() + at, n);
            else
            {
                std::copy (in.begin() + (long) at, in.begin() + (long) at + n, out.begin() + (long) at);
                byBlock.processBlock (out.data() + at, out.data() + at, n);
            }
            at += (size_t) n;
        }
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ (std::memcmp (&out[i], &want[i], sizeof (float)), 0) << "sample " << i << ": " << out[i] << " " << want[i];
    }
}

// Two modulated allpasses run as a pair (as the tank runs its two) give what each gives
// sample by sample, bit for bit, with different delays at several rates and ragged blocks.
TEST (PlateReverb, ModulatedAllpassPairMatchesSampleBySample)
{
    const float rates[] = { 44100.0f, 96000.0f, 1000.0f };
    const std::vector<int> sizes { 128, 1, 37, 64, 65, 3, 100 };
    for (const float rate : rates)
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz");
        ModulatedAPF_For_Reverb pair[2], single[2];
        const float delays[] = { rate < 2000.0f ? 5.0f : 683.0f, rate < 2000.0f ? 41.0f : 929.0f };
        for (int k = 0; k < 2; ++k)
            for (auto* a : { &pair[k], &single[k] })
            {
                a->setDelaySeconds (delays[k] / rate);
                a->setGain (0.7f);
                a->resize (rate);
                a->prepare ({ (double) rate, 128, 1 });
            }
        juce::Random rng (31);
        std::vector<float> x[2], want[2];
        for (int k = 0; k < 2; ++k)
        {
            x[k].resize (5000);
            for (auto& s : x[k])
                s = rng.nextFloat() - 0.5f;
            for (const float s : x[k])
                want[k].push_back (single[k].processSample (s));
        }
        size_t at = 0;
        for (size_t b = 0; at < x[0].size(); ++b)
        {
            const int n = (int) std::min ((size_t) sizes[b % sizes.size()], x[0].size() - at);
            ModulatedAPF_For_Reverb::processPair (pair[0], x[0].data() + at, pair[1], x[1].data() + at, n);
            at += (size_t) n;
        }
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < x[k].size(); ++i)
                ASSERT_EQ (std::memcmp (&x[k][i], &want[k][i], sizeof (float)), 0)
                    << "allpass " << k << " sample " << i << ": " << x[k][i] << " " << want[k][i];
    }
}
