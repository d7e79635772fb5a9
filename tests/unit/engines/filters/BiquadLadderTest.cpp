// The biquad and ladder units: responses against reference designs, the ladder's
// oversampling latency and corner, modes from the tree, and the filter display.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/engines/filters/FilterRig.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace
{
constexpr int biquadId = 24001, ladderId = 25001;

juce::dsp::IIR::Coefficients<double>::Ptr juceDesign (int type, double rate, double f, double q, double g)
{
    using C = juce::dsp::IIR::Coefficients<double>;
    switch (type)
    {
        case 0: return C::makeLowPass (rate, f, q);
        case 1: return C::makeBandPass (rate, f, q);
        case 2: return C::makeHighPass (rate, f, q);
        case 3: return C::makeNotch (rate, f, q);
        case 4: return C::makeLowShelf (rate, f, q, g);
        case 5: return C::makePeakFilter (rate, f, q, g);
        default: return C::makeHighShelf (rate, f, q, g);
    }
}
} // namespace

TEST (BiquadUnit, ResponseMatchesJuceDesignOfItsKnobs)
{
    struct Case { int type; float cutoff, q, gain; };
    const Case cases[] { { 0, 0.55f, 0.3f, 0.5f }, { 1, 0.6f, 0.5f, 0.5f }, { 2, 0.4f, 0.2f, 0.5f },
                         { 3, 0.65f, 0.25f, 0.5f }, { 4, 0.3f, 0.2f, 0.9f }, { 5, 0.5f, 0.4f, 0.1f },
                         { 6, 0.7f, 0.3f, 0.75f } };
    for (double rate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("type " + juce::String (c.type) + " at " + juce::String (rate));
            Rig rig;
            auto e = rig.make<BiquadEngine> (biquadId, { { "b", c.type }, { "c0", c.cutoff }, { "d0", c.q }, { "e0", c.gain } }, rate);
            runSilence (*e, rate, 0.1); // the ramps glide from their earlier values
            const auto h = impulseResponse (*e, 32768);
            const double f = 20.0 * std::pow (1000.0, (double) c.cutoff);
            const double q = (std::pow (128.0, (double) c.q) - 1.0) / 127.0 * 9.9 + 0.1;
            const double g = std::pow (10.0, (24.0 * c.gain - 12.0) / 20.0);
            const auto ref = juceDesign (c.type, rate, f, q, g);
            for (double hz : { 50.0, 300.0, 1000.0, 2500.0, 6000.0, 15000.0 })
            {
                const double want = db (ref->getMagnitudeForFrequency (hz, rate));
                if (want > -50.0)
                    EXPECT_NEAR (db (magnitudeAt (h, hz, rate)), want, 0.1) << hz << " Hz";
            }
        }
}

// Display: six coefficients of the design at 44.1 kHz (20 x 1100^v), whatever the host rate;
// the base values and the flags under + 50 .. + 60.
TEST (BiquadUnit, PublishesItsDisplayDesignAndKeys)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        Rig rig;
        auto e = rig.make<BiquadEngine> (biquadId, { { "b", 5 }, { "c0", 0.6f }, { "d0", 0.4f }, { "e0", 0.75f } }, rate);
        runSilence (*e, rate, 0.01);
        float six[6] {};
        int count = 0;
        ASSERT_TRUE (rig.data.filterDisplay.read (biquadId, six, count));
        ASSERT_EQ (count, 6);
        const double f = 20.0 * std::pow (1100.0, 0.6), q = (std::pow (128.0, 0.4) - 1.0) / 127.0 * 9.9 + 0.1;
        const auto ref = juce::dsp::IIR::ArrayCoefficients<double>::makePeakFilter (44100.0, f, q, std::pow (10.0, 6.0 / 20.0));
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (six[i], ref[(size_t) i], 1e-4 * std::abs (ref[(size_t) i]) + 1e-6) << i;
        const int base = biquadId * 100;
        EXPECT_EQ (rig.data.fxValues.read (base + 50), 1.0f);
        EXPECT_EQ (rig.data.fxValues.read (base + 60), 1.0f);
        EXPECT_FLOAT_EQ (rig.data.fxValues.read (base + 51), 0.6f);
        EXPECT_FLOAT_EQ (rig.data.fxValues.read (base + 52), 0.4f);

        // The panel takes the data, then asks again: a fresh publication follows.
        rig.data.fxValues.publish (base + 50, 0.0f);
        runSilence (*e, rate, 0.01);
        EXPECT_EQ (rig.data.fxValues.read (base + 50), 0.0f) << "nothing changed, nothing asked";
        rig.data.fxValues.publish (base + 60, 0.0f);
        runSilence (*e, rate, 0.01);
        EXPECT_EQ (rig.data.fxValues.read (base + 50), 1.0f);

        // The ladder publishes its own mode with gain 0 under its own id.
        Rig lr;
        auto l = lr.make<LadderEngine> (ladderId, { { "b", 2 }, { "c0", 0.5f }, { "d0", 0.3f } }, rate);
        runSilence (*l, rate, 0.01);
        ASSERT_TRUE (lr.data.filterDisplay.read (ladderId, six, count));
        const auto hp = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (
            44100.0, 20.0 * std::pow (1100.0, 0.5), (std::pow (128.0, 0.3) - 1.0) / 127.0 * 9.9 + 0.1);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (six[i], hp[(size_t) i], 1e-4 * std::abs (hp[(size_t) i]) + 1e-6) << i;
        EXPECT_EQ (lr.data.fxValues.read (ladderId * 100 + 50), 1.0f);
        EXPECT_FLOAT_EQ (lr.data.fxValues.read (ladderId * 100 + 51), 0.5f);
    }
}

TEST (LadderUnit, LatencyIsTheOversamplersAndPowerOffPassesTheAlignedDry)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        Rig rig;
        auto e = rig.make<LadderEngine> (ladderId, { { "c0", 1.0f } }, rate, 256);
        const int expected = rate < 192000.0 ? Oversampler2x::filterLatency : 0;
        EXPECT_EQ (e->getLatencySamples(), expected);
        if (rate < 192000.0)
            EXPECT_GT (expected, 0);

        // Off: after the mixer's ramp the output is the input, delayed by the latency.
        rig.set (ladderId, "a", false);
        runSilence (*e, rate, 0.1);
        const auto h = impulseResponse (*e, 512);
        for (int i = 0; i < 512; ++i)
            EXPECT_NEAR (h[(size_t) i], i == expected ? 1.0f : 0.0f, 1e-4f) << i;
    }
}

// At every rate the low-pass corner lands on the knob's cutoff: the drop from a tenth of
// the cutoff to the cutoff is the same at 48 and at 192 kHz (an octave off would move it
// by about 20 dB).
TEST (LadderUnit, CornerStaysOnTheCutoffAtEveryRate)
{
    const float knob = std::log (1000.0f / 20.0f) / std::log (1100.0f); // 1 kHz
    std::vector<double> drops;
    for (double rate : { 48000.0, 96000.0, 192000.0 })
    {
        Rig rig;
        auto e = rig.make<LadderEngine> (ladderId, { { "c0", knob }, { "d0", 0.0f }, { "e0", 0.0f }, { "f", 0.0f } }, rate);
        runSilence (*e, rate, 0.5); // the cutoff glides up from 0 after construction
        const auto h = impulseResponse (*e, (int) rate / 4, 0.01f);
        drops.push_back (db (magnitudeAt (h, 100.0, rate)) - db (magnitudeAt (h, 1000.0, rate)));
    }
    EXPECT_GT (drops[0], 3.0);
    EXPECT_NEAR (drops[1], drops[0], 1.0);
    EXPECT_NEAR (drops[2], drops[0], 1.0);
}

TEST (LadderUnit, ModesFromTheTreeAndAnInvalidStoredModeKeepsTheFilterRunning)
{
    constexpr double rate = 48000.0;
    auto noise = [] {
        juce::AudioBuffer<float> b (2, 24000);
        juce::Random r (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, r.nextFloat() * 0.5f - 0.25f);
        return b;
    };
    auto render = [&] (juce::var mode) {
        Rig rig;
        auto e = rig.make<LadderEngine> (ladderId, { { "b", mode }, { "c0", 0.5f }, { "d0", 0.7f } }, rate);
        auto b = noise();
        run (*e, b, 128);
        return b;
    };
    const auto lp = render (0), invalid = render (7), negative = render (-3), hp = render (2);
    double diffLp = 0.0, diffHp = 0.0;
    for (int i = 0; i < lp.getNumSamples(); ++i)
    {
        ASSERT_EQ (invalid.getSample (0, i), lp.getSample (0, i)) << "an invalid mode runs the low-pass untouched";
        ASSERT_EQ (negative.getSample (0, i), lp.getSample (0, i));
        diffHp += std::abs (hp.getSample (0, i) - lp.getSample (0, i));
        diffLp += std::abs (lp.getSample (0, i));
    }
    EXPECT_GT (diffHp, 0.1 * diffLp);
}
