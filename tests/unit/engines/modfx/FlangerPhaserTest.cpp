// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngines.h"
#include "dsp/blocks/FastExp.h"
#include "dsp/tables/TempoSync.h"
#include "tests/support/AllocationCounter.h"
#include "tests/unit/engines/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
// Exercises the flanger, BBP flanger and phaser with impulses, noise and silence, and compares the
// output with delays, comb peaks, notches and LFO phases worked out in the tests. Most tests build
// an engine through a Rig with knob values keyed by letter, run silence until smoothed values
// settle, then measure. Impulse responses go through magnitudeAt to become spectra, while
// modulation, tempo and power are driven by writing to the rig between process calls. Some tests
// skip the rig and drive a bare core, which must be prepared before it processes audio.
constexpr int flangerId = 18001, bbpId = 19001, phaserId = 20001;

using Props = enginerig::Props;
using Rig = enginerig::Rig;

// Runs the engine over buffer in blocks of the given size, in place.
template <typename Engine>
void run (Engine& e, juce::AudioBuffer<float>& buffer, int blockSize)
{
    // The AudioBlock is a view of the buffer's own samples, so what the engine writes to each
    // sub-block is what the caller finds in the buffer afterwards.
    juce::dsp::AudioBlock<float> all (buffer);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block is cut to what is left: 4800 samples in blocks of 256 give 18 full blocks
        // and one of 192.
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        auto sub = all.getSubBlock ((size_t) start, (size_t) n);
        e.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }
}

// Advances the engine's ramps and LFO by a span of time with zero input, discarding the output.
// The length is truncated to whole samples, so 22050 Hz for 0.01 s runs 220 samples.
template <typename Engine>
void runSilence (Engine& e, double rate, double seconds, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, (int) (rate * seconds));
    b.clear();
    run (e, b, 256);
}

// Impulse of the given height into channel 0 (and 1), then n - 1 zeros.
template <typename Engine>
std::vector<float> impulseResponse (Engine& e, int n, float height)
{
    // The engine keeps its state from earlier calls, so callers settle it with runSilence first;
    // otherwise a moving ramp would be mixed into the response.
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    b.setSample (0, 0, height);
    b.setSample (1, 0, height);
    run (e, b, 256);
    // Both channels are driven but channel 0 alone is returned. The response still carries the
    // impulse height, which callers divide out where absolute level matters.
    return { b.getReadPointer (0), b.getReadPointer (0) + n };
}

// Evaluates the Fourier sum of h at one frequency, which need not fall on an FFT bin. The response
// must have decayed by the end of h, since whatever rings on past it is missing from the sum.
double magnitudeAt (const std::vector<float>& h, double hz, double rate)
{
    std::complex<double> acc {};
    const double w = -2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (size_t i = 0; i < h.size(); ++i)
        acc += (double) h[i] * std::polar (1.0, w * (double) i);
    return std::abs (acc);
}

// Distance between two phases measured in cycles, where 0 and 1 are the same point. For 0.98 and
// 0.03 the plain difference is 0.95, and the shorter way round gives 0.05. Without this, a correct
// phase just past a wrap would fail.
double cyclicDistance (double a, double b)
{
    const double d = std::abs (a - b) - std::floor (std::abs (a - b));
    return std::min (d, 1.0 - d);
}

//==============================================================================
// Flanger: the wet tap sits 31 samples behind the base delay.
struct TapCase
{
    double rate;
    float delayKnob;
};

class FlpFlangerTap : public ::testing::TestWithParam<TapCase>
{
};

// Finds the first sample of the impulse response above a small threshold and compares its index
// with the computed delay. At 48 kHz and 2 ms that is 96 + 31 = 127.
TEST_P (FlpFlangerTap, FirstWetSampleIsBaseDelayPlus31)
{
    const auto c = GetParam();
    Rig rig;
    // Full mix on h0 keeps the direct impulse from being found at index 0, and f0 at 0.5 is the
    // zero point of the feedback curve, so the first arrival is the plain delay tap.
    auto e = rig.make<FlangerEngine> (flangerId,
                                         { { "c0", 0.0f }, { "d0", c.delayKnob }, { "e0", 0.0f }, { "f0", 0.5f },
                                           { "h0", 1.0f }, { "i", 0.0f }, { "j", 1.0f } },
                                         c.rate);
    runSilence (*e, c.rate, 0.1); // base-delay and mixer ramps settle

    const auto h = impulseResponse (*e, 4096, 1.0f);
    // Stays -1 if no sample crosses the threshold, which then fails the comparison instead of
    // passing as a delay of 0.
    int first = -1;
    for (int i = 0; i < (int) h.size() && first < 0; ++i)
        if (std::abs (h[(size_t) i]) > 1.0e-4f)
            first = i;

    // The knob is floored at 0.00001 before the curve, and the curve's result is scaled onto a
    // base of 2 ms with a span of 18 ms.
    const double ms = 2.0 + 18.0 * (double) fastExpCurve20 (juce::jmax (0.00001f, c.delayKnob));
    // The fractional part of the delay is dropped before the 31 is added: at 22050 Hz, 2 ms is
    // 44.1 samples, so the tap is expected at 44 + 31 = 75.
    const int expected = (int) std::floor (ms * c.rate / 1000.0) + 31;
    EXPECT_EQ (first, expected) << "base delay " << ms << " ms";
}

INSTANTIATE_TEST_SUITE_P (Rates, FlpFlangerTap,
                          ::testing::Values (TapCase { 22050.0, 0.0f }, TapCase { 44100.0, 0.0f }, TapCase { 48000.0, 0.0f },
                                             TapCase { 96000.0, 0.0f }, TapCase { 192000.0, 0.0f },
                                             TapCase { 48000.0, 1.0f }));

//==============================================================================
// Flanger feedback: at 48 kHz with the shortest base delay the loop is 96 + 31 + 1 = 128
// samples, so positive feedback peaks at multiples of 375 Hz and negative feedback
// halfway between them.
struct CombCase
{
    // Runs through the feedback curve: 0 gives -0.95, 0.5 gives 0 and 1 gives 0.95.
    float feedbackKnob;
    double minPeakToTrough; // at k x 375 Hz over (k + 0.5) x 375 Hz; below 1 means inverted
    double maxPeakToTrough;
};

class FlpFlangerComb : public ::testing::TestWithParam<CombCase>
{
};

// Compares the response at four expected peaks with the points halfway to the next one. For an
// ideal loop with gain 0.95 the ratio is (1 + 0.95) / (1 - 0.95) = 39, and with -0.95 it is 1/39,
// about 0.026, so the limits of 10 and 0.1 leave room for losses in the loop.
TEST_P (FlpFlangerComb, ResonancesSitWhereTheLoopDelayPutsThem)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;
    Rig rig;
    auto e = rig.make<FlangerEngine> (flangerId,
                                         { { "c0", 0.0f }, { "d0", 0.0f }, { "e0", 0.0f }, { "f0", c.feedbackKnob },
                                           { "h0", 1.0f }, { "i", 0.0f }, { "j", 1.0f } },
                                         rate);
    runSilence (*e, rate, 0.1);
    // 32768 samples hold 256 trips round the 128-sample loop. At a gain of 0.95 per trip the echo
    // has fallen to about two millionths by then, so cutting the response there barely moves the
    // sums.
    const auto h = impulseResponse (*e, 32768, 0.01f); // small: the loop's tanh stays linear

    for (int k = 1; k <= 4; ++k)
    {
        const double peak = magnitudeAt (h, 375.0 * k, rate);
        const double between = magnitudeAt (h, 375.0 * (k + 0.5), rate);
        const double ratio = peak / between;
        EXPECT_GE (ratio, c.minPeakToTrough) << "k " << k;
        EXPECT_LE (ratio, c.maxPeakToTrough) << "k " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Feedback, FlpFlangerComb,
                          ::testing::Values (CombCase { 1.0f, 10.0, 1.0e9 },       // +0.95
                                             CombCase { 0.0f, 0.0, 0.1 },          // -0.95
                                             CombCase { 0.5f, 0.9, 1.1 }));        // 0: flat

// Checks the knob-to-feedback curves directly on unprepared cores. Both meet at 0, 0.5 and 1 but
// part in between: a straight line would give 0.38 at 0.7, where the flanger expects 0.50 and the
// BBP flanger 0.59. The upper rows therefore catch a swapped or linear curve that the end points
// would let through.
TEST (FlpFlangerCurves, FeedbackCurvesHitTheirStatedValues)
{
    ZvFlanger f;
    ZvBbpFlanger b;
    struct Row
    {
        float x, flanger, bbp;
    };
    const Row rows[] = { { 0.0f, -0.95f, -0.95f }, { 0.5f, 0.0f, 0.0f }, { 1.0f, 0.95f, 0.95f },
                         { 0.7f, 0.50f, 0.59f },   { 0.8f, 0.66f, 0.7256f }, { 0.85f, 0.73f, 0.79f } };
    for (const auto& r : rows)
    {
        EXPECT_NEAR (f.feedbackCurve (r.x), r.flanger, 0.015f) << r.x;
        EXPECT_NEAR (b.feedbackCurve (r.x), r.bbp, 0.015f) << r.x;
    }
}

//==============================================================================
// Phaser: the measured response follows the all-pass model at the centre's cutoff, so
// the notches move with it.
std::complex<double> phaserModel (double hz, double rate, double cutoff, int stages, double fb, double wet)
{
    // One sample of delay at this frequency; the filter and the feedback path both use it.
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
    // The tangent pre-warps the cutoff for the bilinear transform, so the digital filter has its
    // corner exactly at the requested frequency.
    const double g = std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    const auto lp = g * (1.0 + z1) / ((1.0 + g) + (g - 1.0) * z1);
    // Twice a one-pole low-pass minus the input is a first-order all-pass: gain 1 throughout,
    // phase from 0 at DC through -90 degrees at the cutoff to -180 at Nyquist. Four stages thus
    // turn a full -360 degrees at the cutoff.
    const auto ap1 = 2.0 * lp - 1.0;
    std::complex<double> a = 1.0;
    for (int k = 0; k < stages; ++k)
        a *= ap1;
    // The feedback is subtracted, hence the plus sign in the denominator, and arrives one sample
    // late through z1.
    const auto y = a / (1.0 + fb * z1 * a);
    // Equal-power mix: the squares of the two gains add up to 1. Notches appear where y is
    // opposite in phase to the dry signal.
    return std::sqrt (1.0 - wet) + std::sqrt (wet) * y;
}

// Scans upwards from 40 Hz in 1% steps and returns the first local minimum, or 0 when there is
// none below 20 kHz. The function is probed once per step, so the result is accurate to about 1%,
// which the callers' tolerances must allow for.
double lowestNotch (const std::function<double (double)>& mag)
{
    double best = 0.0, bestHz = 0.0;
    bool found = false;
    double prev2 = mag (40.0), prev = mag (40.0 * 1.01);
    for (double hz = 40.0 * 1.01 * 1.01; hz < 20000.0; hz *= 1.01)
    {
        const double m = mag (hz);
        // A minimum is a middle point strictly below both neighbours, so it is recognised one step
        // late; that is why the current frequency is divided by 1.01 to get back to it.
        if (prev < prev2 && prev < m && (! found))
        {
            best = prev;
            bestHz = hz / 1.01;
            found = true;
        }
        prev2 = prev;
        prev = m;
    }
    juce::ignoreUnused (best);
    return bestHz;
}

struct NotchCase
{
    float centre;
    int selector;
};

class FlpPhaserNotch : public ::testing::TestWithParam<NotchCase>
{
};

// Checks the phaser in three stages: the cutoff held by its filters, the whole magnitude response
// against phaserModel, and the position of the lowest notch. If the first fails, the later two are
// expected to fail with it.
TEST_P (FlpPhaserNotch, ResponseFollowsTheCutoffOfTheControlPoints)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;
    Rig rig;
    auto e = rig.make<PhaserEngine> (phaserId,
                                        { { "d0", c.centre }, { "e0", 0.0f }, { "f0", 0.0f }, { "h0", 0.5f },
                                          { "i", c.selector }, { "g0", 0.0f } },
                                        rate);
    runSilence (*e, rate, 0.2);

    // An exponential map from 100 Hz at knob 0 to 12000 Hz at knob 1. The centre 0.481 used in the
    // cases lands almost exactly on 1000 Hz.
    const double cutoff = 100.0 * std::pow (120.0, (double) c.centre);
    EXPECT_NEAR (e->getCore().getStageCutoff (0, 0), cutoff, cutoff * 0.002);
    // Selectors 0, 2 and 4 give 4, 8 and 12 stages. Probing index 0 in one call and the last stage
    // in the other shows that the cutoff reaches both ends of the chain.
    const int stages = 2 * c.selector + 4;
    EXPECT_NEAR (e->getCore().getStageCutoff (1, stages - 1), cutoff, cutoff * 0.002);

    const auto h = impulseResponse (*e, 16384, 0.001f);
    // Dividing by the impulse height turns the measured value into a gain comparable with the
    // model's.
    const auto measured = [&] (double hz) { return magnitudeAt (h, hz, rate) / 0.001; };
    const auto model = [&] (double hz) { return std::abs (phaserModel (hz, rate, cutoff, stages, 0.4, 0.5)); };

    for (double hz = 50.0; hz < 15000.0; hz *= 1.1)
    {
        const double m = model (hz);
        // Points where the model is below 0.1 are skipped, because near a null a tiny absolute
        // error becomes a large one in decibels.
        if (m > 0.1)
            EXPECT_NEAR (20.0 * std::log10 (measured (hz)), 20.0 * std::log10 (m), 0.5) << hz << " Hz";
    }

    const double notch = lowestNotch (model);
    // A zero from lowestNotch means no notch was found; stopping here keeps the 3% check from
    // comparing against nothing.
    ASSERT_GT (notch, 0.0);
    EXPECT_NEAR (lowestNotch (measured), notch, notch * 0.03);
}

INSTANTIATE_TEST_SUITE_P (Centres, FlpPhaserNotch,
                          ::testing::Values (NotchCase { 0.3f, 0 }, NotchCase { 0.481f, 0 }, NotchCase { 0.7f, 0 },
                                             NotchCase { 0.481f, 2 }, NotchCase { 0.6f, 4 }));

// Needs no model, just that the notch climbs. Each step of 0.2 multiplies the cutoff by 120^0.2,
// about 2.6, so asking for a factor of 1.3 is a loose bound. The first centre is compared with 0,
// which still fails if no notch is found.
TEST (FlpPhaserNotch, LowestNotchRisesWithTheCentre)
{
    constexpr double rate = 48000.0;
    double last = 0.0;
    for (float centre : { 0.2f, 0.4f, 0.6f })
    {
        Rig rig;
        auto e = rig.make<PhaserEngine> (phaserId, { { "d0", centre }, { "e0", 0.0f }, { "h0", 0.5f } }, rate);
        runSilence (*e, rate, 0.2);
        const auto h = impulseResponse (*e, 16384, 0.001f);
        // The impulse height is left in, since scaling the response does not move its minima.
        const double notch = lowestNotch ([&] (double hz) { return magnitudeAt (h, hz, rate); });
        EXPECT_GT (notch, last * 1.3) << centre;
        last = notch;
    }
}

// Feeds block lengths that do not divide by four and follows the counter: 2, 1, 2, 3, 2. A counter
// restarted at each block would read 2, 3, 1, 1, 3 and shift the control points with the host's
// block size.
TEST (FlpPhaserControl, CounterCarriesTheFourSampleGridAcrossBlocks)
{
    ZvPhaser p;
    p.prepare ({ 48000.0, 64, 2 });
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    juce::dsp::AudioBlock<float> all (b);
    const int sizes[] = { 2, 3, 5, 1, 7 };
    int expected = 0;
    for (int n : sizes)
    {
        auto sub = all.getSubBlock (0, (size_t) n);
        p.process (juce::dsp::ProcessContextReplacing<float> (sub));
        expected = (expected + n) % 4;
        EXPECT_EQ (p.getControlCounter(), expected) << n;
    }
}

// The stage count is 2 * selector + 4 held to the range 4 to 12. Selector 5 would give 14 and is
// held at 12, and -3 would give -2 and is held at 4.
TEST (FlpPhaserStages, SelectorIsHeldInsideFourToTwelve)
{
    const std::pair<int, int> rows[] = { { -3, 4 }, { 0, 4 }, { 2, 8 }, { 4, 12 }, { 5, 12 }, { 40, 12 } };
    for (auto [selector, stages] : rows)
    {
        Rig rig;
        auto e = rig.make<PhaserEngine> (phaserId, { { "i", selector } }, 48000.0);
        runSilence (*e, 48000.0, 0.01);
        EXPECT_EQ (e->getCore().stages, stages) << selector;
    }
}

//==============================================================================
// Tempo sync: from the second synced block on, the LFO phase is the number of cycles
// since the song start.
template <typename Engine>
void checkPhaseLock (int id, const char* syncLetter, double rate, int block)
{
    Rig rig;
    rig.data.bpm = 120.0f;
    rig.data.isPlaying = true;
    auto e = rig.make<Engine> (id, { { "c0", 0.5f }, { syncLetter, 1 } }, rate);
    // The expected rate comes from the same division table function at knob 0.5, so this test
    // covers the phase lock and not the table's values.
    const double hz = syncDivisionRate (0.5f, 120.0f);
    // At 120 bpm a beat lasts half a second: 24000 samples at 48 kHz, so a block of 480 advances
    // the song by 0.02 beats.
    const double samplesPerBeat = rate * 60.0 / 120.0;

    double ppq = 7.25;
    juce::AudioBuffer<float> b (2, block);
    for (int k = 0; k < 12; ++k)
    {
        rig.data.ppqPosition = (float) ppq;
        b.clear();
        run (*e, b, block);
        // The position is advanced before the check because the phase is read after the block has
        // run and so belongs to the block's end.
        ppq += block / samplesPerBeat;
        if (k >= 1)
        {
            // Beats times 60 / 120 gives seconds since the song start, and seconds times the rate
            // gives cycles. The fractional part is the phase.
            const double expected = ppq * 60.0 / 120.0 * hz;
            EXPECT_LT (cyclicDistance (e->getCore().phasor.phase, expected - std::floor (expected)), 1.0e-3)
                << "block " << k;
        }
    }

    // A jump of the song position relocks.
    ppq = 33.5;
    rig.data.ppqPosition = (float) ppq;
    run (*e, b, block);
    ppq += block / samplesPerBeat;
    const double expected = ppq * 60.0 / 120.0 * hz;
    EXPECT_LT (cyclicDistance (e->getCore().phasor.phase, expected - std::floor (expected)), 1.0e-3);

    // Stopped: the LFO runs on from its own phase.
    rig.data.isPlaying = false;
    // The phase is taken before the stopped block, and the host position is then moved to 100.125
    // as a decoy: the phase may advance by one block's worth of cycles and must not follow the
    // position.
    const double before = e->getCore().phasor.phase;
    rig.data.ppqPosition = 100.125f;
    run (*e, b, block);
    EXPECT_LT (cyclicDistance (e->getCore().phasor.phase, before + hz * block / rate), 1.0e-3);
}

TEST (FlpTempoSync, FlangerLocksToHostPosition) { checkPhaseLock<FlangerEngine> (flangerId, "k", 48000.0, 480); }
TEST (FlpTempoSync, BbpFlangerLocksToHostPosition) { checkPhaseLock<BbpFlangerEngine> (bbpId, "k", 44100.0, 441); }
TEST (FlpTempoSync, PhaserLocksToHostPosition) { checkPhaseLock<PhaserEngine> (phaserId, "j", 48000.0, 480); }

//==============================================================================
// The free rate takes the modulation sum twice (the BBP flanger once at 0.8).
template <typename Engine>
void checkRateSum (int id, float expectedU, float controlDivisor)
{
    // Source 10001 at 1.0 with an amount of 10 yields a published sum of 0.1. On a base knob of
    // 0.5, adding it twice gives 0.7; the BBP flanger gets 0.5 + 0.08 + 0.1 = 0.68.
    Rig rig;
    rig.data.sourceValues.publish (10001, 1.0f);
    constexpr double rate = 48000.0;
    auto e = rig.make<Engine> (id, { { "c0", 0.5f }, { "c1", 10001 }, { "c2", 10 } }, rate);
    runSilence (*e, rate, 0.01);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (id * 100), 0.1f);
    // Reading the target of the smoothed increment makes the result independent of how far its
    // ramp has got. The divisor undoes the phaser's control grid, where one increment covers four
    // samples.
    const float hz = e->getCore().phasor.increment.getTargetValue() * (float) rate / controlDivisor;
    EXPECT_NEAR (hz, e->rateForKnob (expectedU), 1.0e-4f);
    // 0.6 is what the knob would be with the sum added once, so this rules out that case
    // explicitly.
    EXPECT_GT (std::abs (hz - e->rateForKnob (0.6f)), 0.01f);
}

TEST (FlpRateModulation, FlangerSumCountsTwice) { checkRateSum<FlangerEngine> (flangerId, 0.7f, 1.0f); }
TEST (FlpRateModulation, BbpFlangerSumCountsOncePoint8AndOnce) { checkRateSum<BbpFlangerEngine> (bbpId, 0.68f, 1.0f); }
TEST (FlpRateModulation, PhaserSumCountsTwice) { checkRateSum<PhaserEngine> (phaserId, 0.7f, 4.0f); }

// Slots run from id * 100 in knob order c to h. With the source at 0.5, amounts of 20, -40 and 100
// become 0.1, -0.2 and 0.5, and knobs without a source must publish 0.
TEST (FlpKnobSums, EveryKnobPublishesItsSum)
{
    Rig rig;
    rig.data.sourceValues.publish (10001, 0.5f);
    auto e = rig.make<PhaserEngine> (phaserId,
                                        { { "d1", 10001 }, { "d2", 20 }, { "f1", 10001 }, { "f2", -40 }, { "h1", 10001 }, { "h2", 100 } },
                                        48000.0);
    runSilence (*e, 48000.0, 0.01);
    const float expected[] = { 0.0f, 0.1f, 0.0f, -0.2f, 0.0f, 0.5f };
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ (rig.data.fxValues.read (phaserId * 100 + k), expected[k]) << k;
}

//==============================================================================
// Full-scale noise at the strongest feedback, odd block sizes, four sample rates.
enum class Type
{
    flanger,
    bbp,
    phaser
};

struct StressCase
{
    Type type;
    double rate;
    float peakBound;
};

class FlpStress : public ::testing::TestWithParam<StressCase>
{
};

// Feeds noise for 0.3 s and then silence for another 0.3 s. The noise tests the peak level, while
// the silent half lets the feedback decay, which is when subnormal numbers would show up in the
// output.
template <typename Engine>
void stress (Engine& e, double rate, float bound)
{
    // The fixed seed gives the same noise on each run, so a failure can be reproduced.
    juce::Random random (1234);
    const int sizes[] = { 1, 3, 17, 127, 333, 509 };
    juce::AudioBuffer<float> b (2, 512);
    float peak = 0.0f;
    int subnormals = 0, nonFinite = 0;
    const int total = (int) (rate * 0.6), noiseEnd = (int) (rate * 0.3);
    for (int done = 0, k = 0; done < total; ++k)
    {
        const int n = juce::jmin (sizes[k % 6], total - done);
        // The switch from noise to zeros is decided per sample, so it may fall in the middle of a
        // block.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                b.setSample (ch, i, done + i < noiseEnd ? random.nextFloat() * 2.0f - 1.0f : 0.0f);
        juce::dsp::AudioBlock<float> block (b);
        auto sub = block.getSubBlock (0, (size_t) n);
        e.process (juce::dsp::ProcessContextReplacing<float> (sub));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float y = b.getSample (ch, i);
                // Non-finite samples are counted apart and kept out of the peak, where comparisons
                // with NaN would give misleading results.
                if (! std::isfinite (y))
                    ++nonFinite;
                else
                {
                    peak = juce::jmax (peak, std::abs (y));
                    if (std::fpclassify (y) == FP_SUBNORMAL)
                        ++subnormals;
                }
            }
        done += n;
    }
    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (subnormals, 0);
    EXPECT_LT (peak, bound);
    // A lower limit as well, because an engine that output silence would satisfy the other three
    // checks.
    EXPECT_GT (peak, 0.05f);
}

TEST_P (FlpStress, NoiseAtFullFeedbackStaysFiniteAndBounded)
{
    const auto c = GetParam();
    Rig rig;
    // The engine type is a template argument and must be known at compile time, so the run-time
    // enum has to be mapped to a separate make call per engine.
    switch (c.type)
    {
        case Type::flanger:
        {
            auto e = rig.make<FlangerEngine> (flangerId,
                                                 { { "c0", 1.0f }, { "e0", 1.0f }, { "f0", 1.0f }, { "g0", 1.0f }, { "h0", 1.0f },
                                                   { "i", 0.0f }, { "j", 1.0f }, { "b", 1 } },
                                                 c.rate);
            stress (*e, c.rate, c.peakBound);
            break;
        }
        case Type::bbp:
        {
            auto e = rig.make<BbpFlangerEngine> (bbpId,
                                                    { { "c0", 1.0f }, { "d0", 1.0f }, { "e0", 1.0f }, { "f0", 1.0f }, { "g0", 1.0f },
                                                      { "h0", 1.0f }, { "i", 0.0f }, { "j", 1.0f } },
                                                    c.rate);
            stress (*e, c.rate, c.peakBound);
            break;
        }
        case Type::phaser:
        {
            auto e = rig.make<PhaserEngine> (phaserId,
                                                { { "c0", 1.0f }, { "d0", 1.0f }, { "e0", 1.0f }, { "f0", 1.0f }, { "g0", 1.0f },
                                                  { "h0", 1.0f }, { "i", 4 } },
                                                c.rate);
            stress (*e, c.rate, c.peakBound);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (AllRates, FlpStress,
                          ::testing::Values (StressCase { Type::flanger, 22050.0, 4.0f }, StressCase { Type::flanger, 44100.0, 4.0f },
                                             StressCase { Type::flanger, 96000.0, 4.0f }, StressCase { Type::flanger, 192000.0, 4.0f },
                                             StressCase { Type::bbp, 22050.0, 16.0f }, StressCase { Type::bbp, 44100.0, 16.0f },
                                             StressCase { Type::bbp, 96000.0, 16.0f }, StressCase { Type::bbp, 192000.0, 16.0f },
                                             StressCase { Type::phaser, 22050.0, 8.0f }, StressCase { Type::phaser, 44100.0, 8.0f },
                                             StressCase { Type::phaser, 96000.0, 8.0f }, StressCase { Type::phaser, 192000.0, 8.0f }));

//==============================================================================
// Dry paths: wet proportion 0 in a core, the lowest mix knob, and power off.
TEST (FlpDryPath, CoresWithWetZeroPassTheInputExactly)
{
    juce::Random random (7);
    juce::AudioBuffer<float> in (2, 1000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            in.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    // The cores are used without an engine, so wet is a plain 0 here and not the floored value the
    // mix knob produces. The flanger also gets strong feedback, to show that a busy loop does not
    // leak into the dry signal.
    ZvFlanger f;
    f.wet = 0.0f;
    f.feedback = 0.9f;
    f.prepare (spec);
    ZvBbpFlanger b;
    b.wet = 0.0f;
    b.prepare (spec);
    ZvPhaser p;
    p.wet = 0.0f;
    p.prepare (spec);

    auto check = [&] (auto& core)
    {
        juce::AudioBuffer<float> buf (in);
        juce::dsp::AudioBlock<float> all (buf);
        // 1000 samples split into three blocks of 333 and one of a single sample, within the 512
        // announced in the spec.
        for (int start = 0; start < 1000; start += 333)
        {
            auto sub = all.getSubBlock ((size_t) start, (size_t) juce::jmin (333, 1000 - start));
            core.process (juce::dsp::ProcessContextReplacing<float> (sub));
        }
        // Exact equality is intended: the dry gain must be precisely 1 and the wet contribution
        // precisely 0.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (buf.getSample (ch, i), in.getSample (ch, i)) << ch << " " << i;
    };
    check (f);
    check (b);
    check (p);
}

// The mix knob bottoms out at a wet proportion of 0.00001, so knob 0 leaves a trace of wet.
template <typename Engine>
void checkMixZero (int id, const char* mixLetter)
{
    Rig rig;
    constexpr double rate = 48000.0;
    auto e = rig.make<Engine> (id, { { mixLetter, 0.0f } }, rate);
    // Lets the mixer settle at the knob's value first, as a ramp still under way would add more
    // wet signal than the bound allows.
    runSilence (*e, rate, 0.1);
    juce::Random random (3);
    juce::AudioBuffer<float> in (2, 4800), buf;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            in.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    buf.makeCopyOf (in);
    run (*e, buf, 480);
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4800; ++i)
            worst = juce::jmax (worst, std::abs (buf.getSample (ch, i) - in.getSample (ch, i)));
    // Under the square-root mix law, a wet proportion of 0.00001 is a gain of about 0.0032, so the
    // wet signal could peak near 6 before the difference reached 0.02. An exact comparison would
    // fail here.
    EXPECT_LT (worst, 0.02f);
}

TEST (FlpDryPath, MixKnobZeroIsDryButForTheWetFloor)
{
    checkMixZero<FlangerEngine> (flangerId, "h0");
    checkMixZero<BbpFlangerEngine> (bbpId, "h0");
    checkMixZero<PhaserEngine> (phaserId, "h0");
}

// Runs noise with the effect on, switches it off, and after the ramp demands output identical to
// the input while the LFO phase still moves. It then switches back on and looks for a difference
// again.
template <typename Engine>
void checkPowerOff (int id)
{
    Rig rig;
    constexpr double rate = 48000.0;
    auto e = rig.make<Engine> (id, { { "h0", 1.0f } }, rate);
    juce::Random random (5);
    juce::AudioBuffer<float> in (2, 480), buf;
    // Fills a fresh block and copies it, because processing overwrites buf and the untouched input
    // is needed for the comparison.
    auto noise = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                in.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        buf.makeCopyOf (in);
    };
    for (int k = 0; k < 20; ++k)
    {
        noise();
        run (*e, buf, 480);
    }

    rig.set (id, "a", 0);
    // Ten blocks of 480 samples at 48 kHz last 0.1 s, twice the ramp, so the exact comparison that
    // follows starts well after it has ended.
    for (int k = 0; k < 10; ++k) // the mixer's 0.05 s ramp
    {
        noise();
        run (*e, buf, 480);
    }
    const float phaseBefore = e->getCore().phasor.phase;
    noise();
    run (*e, buf, 480);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (buf.getSample (ch, i), in.getSample (ch, i)) << ch << " " << i;
    EXPECT_NE (e->getCore().phasor.phase, phaseBefore); // the core keeps running

    // Back on: the wet part returns.
    rig.set (id, "a", 1);
    // The largest difference over ten blocks is kept, since the first ones are still close to dry
    // while the mixer ramps up.
    float diff = 0.0f;
    for (int k = 0; k < 10; ++k)
    {
        noise();
        run (*e, buf, 480);
        for (int i = 0; i < 480; ++i)
            diff = juce::jmax (diff, std::abs (buf.getSample (0, i) - in.getSample (0, i)));
    }
    EXPECT_GT (diff, 0.05f);
}

TEST (FlpDryPath, PowerOffPassesDryWhileTheCoreRuns)
{
    checkPowerOff<FlangerEngine> (flangerId);
    checkPowerOff<BbpFlangerEngine> (bbpId);
    checkPowerOff<PhaserEngine> (phaserId);
}

//==============================================================================
template <typename Engine>
long allocationsWhileRunning (Rig& rig, int id, const char* syncLetter)
{
    auto e = rig.make<Engine> (id, { { "c1", 10001 }, { "c2", 30 }, { syncLetter, 1 } }, 44100.0);
    rig.data.sourceValues.publish (10001, 0.3f);
    rig.data.isPlaying = true;
    juce::AudioBuffer<float> b (2, 512);
    juce::Random random (9);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            b.setSample (ch, i, random.nextFloat() - 0.5f);
    const int sizes[] = { 1, 7, 64, 511, 512, 3 };
    long allocations = 0;
    {
        zvtest::ScopedAllocationCounter counter;
        juce::dsp::AudioBlock<float> all (b);
        for (int k = 0; k < 120; ++k)
        {
            // The position moves 0.1 beats per call whether the block holds 1 or 512 samples, so
            // it cannot agree with the elapsed time throughout and the sync code has jumps to
            // handle.
            rig.data.ppqPosition = (float) k * 0.1f;
            auto sub = all.getSubBlock (0, (size_t) sizes[k % 6]);
            e->process (juce::dsp::ProcessContextReplacing<float> (sub));
        }
        // Read while the counter is still in scope and stored outside it, so the value survives
        // the counter's end.
        allocations = counter.allocations();
    }
    return allocations;
}

TEST (FlpRealtime, ProcessDoesNotAllocate)
{
    // Without a hook on operator new the count would stay at 0 and prove nothing, so the test is
    // skipped instead of passing.
    if (! zvtest::allocationCoverage().operatorNew)
        GTEST_SKIP() << zvtest::allocationCoverage().description;
    Rig rig;
    EXPECT_EQ (allocationsWhileRunning<FlangerEngine> (rig, flangerId, "k"), 0);
    EXPECT_EQ (allocationsWhileRunning<BbpFlangerEngine> (rig, bbpId, "k"), 0);
    EXPECT_EQ (allocationsWhileRunning<PhaserEngine> (rig, phaserId, "j"), 0);
}
} // namespace
