// The echo engine of the delays and its building blocks: the delay ring, the time
// arithmetic, where echoes land, feedback bounds, reset, knobs that move after standing
// still, the modulated, filter and grain variants, and ducking.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvFilterDelay.h"
#include "dsp/delays/ZvGrainDelay.h"
#include "dsp/delays/ZvModDelay.h"
#include "dsp/delays/ZvTapeDelay.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

using namespace zvtest;

namespace
{
struct Settings
{
    float left = 0.1f, right = 0.1f;
    float feedback = 0.0f;
    float highPass = 0.0f, lowPass = 1.0f;
    float mix = 1.0f, gain = 0.5f;
    bool pingPong = false;
    float duck = 0.0f;
};

void apply (ZvDelayCore& core, const Settings& s)
{
    core.setTempo (120.0f);
    core.setTimes (s.left, s.right, true);
    core.setFeedback (s.feedback);
    core.setFilters (s.highPass, s.lowPass);
    core.setMix (s.mix);
    core.setGain (s.gain);
    core.setPingPong (s.pingPong);
    core.setDucking (s.duck, 0.0f);
}

// Settings in force from the first sample: ramps and mixer snapped.
void start (ZvDelayCore& core, double rate, const Settings& s, int block = 512)
{
    apply (core, s);
    core.prepare ({ rate, (juce::uint32) block, 2 });
    apply (core, s);
    core.reset();
    apply (core, s);
}

juce::AudioBuffer<float> impulse (int n, float left = 1.0f, float right = 1.0f)
{
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    b.setSample (0, 0, left);
    b.setSample (1, 0, right);
    return b;
}
} // namespace

// ---------------------------------------------------------------- ring and arithmetic

TEST (DelayRing, ReadsBackInterpolatesAndForgetsOnReset)
{
    DelayRing ring;
    ring.prepare (2, 100);
    for (int i = 1; i <= 50; ++i)
    {
        ring.push (0, (float) i);
        ring.push (1, -(float) i);
    }
    EXPECT_EQ (ring.read (0, 0.0f), 50.0f);
    EXPECT_EQ (ring.read (0, 10.0f), 40.0f);
    EXPECT_FLOAT_EQ (ring.read (0, 10.25f), 39.75f);
    EXPECT_EQ (ring.read (1, 49.0f), -1.0f);
    // Further back than anything written reads as silence, as do out-of-range delays.
    EXPECT_EQ (ring.read (0, 50.0f), 0.0f);
    EXPECT_FLOAT_EQ (ring.read (0, 49.5f), 0.5f);
    EXPECT_EQ (ring.read (0, 1.0e9f), 0.0f);
    EXPECT_EQ (ring.read (0, std::nanf ("")), 50.0f);

    // Wrapped many times: still the right samples.
    for (int i = 51; i <= 1000; ++i)
        ring.push (0, (float) i);
    EXPECT_EQ (ring.read (0, 100.0f), 900.0f);

    ring.reset();
    EXPECT_EQ (ring.read (0, 0.0f), 0.0f);
    EXPECT_EQ (ring.read (0, 99.0f), 0.0f);
    ring.push (0, 7.0f);
    EXPECT_EQ (ring.read (0, 0.0f), 7.0f);
    EXPECT_EQ (ring.read (0, 1.0f), 0.0f);
}

TEST (DelayTime, TapersFactorsRatiosAndLimits)
{
    struct Free
    {
        float value, mod, seconds;
    };
    for (auto c : { Free { 0.0f, 0.0f, 0.0301f }, Free { 0.5f, 0.0f, 0.1732f }, Free { 1.0f, 0.0f, 1.0f },
                    Free { 0.0f, -1.0f, 0.03f }, Free { 1.0f, 1.0f, 1.5f }, Free { 0.5f, 0.2f, 0.2732f } })
        EXPECT_NEAR (delaytime::freeSeconds (c.value, c.mod, 4.5f), c.seconds, 0.0005f) << c.value << " " << c.mod;
    EXPECT_FLOAT_EQ (delaytime::freeSeconds (1.0f, 1.0f, 1.2f), 1.2f);

    EXPECT_NEAR (delaytime::factor (0.5f), 0.99999949f, 1.0e-6f);
    EXPECT_NEAR (delaytime::factor (0.00001f), 2.0f / 3.0f, 1.0e-4f);
    EXPECT_NEAR (delaytime::factor (0.999999f), 4.0f / 3.0f, 1.0e-4f);

    EXPECT_EQ (delaytime::ratio (0.5f, 0.0f), 1.0f);
    EXPECT_NEAR (delaytime::ratio (0.5f, 0.000001f), 1.0017f, 0.0001f);
    EXPECT_NEAR (delaytime::ratio (0.0f, 0.0f), 0.67f, 0.0001f);
    EXPECT_NEAR (delaytime::ratio (1.0f, 0.5f), 1.3333f, 0.0001f);
    EXPECT_NEAR (delaytime::ratio (std::nanf (""), 0.0f), 1.0017f, 0.0001f);

    EXPECT_FLOAT_EQ (delaytime::maxSecondsAt (120.0f), 4.5f);
    EXPECT_FLOAT_EQ (delaytime::maxSecondsAt (10.0f), 54.0f);
    EXPECT_FLOAT_EQ (delaytime::maxSecondsAt (1.0f), 54.0f);
    EXPECT_FLOAT_EQ (delaytime::maxSecondsAt (999.0f), 1.5f);
    EXPECT_FLOAT_EQ (delaytime::maxSecondsAt (std::nanf ("")), 4.5f);

    for (auto [z, t] : { std::pair { 1.0f, 0.7616f }, { 3.0f, 0.9951f }, { 10.0f, 1.0092f }, { -1.0f, -0.7616f } })
        EXPECT_NEAR (delaytime::saturate (z), t, 0.0002f) << z;
    EXPECT_LT (std::abs (delaytime::saturate (1.0e30f)), 2.0f);
}

#if defined(__SSE2__)
// The four-lane saturator gives the scalar one's every bit: on a dense sweep across the
// clamp, at its edges, and for huge, tiny, infinite and NaN inputs.
TEST (DelayTime, SaturatorLanesEqualTheScalarBitForBit)
{
    std::vector<float> zs { 16.0f, -16.0f, std::nextafter (16.0f, 0.0f), std::nextafter (16.0f, 20.0f), 1.0e30f,
                            -1.0e30f, 1.0e-30f, -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (float z = -40.0f; z < 40.0f; z += 0.0137f)
        zs.push_back (z);
    while (zs.size() % 4 != 0)
        zs.push_back (0.5f);
    for (size_t i = 0; i < zs.size(); i += 4)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, delaytime::saturate (_mm_loadu_ps (zs.data() + i)));
        for (size_t k = 0; k < 4; ++k)
        {
            const float want = delaytime::saturate (zs[i + k]);
            EXPECT_EQ (std::memcmp (&out[k], &want, sizeof (float)), 0) << zs[i + k] << ": " << out[k] << " " << want;
        }
    }
    alignas (16) float nan[4];
    _mm_store_ps (nan, delaytime::saturate (_mm_set1_ps (std::nanf (""))));
    EXPECT_TRUE (std::isnan (nan[0]) && std::isnan (delaytime::saturate (std::nanf (""))));
}
#endif

// ---------------------------------------------------------------- echoes

struct EchoCase
{
    double rate;
    float left, right;
    bool pingPong;
};

class DelayEchoes : public ::testing::TestWithParam<EchoCase>
{
};

// Plain: each side's echo after its own time. Ping-pong: the mono sum comes back on the
// left after tL and on the right after tL + tR.
TEST_P (DelayEchoes, LandWhereTheTimesSay)
{
    const auto c = GetParam();
    ZvDelayCore core;
    Settings s;
    s.left = c.left;
    s.right = c.right;
    s.pingPong = c.pingPong;
    start (core, c.rate, s);

    const int n = (int) (c.rate * (c.left + c.right + 0.05f));
    auto b = impulse (n);
    runInBlocks (core, b, 512);

    const float tl = c.left * (float) c.rate, tr = c.right * (float) c.rate;
    const int left = argMaxAbs (b.getReadPointer (0), 0, n);
    const int right = argMaxAbs (b.getReadPointer (1), 0, n);
    EXPECT_NEAR ((float) left, tl, 1.0f);
    EXPECT_NEAR ((float) right, c.pingPong ? tl + tr : tr, 1.0f);
    // The 20 kHz loop low-pass spreads the click over a few samples.
    EXPECT_GT (std::abs (b.getSample (0, left)), 0.5f);
}

INSTANTIATE_TEST_SUITE_P (Cases, DelayEchoes,
                          ::testing::Values (EchoCase { 48000.0, 0.0625f, 0.0625f, false },
                                             EchoCase { 44100.0, 0.25f, 0.1f, false },
                                             EchoCase { 96000.0, 0.05f, 0.03f, true },
                                             EchoCase { 48000.0, 0.2f, 0.3f, true },
                                             EchoCase { 22050.0, 1.3f, 0.9f, true }));

TEST (DelayCore, FullFeedbackStaysBoundedAndResetClearsTheEchoes)
{
    const double rate = 48000.0;
    ZvDelayCore core;
    Settings s;
    s.left = 0.05f;
    s.right = 0.07f;
    s.feedback = 1.0f;
    start (core, rate, s);

    auto b = noiseBuffer (2, (int) rate * 4, 3);
    runInBlocks (core, b, 256);
    // The saturator holds the loop: input 1 plus a feedback of at most about 1.01.
    EXPECT_LT (b.getMagnitude (0, b.getNumSamples()), 3.0f);
    // ... and it keeps ringing once the input stops.
    juce::AudioBuffer<float> tail (2, (int) rate);
    tail.clear();
    runInBlocks (core, tail, 256);
    EXPECT_GT (rms (tail.getReadPointer (0), (int) rate / 2, (int) rate), 0.1);

    core.reset();
    apply (core, s);
    tail.clear();
    runInBlocks (core, tail, 256);
    EXPECT_EQ (tail.getMagnitude (0, tail.getNumSamples()), 0.0f);
}

TEST (DelayCore, BadInputNeverPoisonsTheLoop)
{
    ZvDelayCore core;
    Settings s;
    s.feedback = 0.9f;
    s.left = s.right = 0.01f;
    start (core, 48000.0, s, 64);
    auto b = noiseBuffer (2, 4800, 1);
    b.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    b.setSample (1, 20, std::numeric_limits<float>::infinity());
    b.setSample (0, 30, 1.0e30f);
    runInBlocks (core, b, 64);
    juce::AudioBuffer<float> after (2, 9600);
    after.clear();
    runInBlocks (core, after, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < after.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (after.getSample (c, i)));
}

TEST (DelayCore, LoopCutoffsStayBelowHalfTheRate)
{
    for (double rate : { 22050.0, 32000.0, 192000.0 })
    {
        ZvDelayCore core;
        Settings s;
        s.lowPass = 1.0f; // 20 kHz asked for
        s.highPass = 1.0f;
        start (core, rate, s);
        EXPECT_NEAR (core.getLowPassHz(), 20000.0f, 50.0f);
        auto b = noiseBuffer (2, 9000, 2);
        runInBlocks (core, b, 512);
        EXPECT_TRUE (std::isfinite (b.getMagnitude (0, 9000))) << rate;
        EXPECT_LT (b.getMagnitude (0, 9000), 2.0f) << rate;
    }
}

// Engines set every knob every block, and the core skips the work where a knob stands:
// a knob that stood for a while and then moves must still take effect, in its own block.
TEST (DelayCore, KnobsThatStoodAndThenMoveTakeEffect)
{
    const double rate = 48000.0;
    const int block = 128;
    ZvDelayCore core;
    Settings s;
    s.left = s.right = 0.01f;
    start (core, rate, s, block);
    juce::AudioBuffer<float> b (2, block);
    // A block of a steady sine (one cycle a block, so a steady output has one RMS a block),
    // every knob set again first, as an engine does; the output's RMS over the block.
    int at = 0;
    auto run = [&]
    {
        apply (core, s);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                b.setSample (c, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * (at + i) / block));
        at += block;
        juce::dsp::AudioBlock<float> audio (b);
        core.process (juce::dsp::ProcessContextReplacing<float> (audio));
        return rms (b.getReadPointer (0), 0, block);
    };
    for (int i = 0; i < 40; ++i)
        run();
    const float lowCut = core.getHighPassHz();
    const double level = run();

    s.highPass = 0.8f;
    for (int i = 0; i < 60; ++i)
        run();
    EXPECT_GT (core.getHighPassHz(), 10.0f * lowCut);
    s.highPass = 0.0f;
    for (int i = 0; i < 60; ++i)
        run();
    EXPECT_EQ (core.getHighPassHz(), lowCut);

    // Output gain 0 dB -> +12 dB (its own 10 ms glide) -> 0 dB.
    EXPECT_NEAR (run(), level, 0.01 * level);
    s.gain = 1.0f;
    for (int i = 0; i < 8; ++i)
        run();
    EXPECT_NEAR (run() / level, std::pow (10.0, 12.0 / 20.0), 0.05);
    s.gain = 0.5f;
    for (int i = 0; i < 8; ++i)
        run();
    EXPECT_NEAR (run(), level, 0.01 * level);

    // A tempo that stood, then slows: the longest time follows at once.
    const float reach = core.getMaxSeconds();
    core.setTempo (60.0f);
    EXPECT_GT (core.getMaxSeconds(), reach);
    core.setTempo (120.0f);
    EXPECT_EQ (core.getMaxSeconds(), reach);
}

TEST (DelayCore, DuckingLowersTheEchoesWhileTheInputIsLoud)
{
    const double rate = 48000.0;
    auto wetLevel = [rate] (float duck)
    {
        ZvDelayCore core;
        Settings s;
        s.left = s.right = 0.05f;
        s.feedback = 0.5f;
        s.mix = 0.5f; // keeps some dry, which ducking leaves alone
        s.duck = duck;
        start (core, rate, s);
        juce::AudioBuffer<float> b (2, (int) rate);
        fillSine (b, rate, 300.0, 0.5f);
        auto dry = b;
        runInBlocks (core, b, 256);
        // Wet alone: output less the dry share.
        b.addFrom (0, 0, dry, 0, 0, b.getNumSamples(), -std::sqrt (1.0f - core.getWetProportion()));
        return rms (b.getReadPointer (0), (int) rate / 2, (int) rate);
    };
    const double open = wetLevel (0.0f), ducked = wetLevel (1.0f);
    EXPECT_GT (open, 0.1);
    EXPECT_LT (ducked, 0.1 * open);
}

// ---------------------------------------------------------------- modulated delay

// Time target: each echo lands between the set time and 6 ms later, the whole span is
// swept; amplitude target: the wet level reaches 0 at the troughs and full at the peaks.
TEST (ModDelayCore, TimeTargetSweepsSixMillisecondsAboveTheSetTime)
{
    const double rate = 48000.0;
    ZvModDelay core;
    core.setTarget (ZvModDelay::time);
    core.setShape (0);
    core.setRate (2.0f);
    core.setDepth (1.0f);
    core.setStereo (1.0f);
    Settings s;
    s.left = s.right = 0.02f;
    start (core, rate, s, 480);

    // A click every 20 ms; its echo sits at the delay the LFO gives at that moment.
    const int period = 960, n = (int) rate;
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    for (int i = 0; i < n; i += period)
        b.setSample (0, i, 1.0f), b.setSample (1, i, 1.0f);
    runInBlocks (core, b, 480);

    const float set = 0.02f * (float) rate, sweep = 0.006f * (float) rate;
    std::vector<float> lags[2];
    for (int c = 0; c < 2; ++c)
    {
        float lo = 1.0e9f, hi = 0.0f;
        for (int k = 1; k < n / period - 1; ++k)
        {
            const int at = argMaxAbs (b.getReadPointer (c), k * period, (k + 1) * period);
            const float lag = (float) (at - k * period) + (float) period;
            lags[c].push_back (lag);
            lo = juce::jmin (lo, lag);
            hi = juce::jmax (hi, lag);
        }
        EXPECT_NEAR (lo, set, 3.0f) << c;
        EXPECT_NEAR (hi, set + sweep, 6.0f) << c;
    }
    // Stereo 1: the right sweep runs half a cycle behind, so the two lags add up to
    // about the same total at every click.
    for (size_t k = 0; k < lags[0].size(); ++k)
        EXPECT_NEAR (lags[0][k] + lags[1][k], 2.0f * set + sweep, 12.0f) << k;
}

TEST (ModDelayCore, AmplitudeTargetDipsToZeroAtTheTroughs)
{
    const double rate = 48000.0;
    for (int shape : { 0, 1, 7 })
    {
        SCOPED_TRACE (shape);
        ZvModDelay core;
        core.setTarget (ZvModDelay::amplitude);
        core.setShape (shape);
        core.setRate (4.0f);
        core.setDepth (1.0f);
        Settings s;
        s.left = s.right = 0.01f;
        start (core, rate, s);
        juce::AudioBuffer<float> b (2, (int) rate);
        fillSine (b, rate, 1000.0, 0.5f);
        runInBlocks (core, b, 512);
        // Envelope per millisecond over the last half second (two LFO cycles).
        float lo = 1.0f, hi = 0.0f;
        for (int i = (int) rate / 2; i + 48 <= (int) rate; i += 48)
        {
            const float e = peakAbs (b.getReadPointer (0), i, i + 48);
            lo = juce::jmin (lo, e);
            hi = juce::jmax (hi, e);
        }
        EXPECT_LT (lo, 0.02f);
        EXPECT_GT (hi, 0.45f);
    }
}

TEST (ModDelayCore, DepthZeroLeavesTheEchoAlone)
{
    Settings s;
    s.left = 0.01f;
    s.right = 0.013f;
    s.feedback = 0.6f;
    ZvDelayCore plain;
    start (plain, 48000.0, s);
    auto expected = noiseBuffer (2, 9600, 4);
    auto input = expected;
    runInBlocks (plain, expected, 512);

    for (int target : { 0, 1, 5 })
    {
        ZvModDelay core;
        core.setTarget (target);
        core.setRate (5.0f);
        core.setDepth (0.0f);
        start (core, 48000.0, s);
        auto b = input;
        runInBlocks (core, b, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); i += 7)
                ASSERT_NEAR (b.getSample (c, i), expected.getSample (c, i), 2.0e-3f) << target << " " << c << " " << i;
    }
}

// ---------------------------------------------------------------- filter delay

struct BandCase
{
    double rate;
    float hz;
    float q;
};

class BandpassCentre : public ::testing::TestWithParam<BandCase>
{
};

TEST_P (BandpassCentre, UnityAtTheCentreAndStable)
{
    const auto c = GetParam();
    BandpassBiquad band;
    band.sampleRate = (float) c.rate;
    band.inverseRate = 1.0f / band.sampleRate;
    band.q.setCurrentAndTargetValue (c.q);
    band.setFrequency (c.hz);

    const double f = juce::jmin ((double) c.hz, 0.49 * c.rate);
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / c.rate);
    const auto h = ((double) band.b0 + (double) band.b1 * z + (double) band.b2 * z * z)
                 / (1.0 + (double) band.a1 * z + (double) band.a2 * z * z);
    EXPECT_NEAR (std::abs (h), 1.0, 0.01);
    // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
    EXPECT_LT (std::abs (band.a2), 1.0f);
    EXPECT_LT (std::abs (band.a1), 1.0f + band.a2);
}

INSTANTIATE_TEST_SUITE_P (Cases, BandpassCentre,
                          ::testing::Values (BandCase { 48000.0, 1000.0f, 1.6f }, BandCase { 44100.0, 50.0f, 0.05f },
                                             BandCase { 96000.0, 12000.0f, 0.7f },
                                             BandCase { 22050.0, 12000.0f, 1.6f }, // above half the rate
                                             BandCase { 192000.0, 20.0f, 1.0f }));

TEST (FilterDelayCore, EchoesKeepTheCentreAndLoseTheRest)
{
    const double rate = 48000.0;
    auto echoLevel = [rate] (double hz)
    {
        ZvFilterDelay core;
        core.setFrequency (std::log (1000.0f / 50.0f) / std::log (240.0f)); // 1 kHz
        core.setWidth (0.0f);
        Settings s;
        s.left = s.right = 0.02f;
        start (core, rate, s);
        // The centre glides up from 20 Hz by 1 % a block: let it arrive.
        juce::AudioBuffer<float> settle (2, 512 * 1500);
        settle.clear();
        runInBlocks (core, settle, 512);
        juce::AudioBuffer<float> b (2, (int) (rate * 0.3));
        fillSine (b, rate, hz, 0.5f);
        runInBlocks (core, b, 512);
        return peakAbs (b.getReadPointer (0), (int) (rate * 0.2), (int) (rate * 0.3));
    };
    EXPECT_NEAR (echoLevel (1000.0), 0.5f, 0.02f);
    EXPECT_LT (echoLevel (150.0), 0.2f);
    EXPECT_LT (echoLevel (6000.0), 0.2f);
}

// ---------------------------------------------------------------- grain delay

// Pitch in the loop: each echo of a 440 Hz burst is an octave above the one before;
// before the delay, every echo keeps the first shift.
TEST (GrainDelayCore, PitchInTheLoopClimbsAnOctavePerEcho)
{
    const double rate = 48000.0;
    for (bool inLoop : { true, false })
    {
        SCOPED_TRACE (inLoop);
        ZvGrainDelay core;
        core.setPitchInLoop (inLoop);
        core.setSemitones (12.0f);
        core.setGrainSize (0.5f);
        Settings s;
        s.left = s.right = 0.4f;
        s.feedback = 1.0f;
        start (core, rate, s);

        const int n = (int) (rate * 1.25);
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        fillSine (b, rate, 440.0, 0.3f, 0, (int) (rate * 0.25));
        runInBlocks (core, b, 512);

        const float* y = b.getReadPointer (0);
        const int e1 = (int) (rate * 0.45), e2 = (int) (rate * 0.85), len = (int) (rate * 0.15);
        const double f1 = strongestFrequency (y, e1, e1 + len, rate, 300.0, 2500.0, 10.0);
        const double f2 = strongestFrequency (y, e2, e2 + len, rate, 300.0, 4000.0, 10.0);
        EXPECT_NEAR (f1, 880.0, 8.8);
        EXPECT_NEAR (f2, inLoop ? 1760.0 : 880.0, inLoop ? 17.6 : 8.8);
    }
}

// ---------------------------------------------------------------- tape delay

// The tape delay's output is the plain delay's output passed once through the wobble:
// the feedback loop never sees it, so later echoes are not wobbled again.
TEST (TapeDelayCore, WobblesTheOutputOnly)
{
    const double rate = 48000.0;
    Settings s;
    s.left = s.right = 0.03f;
    s.feedback = 0.8f;

    // The wobble takes its settings after prepare, as the engine gives them every block.
    ZvTapeDelay tape;
    start (tape, rate, s);
    tape.setWobbleRates (3.0f, 20.0f);
    tape.setWobbleAmounts (1.0f, 0.5f);
    tape.reset();

    ZvDelayCore plain;
    start (plain, rate, s);
    ZvWowFlutter wobble;
    wobble.prepare ({ rate, 512, 2 });
    wobble.setRates (3.0f, 20.0f);
    wobble.setModAmounts (1.0f, 0.5f);
    wobble.reset();

    auto input = noiseBuffer (2, (int) rate, 8, 0.5f);
    auto viaTape = input, reference = input;
    runInBlocks (tape, viaTape, 512);
    runInBlocks (plain, reference, 512);
    runInBlocks (wobble, reference, 512);

    double diff = 0.0;
    for (int i = 0; i < (int) rate; ++i)
        diff = juce::jmax (diff, (double) std::abs (viaTape.getSample (0, i) - reference.getSample (0, i)));
    EXPECT_LT (diff, 2.0e-3);
    // And the wobble did move the echoes.
    juce::AudioBuffer<float> unwobbled = input;
    ZvDelayCore plain2;
    start (plain2, rate, s);
    runInBlocks (plain2, unwobbled, 512);
    double moved = 0.0;
    for (int i = 0; i < (int) rate; ++i)
        moved = juce::jmax (moved, (double) std::abs (viaTape.getSample (0, i) - unwobbled.getSample (0, i)));
    EXPECT_GT (moved, 0.1);
}

// ---------------------------------------------------------------- reversed input

TEST (ReverseInput, PlaysTheLastSecondBackwardsAndForgetsItOnReset)
{
    const double rate = 8000.0;
    ZvReverse reverse;
    reverse.prepare ({ rate, 100, 2 });
    EXPECT_EQ (ZvReverse::windowShape (0.0f), 0.0f);
    EXPECT_NEAR (ZvReverse::windowShape (0.25f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (ZvReverse::windowShape (0.5f), 0.0f, 1.0e-6f);
    EXPECT_NEAR (ZvReverse::windowShape (0.75f), 1.0f, 1.0e-6f);

    // A rising ramp comes back falling: inside a window's flat part the output goes down.
    const int n = (int) rate * 2;
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, (float) i / (float) n), b.setSample (1, i, 0.5f);
    runInBlocks (reverse, b, 100);
    const float* y = b.getReadPointer (0);
    const int mid = n - (int) rate / 4 * 3; // a quarter of the way into the last second
    EXPECT_GT (y[mid], y[mid + 200]);
    EXPECT_GT (y[mid], 0.3f);

    reverse.reset();
    juce::AudioBuffer<float> silence (2, (int) rate);
    silence.clear();
    runInBlocks (reverse, silence, 100);
    EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f);
}
