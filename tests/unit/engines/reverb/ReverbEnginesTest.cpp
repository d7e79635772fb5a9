// The three reverb units: an impulse's tail decays steadily to exact zero, Mix 0 is the
// dry signal, the knob mappings, the modulated reverb's modes and the tremolo reverb's
// positions, and the tail kept across switching off and on.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "engines/reverb/ReverbEngines.h"
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fxrig;

namespace
{
// Energy of channel 0 + 1 per window of w samples.
std::vector<double> windowEnergies (const juce::AudioBuffer<float>& b, int w)
{
    std::vector<double> e;
    for (int start = 0; start + w <= b.getNumSamples(); start += w)
    {
        double s = 0.0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = start; i < start + w; ++i)
                s += (double) b.getSample (c, i) * b.getSample (c, i);
        e.push_back (s);
    }
    return e;
}
} // namespace

class ReverbTail : public ::testing::TestWithParam<std::pair<int, double>>
{
};

TEST_P (ReverbTail, ImpulseTailDecaysToExactZero)
{
    juce::ScopedNoDenormals noDenormals;
    const auto [type, decay] = GetParam();
    const int id = type * 1000 + 1;
    Rig rig;
    rig.addUnit (id, { { "g0", 1.0 }, { "d0", decay }, { "i0", 0.0 } });
    auto engine = createFxEngine (id, rig.master, rig.data);
    engine->prepare ({ 48000.0, 512, 2 });

    const int seconds = 40;
    juce::AudioBuffer<float> b (2, 48000 * seconds);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    runInBlocks (*engine, b, 512);

    const auto energies = windowEnergies (b, 4800); // 100 ms
    size_t peakAt = 0;
    for (size_t k = 0; k < energies.size(); ++k)
        if (energies[k] > energies[peakAt])
            peakAt = k;
    EXPECT_LT (peakAt, 4u);
    for (size_t k = peakAt + 1; k < energies.size(); ++k)
        ASSERT_LE (energies[k], energies[k - 1]) << "window " << k;

    int lastNonZero = -1;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (c, i) != 0.0f)
                lastNonZero = juce::jmax (lastNonZero, i);
    EXPECT_LT (lastNonZero, b.getNumSamples() - 48000) << "the tail never reached exact zero";
}

INSTANTIATE_TEST_SUITE_P (Types, ReverbTail,
                          ::testing::Values (std::make_pair (41, 0.0), std::make_pair (41, 0.35), std::make_pair (42, 0.35),
                                             std::make_pair (43, 0.0)));

TEST (ReverbEngines, MixZeroIsTheDrySignal)
{
    for (int type : { 41, 42, 43 })
    {
        Rig rig;
        const int id = type * 1000 + 1;
        rig.addUnit (id, { { "g0", 0.0 } });
        auto engine = createFxEngine (id, rig.master, rig.data);
        engine->prepare ({ 44100.0, 256, 2 });
        auto b = noise (2, 44100, 7, 0.5f);
        const auto in = b;
        runInBlocks (*engine, b, 256);
        // Wet proportions of 1e-6^2.1 (reverb) and 1e-7 (the others, floored): the wet
        // gains (square roots) are 126 and 70 dB down. (The first block glides the mixer
        // from its prepared state.)
        const float tolerance = type == 41 ? 1e-5f : 1e-3f;
        for (int c = 0; c < 2; ++c)
            for (int i = 4410; i < b.getNumSamples(); ++i)
                ASSERT_NEAR (b.getSample (c, i), in.getSample (c, i), tolerance) << type << " " << i;
    }
}

TEST (ReverbEngines, KnobMappings)
{
    EXPECT_NEAR (reverbfx::wetProportion (0.0f), std::pow (0.000001f, 2.1f), 1e-15f);
    EXPECT_NEAR (reverbfx::wetProportion (0.0f, 0.0000001f), 0.0000001f, 1e-12f);
    EXPECT_NEAR (reverbfx::wetProportion (1.0f), std::pow (0.9999999f, 2.1f), 1e-7f);
    EXPECT_FLOAT_EQ (reverbfx::gainDecibels (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (reverbfx::gainDecibels (0.0f), -12.0f);
    EXPECT_FLOAT_EQ (reverbfx::gainDecibels (1.0f), 12.0f);
    EXPECT_NEAR (reverbfx::modRateHz (0.0f), 0.05f, 1e-6f);
    EXPECT_NEAR (reverbfx::modRateHz (1.0f), 5.0f, 1e-4f);
    EXPECT_NEAR (reverbfx::tremoloRateHz (1.0f), 20.0f, 1e-3f);

    // At 32 kHz with LP at 1 the low-pass sits at 0.495 x 32 kHz.
    Rig rig;
    auto engine = rig.make<ReverbEngine> (41001, { { "f0", 1.0 }, { "e0", 0.0 } }, 32000.0, 256);
    auto b = noise (2, 256 * 40, 1, 0.1f);
    runInBlocks (*engine, b, 256);
    EXPECT_NEAR (engine->getCore().getLowPassHz(), 15840.0f, 1.0f);
    EXPECT_NEAR (engine->getCore().getHighPassHz(), 20.0f, 0.01f);
}

TEST (ReverbEngines, ModverbModes)
{
    struct Case
    {
        int mode;
        float chorusDepth, chorusMix, tankDepth;
    };
    // ModDep 1; mode 2 leaves the construction settings in place.
    for (const Case& c : { Case { 0, 0.99f, 0.25f, 0.01f }, Case { 1, 0.696f, 0.05f, 1.0f }, Case { 2, 0.696f, 0.5f, 0.1f } })
    {
        Rig rig;
        auto engine = rig.make<ModverbEngine> (42001, { { "i0", 1.0 }, { "m", c.mode } }, 48000.0, 256);
        auto b = noise (2, 256 * 4, 1, 0.1f);
        runInBlocks (*engine, b, 256);
        const auto& chorus = engine->getCore().getChorus();
        EXPECT_NEAR (chorus.depth, c.chorusDepth, 1e-5f) << c.mode;
        EXPECT_NEAR (chorus.wetProportion, c.chorusMix, 1e-5f) << c.mode;
        EXPECT_NEAR (engine->getCore().getTank().getModDepthTarget(), c.tankDepth, 1e-5f) << c.mode;
    }
}

TEST (ReverbEngines, TremverbPositions)
{
    // A full-depth fast tremolo before, after or outside the reverb. Before the reverb
    // it is smeared by the tail; after it the output's envelope follows the LFO.
    auto envelopeSwing = [] (int position)
    {
        Rig rig;
        auto engine = rig.make<TremverbEngine> (43001, { { "g0", 1.0 }, { "h0", 0.45 }, { "i0", 1.0 }, { "m", position } },
                                                48000.0, 128);
        auto b = noise (2, 48000 * 3, 5, 0.3f);
        runInBlocks (*engine, b, 128);
        // RMS per 5 ms over the last second: largest over smallest.
        double lo = 1e9, hi = 0.0;
        for (int start = 48000 * 2; start + 240 <= b.getNumSamples(); start += 240)
        {
            const double r = rms (b, 0, start, start + 240);
            lo = juce::jmin (lo, r);
            hi = juce::jmax (hi, r);
        }
        return hi / juce::jmax (lo, 1e-9);
    };
    const double pre = envelopeSwing (0), post = envelopeSwing (1), none = envelopeSwing (2);
    EXPECT_GT (post, 4.0 * pre);
    EXPECT_GT (post, 4.0 * none);
    EXPECT_LT (none, 3.0);
}

TEST (ReverbEngines, SwitchingOffAndOnKeepsTheTail)
{
    Rig rig;
    auto engine = rig.make<ReverbEngine> (41001, { { "g0", 1.0 }, { "d0", 0.8 } }, 48000.0, 256);
    auto b = noise (2, 256 * 40, 3, 0.5f);
    runInBlocks (*engine, b, 256);
    rig.set (41001, "a", 0.0);
    juce::AudioBuffer<float> silence (2, 256 * 20);
    silence.clear();
    runInBlocks (*engine, silence, 256);
    rig.set (41001, "a", 1.0);
    juce::AudioBuffer<float> after (2, 256 * 40);
    after.clear();
    runInBlocks (*engine, after, 256);
    EXPECT_GT (rms (after, 0, 256 * 20, 256 * 40), 1e-3f);
}
