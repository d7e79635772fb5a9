// The three-band and tilt EQs: responses against reference designs and the displayed
// response, evaluated at the host rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/engines/filters/FilterRig.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace
{
// Measures the two equaliser engines from the outside and compares them with responses built from
// JUCE's own filter designs. Each case makes a fresh rig and engine, runs silence until the
// parameter ramps have settled, takes an impulse response and checks its level at a few
// frequencies. The curve the engine published for display is then held against the same reference,
// so sound and picture must agree. Settling has to come before the impulse, because a gliding
// filter has no single response to compare.
constexpr int eqId = 26001, tiltId = 28001;
using C = juce::dsp::IIR::Coefficients<double>;

// Maps a 0 to 1 knob to a frequency in equal ratios: expMap (25, 500, 0.5) is sqrt (25 x 500),
// about 111.8 Hz. Both ends must be above 0 for the logarithm.
double expMap (double lo, double hi, double v) { return std::exp (std::log (lo) + (std::log (hi) - std::log (lo)) * v); }

// The unit's displayed response: 80 values of a 256-value vector.
std::vector<double> displayed (MasterData& data, int id)
{
    // The -1 fill can't be a magnitude, so entries that the read leaves untouched fail the later
    // comparisons.
    std::vector<double> v (1024, -1.0);
    int count = 0;
    // Non-fatal checks, since a gtest ASSERT needs a function returning void; callers assert the
    // size before they index.
    EXPECT_TRUE (data.displayVectors.read (id, v.data(), count));
    EXPECT_EQ (count, 256);
    v.resize ((size_t) juce::jmax (0, count));
    return v;
}
} // namespace

TEST (ThreeBandEq, ResponseAndDisplayMatchTheReferenceBandsAtTheHostRate)
{
    struct Case { float lowG, midG, highG, lowF, midF, highF; };
    // The first case sets +10, 0 and -10 dB, the second -6, +8 and +4 dB.
    const Case cases[] { { 1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f }, { 0.2f, 0.9f, 0.7f, 0.1f, 0.8f, 0.95f } };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (rate);
            Rig rig;
            auto e = rig.make<ThrBndEQEngine> (eqId, { { "b0", c.lowG }, { "c0", c.midG }, { "d0", c.highG }, { "e0", c.lowF },
                                                       { "f0", c.midF }, { "g0", c.highF } }, rate);
            runSilence (*e, rate, 0.1); // the ramps glide from their earlier values
            const auto h = impulseResponse (*e, 65536);
            // Gain knob to linear gain: 0 is -10 dB (0.316), 0.5 is 0 dB (1.0), 1 is +10 dB
            // (3.162).
            auto g = [] (float v) { return std::pow (10.0, (20.0 * v - 10.0) / 20.0); };
            // At the three rates here this is 20 kHz; the 0.499 limit takes over only below about
            // 40.1 kHz.
            const double fmax = juce::jmin (0.499 * rate, 20000.0);
            const auto low = C::makeLowShelf (rate, expMap (25.0, 500.0, c.lowF), 0.75, g (c.lowG));
            const auto mid = C::makePeakFilter (rate, expMap (220.0, 5000.0, c.midF), 0.71, g (c.midG));
            const auto high = C::makeHighShelf (rate, expMap (800.0, fmax, c.highF), 0.75, g (c.highG));
            auto reference = [&] (double hz) {
                // The bands run in series, so their magnitudes multiply.
                return low->getMagnitudeForFrequency (hz, rate) * mid->getMagnitudeForFrequency (hz, rate)
                     * high->getMagnitudeForFrequency (hz, rate);
            };
            for (double hz : { 30.0, 100.0, 400.0, 1500.0, 5000.0, 12000.0, 19000.0 })
                EXPECT_NEAR (db (magnitudeAt (h, hz, rate)), db (reference (hz)), 0.1) << hz << " Hz";

            const auto shown = displayed (rig.data, eqId);
            ASSERT_EQ (shown.size(), 256u);
            for (int i = 0; i < 80; ++i)
            {
                // The step is 1/80 of the logarithmic range, so the last point, i = 79, lies near
                // 20.2 kHz and not at 22 kHz.
                const double hz = std::exp (std::log (20.0) + 0.0125 * i * (std::log (22000.0) - std::log (20.0)));
                EXPECT_NEAR (db (shown[(size_t) i]), db (reference (juce::jmin (hz, 0.5 * rate))), 0.05) << i;
            }
            // The entry just past the 80 points of the curve must be zero, not a left-over value.
            EXPECT_EQ (shown[80], 0.0);
            EXPECT_EQ (rig.data.fxValues.read (eqId * 100 + 50), 1.0f);
        }

    // Gains at 0.5: flat, whatever the frequencies.
    Rig rig;
    // The gain letters b, c and d stay unset, so this relies on their defaults being 0.5. No
    // settling run comes first: the unit has to be flat from its first sample.
    auto flat = rig.make<ThrBndEQEngine> (eqId, { { "e0", 0.1f }, { "f0", 0.9f }, { "g0", 0.3f } }, 48000.0);
    const auto h = impulseResponse (*flat, 8192);
    for (double hz : { 40.0, 700.0, 9000.0 })
        EXPECT_NEAR (db (magnitudeAt (h, hz, 48000.0)), 0.0, 0.01);
}

TEST (TiltEq, ResponseAndDisplayMatchTheReferenceStagesAtTheHostRate)
{
    struct Case { float centre, tilt, q, hp, lp; };
    // The first case has both cut filters at their off ends; the other two switch them in.
    const Case cases[] { { 0.5f, 0.0f, 0.5f, 0.0f, 1.0f }, { 0.3f, 0.8f, 0.9f, 0.4f, 0.5f }, { 0.9f, 1.0f, 0.1f, 0.2f, 0.95f } };
    for (double rate : { 22050.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (rate) + " tilt " + juce::String (c.tilt));
            Rig rig;
            auto e = rig.make<TiltEqEngine> (tiltId, { { "b0", c.centre }, { "c0", c.tilt }, { "d0", c.q }, { "e", c.hp }, { "f", c.lp } },
                                             rate, 256);
            // What counts is the number of blocks: 0.25 s at 22050 Hz is 5512 samples, or 22
            // blocks of up to 256.
            runSilence (*e, rate, 0.25); // the slider ramps glide once per block
            const auto h = impulseResponse (*e, 65536);

            // Shelf gain over -12 to +12 dB. The low shelf gets 1 - tilt, so the two mirror each
            // other: tilt 0.8 gives +7.2 dB above the centre and -7.2 dB below it.
            auto gain = [] (double x) { return std::pow (10.0, (24.0 * x - 12.0) / 20.0); };
            const double cap = 0.495 * rate, centre = expMap (50.0, 12000.0, c.centre), q = 0.38 + 0.52 * c.q;
            const auto low = C::makeLowShelf (rate, centre, q, gain (1.0 - c.tilt));
            const auto high = C::makeHighShelf (rate, juce::jmin (centre, cap), q, gain (c.tilt));
            const auto hp = C::makeFirstOrderHighPass (rate, expMap (20.0, 1000.0, c.hp));
            // The cap matters at 22050 Hz: knob 0.95 asks for about 17.2 kHz, beyond Nyquist, and
            // is held at 10914.75 Hz.
            const auto lp = C::makeFirstOrderLowPass (rate, juce::jmin (expMap (1000.0, 20000.0, c.lp), cap));
            auto reference = [&] (double hz) {
                double m = low->getMagnitudeForFrequency (hz, rate) * high->getMagnitudeForFrequency (hz, rate);
                // At 0 the high-pass is left out, not run at 20 Hz; a 20 Hz stage would already
                // take about 1.6 dB off at 30 Hz.
                if (c.hp > 0.0f)
                    m *= hp->getMagnitudeForFrequency (hz, rate);
                if (c.lp < 1.0f)
                    m *= lp->getMagnitudeForFrequency (hz, rate);
                return m;
            };
            for (double hz : { 30.0, 150.0, 700.0, 3000.0, 9000.0 })
                EXPECT_NEAR (db (magnitudeAt (h, hz, rate)), db (reference (hz)), 0.1) << hz << " Hz";

            // The panel asks for a publication.
            rig.data.fxValues.publish (tiltId * 100 + 60, 0.0f);
            // The request needs at least one processed block before the vector is read.
            runSilence (*e, rate, 0.01);
            const auto shown = displayed (rig.data, tiltId);
            ASSERT_EQ (shown.size(), 256u);
            for (int i = 0; i < 80; ++i)
            {
                // The step is about 1/79 here, so the last point lands on 21 kHz.
                const double hz = std::exp (std::log (20.0) + 0.0126582 * i * (std::log (21000.0) - std::log (20.0)));
                // Points above Nyquist are compared with the response at Nyquist, which at 22050
                // Hz means everything past 11025 Hz.
                EXPECT_NEAR (db (shown[(size_t) i]), db (reference (juce::jmin (hz, 0.5 * rate))), 0.05) << i;
            }
            EXPECT_EQ (rig.data.fxValues.read (tiltId * 100 + 50), 1.0f);
            // This key was set to 0 with the request, so reading 1 shows that the engine has
            // answered.
            EXPECT_EQ (rig.data.fxValues.read (tiltId * 100 + 60), 1.0f);
            EXPECT_FLOAT_EQ (rig.data.fxValues.read (tiltId * 100 + 51), c.centre);
            EXPECT_FLOAT_EQ (rig.data.fxValues.read (tiltId * 100 + 52), c.tilt);
        }
}
