// The formant, dual comb and bass mono units, and every filter unit under modulation
// that changes every block: stable, finite and without allocation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/engines/filters/FilterRig.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace filtertest;

namespace
{
// Runs the formant, comb and bass mono engines through their audible behaviour, then drives the
// filter engines hard. The behaviour tests settle an engine where its glides would blur the
// result, feed it an impulse or sines and compare peaks, lags or RMS levels with figures worked
// out beforehand. The stress helper swings the listed knobs through a modulation source while it
// counts allocations, and the last test feeds in NaN and infinity and looks for finite output a
// second later.
constexpr int formantId = 27001, combId = 21001, bassId = 50001;

juce::AudioBuffer<float> sines (int n, double rate, double hzLeft, float left, double hzRight, float right)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        b.setSample (0, i, left * (float) std::sin (juce::MathConstants<double>::twoPi * hzLeft * i / rate));
        b.setSample (1, i, right * (float) std::sin (juce::MathConstants<double>::twoPi * hzRight * i / rate));
    }
    return b;
}
} // namespace

// Each vowel's first formant (and a strong second one) stands out of the response.
TEST (FormantUnit, VowelsPeakAtTheirTableFrequencies)
{
    constexpr double rate = 48000.0;
    for (int voice = 0; voice < 3; ++voice)
        for (int vowel = 0; vowel < 5; ++vowel)
        {
            SCOPED_TRACE ("voice " + juce::String (voice) + " vowel " + juce::String (vowel));
            Rig rig;
            // The middle of each vowel's step: 0.111 for vowel 0, 0.333 for vowel 1, up to 1.0 for
            // vowel 4, where jmin keeps rounding from passing the top.
            const float knob = (vowel + 0.5f) / 4.5f;
            auto e = rig.make<FormantEngine> (formantId, { { "b", voice }, { "c0", juce::jmin (1.0f, knob) }, { "d0", 0.0f } }, rate);
            runSilence (*e, rate, 0.3); // the centres glide up from 0 after construction
            EXPECT_EQ (rig.data.fxValues.read (formantId * 100 + 51), (float) vowel);
            const auto h = impulseResponse (*e, 16384);
            float f[3], a[3];
            // The expected peaks come from the engine's own table, so this checks that the filter
            // follows the table, not the figures in it.
            FormantTable::getFormants (vowel, voice, f, a);
            for (int k = 0; k < 2; ++k)
            {
                // A weak second formant may not stand out, and one close to the first is masked by
                // it: at f[1] = 1.25 f[0] the lower probe, 0.8 f[1], would sit right on the first
                // peak.
                if (k == 1 && (a[1] < 0.4f || f[1] < 1.6f * f[0]))
                    continue;
                const double at = db (magnitudeAt (h, f[k], rate));
                // The peak must rise more than 6 dB above points 20 % to either side.
                EXPECT_GT (at, db (magnitudeAt (h, f[k] * 0.8, rate)) + 6.0) << "F" << k + 1;
                EXPECT_GT (at, db (magnitudeAt (h, f[k] * 1.2, rate)) + 6.0) << "F" << k + 1;
            }
        }
}

TEST (FormantUnit, VowelIndexAndStoredVoiceOutsideTheTable)
{
    // Negative and NaN knobs fall to the first vowel and large ones to the last, so the result can
    // always index the table. The first step ends between 0.22 and 0.23.
    EXPECT_EQ (FormantEngine::vowelIndex (-0.3f), 0);
    EXPECT_EQ (FormantEngine::vowelIndex (std::nanf ("")), 0);
    EXPECT_EQ (FormantEngine::vowelIndex (0.22f), 0);
    EXPECT_EQ (FormantEngine::vowelIndex (0.23f), 1);
    EXPECT_EQ (FormantEngine::vowelIndex (0.89f), 4);
    EXPECT_EQ (FormantEngine::vowelIndex (7.0f), 4);

    // A stored voice of 9 runs the children's row (the nearest), not garbage.
    Rig rig;
    auto e = rig.make<FormantEngine> (formantId, { { "b", 9 }, { "d0", 0.0f } }, 48000.0);
    runSilence (*e, 48000.0, 0.3);
    EXPECT_NEAR (e->getCore().getFilter().getBand (0).centre, 1030.0f, 1.0f);
}

// With the all-pass line nearly a pure delay (Tone 1), the comb repeats every
// delay 1 + delay 2: the response's autocorrelation peaks at that lag.
TEST (DualCombUnit, ResonatesAtItsLoopDelay)
{
    for (double rate : { 44100.0, 96000.0 })
        for (float d1 : { 0.3f, 0.6f })
        {
            SCOPED_TRACE (juce::String (rate) + " delay " + juce::String (d1));
            Rig rig;
            auto e = rig.make<DualCombEngine> (combId, { { "e0", d1 }, { "f0", 0.0f }, { "g0", 0.5f }, { "h0", 1.0f },
                                                         { "j0", 1.0f }, { "k", 0.0f }, { "l", 1.0f } }, rate);
            runSilence (*e, rate, 3.0); // past the mute and the delay glide
            const auto h = impulseResponse (*e, (int) (0.3 * rate), 0.1f);
            // One trip round the loop in samples, taken from the engine's own knob-to-delay
            // mapping.
            const double period = (ZvDualComb::delaySeconds (d1, false) + ZvDualComb::delaySeconds (0.0f, false)) * rate;
            int best = 0;
            double bestValue = -1.0;
            // Lag 0 would always win and very short lags correlate through the loop filters, so
            // the search starts at 20. It ends at 50 ms, and the expected period has to lie inside
            // that range.
            for (int lag = 20; lag < (int) (0.05 * rate); ++lag)
            {
                // The sum isn't normalised for overlap. Longer lags have fewer terms, which
                // favours the loop period itself over its multiples.
                double s = 0.0;
                for (size_t i = 0; i + (size_t) lag < h.size(); ++i)
                    s += (double) h[i] * h[i + (size_t) lag];
                if (s > bestValue)
                    bestValue = s, best = lag;
            }
            EXPECT_NEAR (best, period, 0.015 * period); // the loop filters add a little delay
        }
}

TEST (DualCombUnit, LoopIsSilentForTheMuteAfterAReset)
{
    Rig rig;
    // No settling run here, as it would use up the mute that is being tested.
    auto e = rig.make<DualCombEngine> (combId, { { "e0", 0.0f }, { "f0", 0.0f }, { "j0", 1.0f }, { "i0", 0.5f } }, 48000.0);
    // The first 2560 samples carry only the input's direct path (0.3 x).
    const auto h = impulseResponse (*e, 2048);
    EXPECT_NEAR (h[0], 0.3f, 1e-3f);
    for (size_t i = 1; i < h.size(); ++i)
        ASSERT_NEAR (h[i], 0.0f, 1e-6f) << i;
}

TEST (BassMonoUnit, SumsTheLowsToMonoAndLeavesTheHighs)
{
    constexpr double rate = 48000.0;
    struct Case { double hz; float expectLeft, expectRight, tolerance; };
    // A left-only low tone is averaged into both channels, (1 + 0) / 2 = 0.5 each, while a high
    // one stays on the left at full level.
    const Case cases[] { { 40.0, 0.5f, 0.5f, 0.02f }, { 6000.0, 1.0f, 0.0f, 0.01f } };
    for (const auto& c : cases)
    {
        Rig rig;
        auto e = rig.make<BassMonoEngine> (bassId, {}, rate);
        auto b = sines (48000, rate, c.hz, 1.0f, c.hz, 0.0f); // left only
        run (*e, b);
        // RMS of a sine of amplitude 1; dividing by it turns the measured RMS back into an
        // amplitude.
        const double in = 1.0 / std::sqrt (2.0);
        // Only the second half second is measured, after the filters have settled. Its 24000
        // samples hold 20 whole cycles of 40 Hz, so no partial cycle skews the RMS.
        EXPECT_NEAR (sineRms (b.getReadPointer (0), 24000, 48000) / in, c.expectLeft, c.tolerance) << c.hz;
        EXPECT_NEAR (sineRms (b.getReadPointer (1), 24000, 48000) / in, c.expectRight, c.tolerance) << c.hz;
    }

    // Identical channels at 0 dB bass gain come out at full level across the split;
    // +12 dB raises only the lows.
    for (auto [gain, lowLevel] : { std::pair { 0.5f, 1.0f }, std::pair { 1.0f, 3.981f } })
    {
        Rig rig;
        auto e = rig.make<BassMonoEngine> (bassId, { { "c0", gain } }, rate);
        // A level of -1 marks the tone at the split, 158.1 Hz or sqrt (50 x 500). With +12 dB on
        // the lows (3.981 as a factor) it has no simple expected level, so it is checked only at 0
        // dB.
        for (auto [hz, want] : { std::pair { 40.0, lowLevel }, std::pair { 158.1, -1.0f }, std::pair { 8000.0, 1.0f } })
        {
            auto b = sines (48000, rate, hz, 1.0f, hz, 1.0f);
            run (*e, b);
            const double level = sineRms (b.getReadPointer (0), 24000, 48000) * std::sqrt (2.0);
            if (want > 0.0f)
                EXPECT_NEAR (level, want, 0.03 * want) << hz;
            else if (gain == 0.5f)
                EXPECT_NEAR (level, 1.0, 0.01) << "the crossover itself is flat";
        }
    }

    // The crossover takes its modulation twice: +0.25 on 0.5 reaches 500 Hz.
    Rig rig;
    auto e = rig.make<BassMonoEngine> (bassId, { { "b1", modSource }, { "b2", 25.0f } }, rate);
    // Published before the blocks run, so that they can pick it up. The source at 1 with 25 %
    // depth adds 0.25, and twice that lifts the unset knob's 0.5 to 1.0, the top of the range.
    rig.data.sourceValues.publish (modSource, 1.0f);
    runSilence (*e, rate, 0.5);
    EXPECT_NEAR (e->getCore().getCrossoverHz(), 500.0f, 1.0f);
}

//==============================================================================
// Every filter unit with its knobs at the top and modulation swinging them from end to end
// every block, at low rates where the top cutoffs lie beyond Nyquist: finite, bounded,
// and no allocation.
namespace
{
// Each character in letters names a modulatable knob; settings that are to stay put go in extra.
template <typename Engine>
void stress (int id, const char* letters, Props extra, double rate)
{
    SCOPED_TRACE ("type " + juce::String (id / 1000) + " at " + juce::String (rate));
    Rig rig;
    auto e = rig.make<Engine> (id, extra, rate, 256);
    for (const char* l = letters; *l != 0; ++l)
    {
        const juce::String letter = juce::String::charToString (*l);
        // Base 1, source modSource, depth 100 %: with the source at +1 or -1 the sum jumps between
        // 2 and 0 before any limiting, so both the range and the clamp at the top are exercised.
        rig.set (id, (letter + "0").toRawUTF8(), 1.0f);
        rig.set (id, (letter + "1").toRawUTF8(), modSource);
        rig.set (id, (letter + "2").toRawUTF8(), 100.0f);
    }
    juce::AudioBuffer<float> b (2, 256);
    // The fixed seed repeats the same noise on each run, so a failure can be reproduced.
    juce::Random r (3);
    float peak = 0.0f;
    bool finite = true;
    {
        // The whole loop is counted, the test's own steps included. Buffers are made beforehand,
        // and results are gathered in finite and peak rather than asserted here, because a failing
        // assertion would allocate its message.
        zvtest::ScopedAllocationCounter counter;
        for (int blockIndex = 0; blockIndex < 400; ++blockIndex)
        {
            rig.data.sourceValues.publish (modSource, blockIndex % 2 == 0 ? 1.0f : -1.0f);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    b.setSample (c, i, r.nextFloat() - 0.5f);
            // Runs through each size from 1 to 256, then starts again at 1 for the remaining 144
            // blocks.
            const int n = 1 + blockIndex % 256; // odd block sizes too
            juce::dsp::AudioBlock<float> block (b);
            auto sub = block.getSubBlock (0, (size_t) n);
            e->process (juce::dsp::ProcessContextReplacing<float> (sub));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // Kept apart from peak because a NaN compares false and would slip through
                    // jmax unnoticed.
                    finite = finite && std::isfinite (b.getSample (c, i));
                    peak = juce::jmax (peak, std::abs (b.getSample (c, i)));
                }
        }
        EXPECT_EQ (counter.allocations(), 0);
    }
    EXPECT_TRUE (finite);
    // The input stays within 0.5, so this leaves room for resonance but catches a runaway loop.
    EXPECT_LT (peak, 50.0f);
}
} // namespace

TEST (FilterUnits, StableFiniteAndAllocationFreeWhileModulatedEveryBlock)
{
    for (double rate : { 22050.0, 32000.0, 48000.0 })
    {
        stress<LadderEngine> (25001, "cde", { { "f", 0.0f } }, rate);
        stress<BiquadEngine> (24001, "cde", {}, rate);
        for (int type : { 1, 2, 3, 6 })
            stress<BiquadEngine> (24002, "cde", { { "b", type } }, rate);
        stress<ThrBndEQEngine> (26001, "bcdefg", {}, rate);
        // The letters e and f are held still and away from 0 and 1, the ends at which the tilt
        // unit leaves out its cut filters.
        stress<TiltEqEngine> (28001, "bcd", { { "e", 0.5f }, { "f", 0.99f } }, rate);
        stress<FormantEngine> (27001, "cdef", {}, rate);
        stress<DualCombEngine> (21001, "efghij", { { "k", 1.0f }, { "l", 1.0f }, { "d", true } }, rate);
        stress<BassMonoEngine> (50001, "bc", {}, rate);
    }
}

// Audio that is no number does not stay in any unit's state.
TEST (FilterUnits, RecoverFromNonFiniteInput)
{
    constexpr double rate = 48000.0;
    // Puts a NaN on the left and an infinity on the right, then runs a second of silence and looks
    // at its last 1000 samples. The spoiled block's own output is not judged. A failed ASSERT
    // leaves only this lambda, so the units after it are still tried.
    auto check = [] (auto& e, const char* what) {
        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        b.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        b.setSample (1, 20, std::numeric_limits<float>::infinity());
        run (*e, b);
        juce::AudioBuffer<float> after (2, 48000);
        after.clear();
        run (*e, after);
        for (int c = 0; c < 2; ++c)
            for (int i = 47000; i < 48000; ++i)
                ASSERT_TRUE (std::isfinite (after.getSample (c, i))) << what << " " << i;
    };
    // One rig can serve all the units because their ids differ.
    Rig rig;
    auto ladder = rig.make<LadderEngine> (25001, {}, rate);
    check (ladder, "ladder");
    auto bq = rig.make<BiquadEngine> (24001, {}, rate);
    check (bq, "biquad");
    auto eq = rig.make<ThrBndEQEngine> (26001, {}, rate);
    check (eq, "3-band");
    auto tilt = rig.make<TiltEqEngine> (28001, {}, rate);
    check (tilt, "tilt");
    auto formant = rig.make<FormantEngine> (27001, {}, rate);
    check (formant, "formant");
    auto comb = rig.make<DualCombEngine> (21001, {}, rate);
    check (comb, "comb");
}
