// The frequency shifter: measured shifts and their images, the control mapping, the
// analytic filter's rejection of negative frequencies, and the mix.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "engines/pitch/FrqShftrEngine.h"
#include "tests/support/Signals.h"
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The coarse value that gives hz (> 1) with the fine knob at its centre.
float coarseFor (float hz)
{
    // Bisection on the upper half of the knob, which holds the upward shifts; it relies on shiftHz
    // rising with the coarse value. Sixty halvings shrink the interval to the limit of float
    // precision.
    float lo = 0.5f, hi = 1.0f;
    for (int i = 0; i < 60; ++i)
    {
        const float mid = 0.5f * (lo + hi);
        (FreqShifterCore::shiftHz (mid, 0.5f) < hz ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

// One knob setting and the sine it is tried on. expectedHz is inputHz plus the signed shift, so a
// downward shift has expectedHz below inputHz.
struct ShiftCase
{
    double rate;
    float coarse, fine;
    double inputHz, expectedHz;
};
} // namespace

class FreqShift : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P (FreqShift, PeakMovesAndTheImageIsFortyDecibelsDown)
{
    const auto c = GetParam();
    fxrig::Rig rig;
    auto engine = rig.make<FrqShftrEngine> (36001, { { "b0", c.coarse }, { "c0", c.fine }, { "d0", 0.5 }, { "e0", 1.0 } },
                                            c.rate, 256);
    const int n = (int) c.rate * 2;
    juce::AudioBuffer<float> b (2, n);
    zvtest::fillSine (b, c.rate, c.inputHz, 0.5f);
    fxrig::runInBlocks (*engine, b, 256);

    // The first half second is left out so start-up transients do not blur the measured spectrum;
    // the remaining 1.5 seconds are analysed.
    const int from = (int) c.rate / 2, to = n;
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = b.getReadPointer (ch);
        const double found = zvtest::strongestFrequency (x, from, to, c.rate, c.inputHz - 700.0, c.inputHz + 700.0, 5.0);
        EXPECT_NEAR (found, c.expectedHz, 1.0) << ch;
        // The unwanted sideband lies as far from the input on the other side: 1000 Hz moved to
        // 1100 Hz has its image at 2 x 1000 - 1100 = 900 Hz.
        const double image = 2.0 * c.inputHz - c.expectedHz;
        const double wanted = zvtest::magnitudeAt (x, from, to, c.rate, c.expectedHz);
        // An amplitude ratio of 0.01 is -40 dB.
        EXPECT_LT (zvtest::magnitudeAt (x, from, to, c.rate, image), wanted * 0.01) << "image at " << image;
        EXPECT_LT (zvtest::magnitudeAt (x, from, to, c.rate, c.inputHz), wanted * 0.01) << "input left over";
    }
    // The key is 36001 x 100 + 50, where the unit publishes its total shift in Hz.
    EXPECT_NEAR (rig.data.fxValues.read (3600150), c.expectedHz - c.inputHz, 0.05);
}

// Mirroring the coarse value around 0.5 turns +100 Hz into -100 Hz, hence 900 Hz in the second
// case. The third centres coarse and puts fine at 0, so the -50 Hz comes from the fine knob alone.
INSTANTIATE_TEST_SUITE_P (Shifts, FreqShift,
                          ::testing::Values (ShiftCase { 48000.0, coarseFor (100.0f), 0.5f, 1000.0, 1100.0 },
                                             ShiftCase { 44100.0, 1.0f - coarseFor (100.0f), 0.5f, 1000.0, 900.0 },
                                             ShiftCase { 96000.0, 0.5f, 0.0f, 1000.0, 950.0 },
                                             ShiftCase { 48000.0, coarseFor (500.0f), 0.5f, 3000.0, 3500.0 }));

TEST (FreqShifter, ControlMapping)
{
    EXPECT_EQ (FreqShifterCore::shiftHz (0.5f, 0.5f), 0.0f);
    EXPECT_NEAR (FreqShifterCore::shiftHz (0.999999f, 0.5f), 1000.0f * 0.99896f + 1.0f, 0.5f);
    EXPECT_NEAR (FreqShifterCore::shiftHz (0.00001f, 0.5f), -(1000.0f * 0.99896f + 1.0f), 0.6f);
    // Just off the centre the coarse shift starts at about 1 Hz, not at 0, which is why coarseFor
    // needs a target above 1.
    EXPECT_NEAR (FreqShifterCore::shiftHz (0.5001f, 0.5f), 1.0f, 0.05f);
    EXPECT_NEAR (FreqShifterCore::shiftHz (0.5f, 1.0f), 50.0f, 1e-4f);
    EXPECT_NEAR (FreqShifterCore::shiftHz (0.5f, 0.0f), -50.0f, 1e-4f);
}

TEST (FreqShifter, ZeroShiftAndNegativeFrequencies)
{
    // Zero shift: the sine comes out at its own frequency with no other component.
    fxrig::Rig rig;
    auto engine = rig.make<FrqShftrEngine> (36001, { { "b0", 0.5 }, { "c0", 0.5 }, { "d0", 0.5 }, { "e0", 1.0 } }, 48000.0, 128);
    juce::AudioBuffer<float> b (2, 48000);
    zvtest::fillSine (b, 48000.0, 440.0, 0.5f);
    fxrig::runInBlocks (*engine, b, 128);
    EXPECT_EQ (rig.data.fxValues.read (3600150), 0.0f);
    const float* x = b.getReadPointer (0);
    EXPECT_NEAR (zvtest::strongestFrequency (x, 12000, 48000, 48000.0, 200.0, 800.0, 5.0), 440.0, 0.5);
    // A 0.5 peak sine has an RMS of about 0.354, so this also checks that the level is kept.
    EXPECT_NEAR (zvtest::rms (x, 12000, 48000), 0.5 / std::sqrt (2.0), 0.03);

    // The analytic filter passes positive and rejects negative frequencies.
    FreqShifterChannel ch;
    ch.prepare ({ 44100.0, 64, 2 }, 1.0f);
    EXPECT_NEAR (ch.magnitudeAt (1000.0, 44100.0), 0.96f, 0.05f);
    for (double hz : { 100.0, 1000.0, 5000.0, 20000.0 })
        EXPECT_LT (ch.magnitudeAt (-hz, 44100.0), 0.002f) << hz;

    // A shift that takes a component below 0 Hz removes it.
    fxrig::Rig down;
    // 200 Hz moved by -500 Hz lands at -300 Hz. If it folded back to an audible 300 Hz, the RMS
    // below would stay far above 0.02.
    auto e = down.make<FrqShftrEngine> (36002, { { "b0", 1.0f - coarseFor (500.0f) }, { "d0", 0.5 } }, 48000.0, 128);
    juce::AudioBuffer<float> low (2, 48000);
    zvtest::fillSine (low, 48000.0, 200.0, 0.5f);
    fxrig::runInBlocks (*e, low, 128);
    EXPECT_LT (zvtest::rms (low.getReadPointer (0), 24000, 48000), 0.02);
}

TEST (FreqShifter, MixAndGain)
{
    // Mix 0: the dry signal; Gain 0: -12 dB on the shifted signal.
    fxrig::Rig rig;
    // Coarse at 0.8 keeps a real shift running, so wet signal leaking into the output would show
    // up as a difference from the input.
    auto engine = rig.make<FrqShftrEngine> (36001, { { "b0", 0.8 }, { "e0", 0.0 }, { "d0", 0.5 } }, 48000.0, 256);
    auto b = fxrig::noise (2, 256 * 40, 9, 0.5f);
    const auto in = b;
    fxrig::runInBlocks (*engine, b, 256);
    // The first 20 of the 40 blocks are skipped to let the mix settle.
    for (int i = 256 * 20; i < b.getNumSamples(); ++i)
        ASSERT_NEAR (b.getSample (0, i), in.getSample (0, i), 1e-5f) << i;
    EXPECT_NEAR (engine->getCore().getWetProportion(), 0.0f, 1e-7f);
    rig.set (36001, "d0", 0.0);
    // The buffer's content no longer matters here: the run lets the engine take up the new knob
    // value, and only the gain target, about 0.251, is read.
    fxrig::runInBlocks (*engine, b, 256);
    EXPECT_NEAR (engine->getCore().getGainTarget(), std::pow (10.0f, -12.0f / 20.0f), 1e-5f);
}
