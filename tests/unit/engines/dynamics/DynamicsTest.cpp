// Compressor, gate, limiter, envelope shaper and triggered envelope: static curves,
// timings measured on real signals, detectors, latency and the published meters.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fxrig;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Runs a core over n samples of a constant left/right level, calling perBlock before
// every block; returns the output.
template <typename Core>
juce::AudioBuffer<float> runConstant (Core& core, float left, float right, int n, int block,
                                      const std::function<void()>& perBlock)
{
    auto b = signal (2, n, [&] (int c, int) { return c == 0 ? left : right; });
    juce::dsp::AudioBlock<float> whole (b);
    for (int start = 0; start < n; start += block)
    {
        perBlock();
        auto sub = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (block, n - start));
        core.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }
    return b;
}

// First sample index from `from` at which pred holds, or -1.
int firstWhere (const juce::AudioBuffer<float>& b, int from, const std::function<bool (float)>& pred)
{
    for (int i = from; i < b.getNumSamples(); ++i)
        if (pred (b.getSample (0, i)))
            return i;
    return -1;
}
} // namespace

//==============================================================================
// Settled gain for a steady level: 1 at or below the threshold, (A / T)^(1/R - 1) above.
TEST (Compressor, StaticCurve)
{
    struct Case { float thresholdV, ratioV, level, thresholdDb, ratio; };
    const Case cases[] = {
        { 0.8728f, 0.552f, 0.9f, 0.0f, 3.0f },     // default: 0 dB, nothing to do below full scale
        { 0.00001f, 0.999999f, 1.0f, -60.0f, 10.0f }, // -60 dB, ratio 10: (1 / 0.001)^-0.9
        { 0.6f, 0.552f, 0.5f, 66.0f * std::pow (0.6f, 0.7f) - 60.0f, 3.0f },
        { 0.6f, 0.0f, 0.5f, 66.0f * std::pow (0.6f, 0.7f) - 60.0f, 1.0f }, // ratio 1: no reduction
        { 0.3f, 0.3f, 0.02f, 66.0f * std::pow (0.3f, 0.7f) - 60.0f, 1.0f + 9.0f * (std::pow (20.0f, 0.3f) - 1.0f) / 19.0f },
    };
    for (const auto& c : cases)
    {
        ZvCompressor core;
        core.prepare ({ 48000.0, 256, 2 });
        auto out = runConstant (core, c.level, c.level, 48000, 256, [&] { core.setParameters (c.thresholdV, c.ratioV, 0.0f, 0.0f); });
        const float t = std::pow (10.0f, c.thresholdDb / 20.0f);
        EXPECT_NEAR (core.getThreshold(), t, t * 0.01f);
        EXPECT_NEAR (core.getRatio(), c.ratio, 0.02f);
        const float expected = c.level <= t ? 1.0f : std::pow (c.level / t, 1.0f / c.ratio - 1.0f);
        EXPECT_NEAR (out.getSample (0, 47999) / c.level, expected, expected * 0.02f + 1e-5f) << c.thresholdV << " " << c.ratioV;
        EXPECT_NEAR (out.getSample (1, 47999), out.getSample (0, 47999), 1e-7f); // one gain for both channels
    }
}

// A step up: the gain covers 63.3 % of its way after the attack time; a step down:
// back up 63.3 % after about the release time (plus the detector's fast release).
TEST (Compressor, AttackAndReleaseTimes)
{
    struct Case { float attackV, releaseV; };
    for (const Case c : { Case { 0.15f, 0.43f }, Case { 0.5f, 0.2f }, Case { 0.05f, 0.7f } })
    {
        for (double fs : { 44100.0, 96000.0 })
        {
            const float attackMs = 1.0f + 499.0f * (std::pow (20.0f, c.attackV) - 1.0f) / 19.0f;
            const float releaseMs = 8.5f + 1191.5f * (std::pow (20.0f, c.releaseV) - 1.0f) / 19.0f;
            ZvCompressor core;
            core.prepare ({ fs, 128, 2 });
            auto params = [&] { core.setParameters (0.5f, 0.999999f, c.attackV, c.releaseV); };
            runConstant (core, 0.01f, 0.01f, (int) fs, 128, params);
            const int n = (int) (fs * 2.0);
            auto loud = runConstant (core, 1.0f, 1.0f, n, 128, params);
            const float settled = loud.getSample (0, n - 1);
            const int atk = firstWhere (loud, 0, [&] (float y) { return y <= 1.0f - 0.633f * (1.0f - settled); });
            EXPECT_NEAR (atk / fs * 1000.0, attackMs, attackMs * 0.04 + 0.1) << "attack " << c.attackV << " at " << fs;

            // Release from just above the threshold, so the detector's own fall (a quarter
            // of the release time, from 1.2 T down to T) barely adds to it.
            const float t = core.getThreshold(), above = 1.2f * t;
            auto justAbove = runConstant (core, above, above, n, 128, params);
            const float held = justAbove.getSample (0, n - 1) / above;
            auto quiet = runConstant (core, 0.01f, 0.01f, n, 128, params);
            const int rel = firstWhere (quiet, 0, [&] (float y) { return y / 0.01f >= held + 0.633f * (1.0f - held); });
            const double detectorMs = 0.25 * releaseMs * std::log ((above - 0.01) / (t - 0.01));
            EXPECT_NEAR (rel / fs * 1000.0, releaseMs + detectorMs, releaseMs * 0.06) << "release " << c.releaseV << " at " << fs;
        }
    }
}

TEST (Compressor, DetectorIsTheSignedMaximumOrTheOnlyChannel)
{
    struct Case { int channels; float left, right, level; };
    for (const Case c : { Case { 2, -0.9f, 0.1f, 0.1f }, Case { 2, 0.3f, -0.6f, 0.3f }, Case { 2, -0.5f, -0.2f, 0.2f },
                          Case { 1, -0.7f, 0.0f, 0.7f } })
    {
        ZvCompressor core;
        core.prepare ({ 48000.0, 64, (juce::uint32) c.channels });
        juce::AudioBuffer<float> b (c.channels, 64);
        for (int i = 0; i < 64; ++i)
        {
            b.setSample (0, i, c.left);
            if (c.channels > 1)
                b.setSample (1, i, c.right);
        }
        juce::dsp::AudioBlock<float> block (b);
        core.setParameters (0.8728f, 0.552f, 0.15f, 0.43f);
        core.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_FLOAT_EQ (core.getBlockLevel(), c.level);
    }
}

TEST (Compressor, MakeUpGain)
{
    EXPECT_FLOAT_EQ (CompEngine::makeUpGain (0.001f, 10.0f), 100.0f); // 450 capped
    EXPECT_FLOAT_EQ (CompEngine::makeUpGain (1.0f, 3.0f), 1.0f);      // 0.33 -> 1
    EXPECT_NEAR (CompEngine::makeUpGain (0.1f, 4.0f), 3.75f, 1e-5f);
}

// A knob jump glides one step per block over floor (fs / 1000) blocks.
TEST (Compressor, ThresholdJumpTakesOneStepPerBlock)
{
    ZvCompressor core;
    core.prepare ({ 48000.0, 32, 2 });
    juce::AudioBuffer<float> b (2, 32);
    juce::dsp::AudioBlock<float> block (b);
    core.setParameters (0.8728f, 0.552f, 0.15f, 0.43f);
    const float target = ZvCompressor::thresholdLinear (0.2f);
    for (int k = 1; k <= 48; ++k)
    {
        core.setParameters (0.2f, 0.552f, 0.15f, 0.43f);
        if (k == 47)
            EXPECT_GT (core.getThreshold(), target * 1.001f);
    }
    EXPECT_FLOAT_EQ (core.getThreshold(), target);
}

TEST (CompressorEngine, PublishesMeterAndGainReductionAndPowerOffIsDry)
{
    Rig rig;
    constexpr int id = 37001;
    rig.data.sourceValues.publish (10001, 0.5f);
    auto e = rig.make<CompEngine> (id, { { "b", 0.2f }, { "c", 0.999f }, { "f", 0.0f }, { "d1", 10001 }, { "d2", 10 } }, 48000.0, 480);
    auto in = signal (2, 48000, [] (int, int i) { return 0.8f * (float) std::sin (twoPi * 440.0 * i / 48000.0); });
    auto out = in;
    runInBlocks (*e, out, 480);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (id * 100 + 2), 0.05f);
    const float reduction = rig.data.fxValues.read (id * 100 + 50);
    EXPECT_GT (reduction, 0.5f);
    EXPECT_LT (reduction, 1.0f);
    double levels[1024];
    int count = 0;
    ASSERT_TRUE (rig.data.displayVectors.read (id, levels, count));
    EXPECT_GT (count, 0);
    EXPECT_LE (count, 513);
    EXPECT_NEAR (levels[count - 1], 0.65 * 0.8, 0.01);

    // Off: after the mixer's ramp the output is the input; the meter keeps running.
    rig.set (id, "a", 0.0f);
    auto second = in;
    runInBlocks (*e, second, 480);
    for (int i = 4800; i < 48000; i += 97)
        ASSERT_NEAR (second.getSample (0, i), in.getSample (0, i), 1e-5f) << i;
    EXPECT_GT (rig.data.fxValues.read (id * 100 + 50), 0.5f);
}

//==============================================================================
TEST (Gate, StaticDepthAndThreshold)
{
    struct Case { float thresholdV, depthV, level, expectedGain; };
    const float t05 = std::pow (10.0f, -27.0f / 20.0f); // threshold 0.5 is -27 dB
    const Case cases[] = {
        { 0.5f, 0.5f, t05 * 0.8f, 1.0f / 5.5f },   // closed: 1 / (9 v + 1)
        { 0.5f, 0.5f, t05 * 1.25f, 1.0f },         // open
        { 0.5f, 0.00001f, t05 * 0.1f, 1.0f },      // depth 0 never attenuates
        { 0.5f, 0.999999f, t05 * 0.5f, 0.0f },     // depth 1 closes to (almost) silence
        { 0.8f, 0.3f, 0.1f, 1.0f / 3.7f },         // -7.2 dB threshold
    };
    for (const auto& c : cases)
    {
        ZvGate core;
        core.prepare ({ 48000.0, 256, 2 });
        auto out = runConstant (core, c.level, c.level, 48000, 256, [&] { core.setParameters (c.thresholdV, c.depthV, 0.1f, 0.1f); });
        EXPECT_NEAR (out.getSample (0, 47999) / c.level, c.expectedGain, 0.003f) << c.thresholdV << " " << c.depthV;
    }
}

// Closing after the level falls below the threshold and opening after it rises: the RMS
// detector (10 ms) crosses first, then the ballistics move 63 % in time / (2 pi).
TEST (Gate, CloseWithAttackAndOpenWithRelease)
{
    const double fs = 48000.0;
    const float hi = 0.06f, lo = 0.01f, t = std::pow (10.0f, -27.0f / 20.0f);
    for (float attackV : { 0.5f, 1.0f })
    {
        const float releaseV = attackV;
        ZvGate core;
        core.prepare ({ fs, 64, 2 });
        const double depthDb = 20.0 * std::log10 (1.0 / 5.5);
        auto params = [&] { core.setParameters (0.5f, 0.5f, attackV, releaseV); };
        runConstant (core, hi, hi, (int) fs, 64, params);

        auto closing = runConstant (core, lo, lo, (int) fs, 64, params);
        const double cross = -10.0 * std::log ((t * t - lo * lo) / (hi * hi - lo * lo));
        const double attackMs = ZvGate::attackMs (attackV) / twoPi;
        const int ic = firstWhere (closing, 0, [&] (float y) { return 20.0 * std::log10 (y / lo) <= 0.632 * depthDb; });
        EXPECT_NEAR (ic / fs * 1000.0, cross + attackMs, 0.05 * (cross + attackMs) + 0.2) << attackV;

        auto opening = runConstant (core, hi, hi, (int) fs, 64, params);
        const double crossUp = -10.0 * std::log ((hi * hi - t * t) / (hi * hi - lo * lo));
        const double releaseMs = ZvGate::releaseMs (releaseV) / twoPi;
        const int io = firstWhere (opening, 0, [&] (float y) { return 20.0 * std::log10 (y / hi) >= 0.368 * depthDb; });
        EXPECT_NEAR (io / fs * 1000.0, crossUp + releaseMs, 0.05 * (crossUp + releaseMs) + 0.2) << releaseV;
    }
}

TEST (GateEngine, SilentStartShowsNoReductionAndMeterIsCapped)
{
    Rig rig;
    constexpr int id = 38001;
    auto e = rig.make<GateEngine> (id, {}, 48000.0, 128);
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    runInBlocks (*e, silence, 128);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (id * 100 + 50), 0.0f);
    double levels[1024];
    int count = 0;
    ASSERT_TRUE (rig.data.displayVectors.read (id, levels, count));
    EXPECT_LE (count, 65);
}

//==============================================================================
TEST (Limiter, LatencyAndDelayedDryAtEveryRate)
{
    struct Case { double rate; int latency; };
    for (const Case c : { Case { 44100.0, 88 }, Case { 48000.0, 96 }, Case { 96000.0, 192 }, Case { 192000.0, 384 },
                          Case { 384000.0, 768 } })
    {
        Rig rig;
        constexpr int id = 40001;
        auto e = rig.make<LimiterEngine> (id, { { "a", 0.0f } }, c.rate, 500);
        EXPECT_EQ (e->getLatencySamples(), c.latency) << c.rate;
        const int n = (int) (c.rate * 0.2);
        auto in = noise (2, n, 5, 0.5f);
        auto out = in;
        runInBlocks (*e, out, 500);
        // Power off: the input delayed by the look-ahead, once the mixer's ramp is over.
        for (int i = n / 2; i < n; i += 7)
            ASSERT_NEAR (out.getSample (1, i), in.getSample (1, i - c.latency), 1e-6f) << c.rate << " at " << i;
    }
}

// Full-scale noise 12 dB hot: after the look-ahead nothing passes the ceiling but the
// 1 % its attack leaves (it covers 99 % of a step within the look-ahead).
TEST (Limiter, NeverExceedsTheCeiling)
{
    for (float thresholdV : { 0.0f, 0.5f, 0.84f, 1.0f })
    {
        for (double rate : { 44100.0, 96000.0 })
        {
            Rig rig;
            constexpr int id = 40002;
            auto e = rig.make<LimiterEngine> (id, { { "b", thresholdV }, { "c", 1.0f }, { "d", 0.3f } }, rate, 256);
            const int n = (int) (rate * 0.5);
            auto out = noise (2, n, 11);
            for (int i = n / 3; i < n / 3 + 50; ++i)
                out.setSample (0, i, 1.0f); // a full-scale click train within the noise
            runInBlocks (*e, out, 256);
            const float ceiling = std::pow (10.0f, (6.0f * juce::jlimit (0.00001f, 0.999999f, thresholdV) - 6.0f) / 20.0f);
            const int settled = n / 2; // after the threshold's glide of floor (0.0008 fs) blocks
            EXPECT_LE (peak (out, settled, n), ceiling * 1.0101f) << thresholdV << " at " << rate;
            EXPECT_GT (peak (out, settled, n), ceiling * 0.9f);
        }
    }
}

// Below the threshold nothing changes but the delay; a click is met by a gain that
// started falling L samples before it, and the gain recovers with the release.
TEST (Limiter, ClickAndRecovery)
{
    const double rate = 48000.0;
    Rig rig;
    constexpr int id = 40003;
    auto e = rig.make<LimiterEngine> (id, { { "b", 0.00001f }, { "c", 0.5f }, { "d", 0.0f } }, rate, 128);
    const int n = 48000;
    auto b = signal (2, n, [] (int, int i) { return i == 24000 ? 1.0f : 0.1f; });
    runInBlocks (*e, b, 128);
    const float t = std::pow (10.0f, (6.0f * 0.00001f - 6.0f) / 20.0f);
    EXPECT_NEAR (b.getSample (0, 20000), 0.1f, 1e-5f); // 0.1 is below -6 dB: gain 1
    EXPECT_LE (b.getSample (0, 24096), t * 1.0101f);   // the click, delayed by 96, at the ceiling
    EXPECT_GE (b.getSample (0, 24096), t * 0.99f);
    EXPECT_LT (b.getSample (0, 24095), 0.1f);          // the ramp started before it
    EXPECT_NEAR (b.getSample (0, 26000), 0.1f, 1e-4f); // release 0.1 ms: recovered
}

//==============================================================================
namespace
{
// Click pairs over a quiet low sine: a full-scale click, then a slightly smaller one of
// the other sign a fraction of a millisecond to a few milliseconds later, every 40 ms.
juce::AudioBuffer<float> clickPairs (double rate, int n)
{
    const double gapsMs[] { 0.3, 0.7, 1.0, 1.4, 1.9, 2.5, 3.5, 5.0 };
    const float seconds[] { 0.95f, 0.8f, 0.6f };
    auto b = signal (2, n, [rate] (int, int i) { return 0.05f * (float) std::sin (twoPi * 80.0 * i / rate); });
    const int every = (int) (0.04 * rate);
    for (int k = 0, at = every; at < n - every; ++k, at += every)
    {
        const int second = at + (int) (gapsMs[k % 8] * 0.001 * rate);
        for (int c = 0; c < 2; ++c)
        {
            b.setSample (c, at, 1.0f);
            b.setSample (c, second, -seconds[(k / 8) % 3]);
        }
    }
    return b;
}

// Drum-like material: decaying noise bursts of random height (up to +3.5 dB over full
// scale) at random spacings of 3 to 80 ms, with single-sample clicks on some onsets.
juce::AudioBuffer<float> transients (double rate, int n, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    for (int at = 0; at < n;)
    {
        const float height = 0.1f + 1.4f * random.nextFloat();
        const double decay = 0.001 + 0.02 * random.nextDouble();
        const int length = juce::jmin (n - at, (int) (6.0 * decay * rate));
        for (int i = 0; i < length; ++i)
        {
            const float env = height * (float) std::exp (-i / (decay * rate));
            for (int c = 0; c < 2; ++c)
                b.addSample (c, at + i, env * (random.nextFloat() * 2.0f - 1.0f));
        }
        if (random.nextInt (3) == 0)
            b.setSample (random.nextInt (2), at, random.nextBool() ? height : -height);
        at += (int) ((0.003 + 0.077 * random.nextDouble()) * rate);
    }
    return b;
}

float limiterCeiling (float thresholdV)
{
    return std::pow (10.0f, (6.0f * juce::jlimit (0.00001f, 0.999999f, thresholdV) - 6.0f) / 20.0f);
}
} // namespace

// Every sample leaves the look-ahead with a gain that keeps it at or below the ceiling:
// click pairs (the second within the look-ahead of the first) and random transients, at
// every release, at three rates and several block sizes, with the input gain at +4.8 dB.
TEST (Limiter, HoldsTheCeilingOnClickPairsAndTransientsAtEveryRelease)
{
    const float releases[] { 0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 1.0f };
    const int blocks[] { 32, 256, 1000, 2048 };
    double worstDb = -100.0;
    juce::String worstCase;
    int run = 0;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float thresholdV : { 0.84f, 0.3f })
            for (float release : releases)
                for (int material = 0; material < 2; ++material, ++run)
                {
                    const int block = blocks[run % 4];
                    Rig rig;
                    constexpr int id = 40005;
                    auto e = rig.make<LimiterEngine> (id, { { "b", thresholdV }, { "c", 0.7f }, { "d", release } }, rate, block);
                    // The threshold glides in over floor (0.0008 fs) blocks; measured after that.
                    const int settled = ((int) std::floor (0.0008 * rate) + 1) * block;
                    const int n = settled + (int) (rate * 0.8);
                    auto out = material == 0 ? clickPairs (rate, n) : transients (rate, n, 100 + run);
                    runInBlocks (*e, out, block);
                    const double overDb = 20.0 * std::log10 (peak (out, settled, n) / limiterCeiling (thresholdV));
                    if (overDb > worstDb)
                    {
                        worstDb = overDb;
                        worstCase = (material == 0 ? "click pairs" : "transients") + juce::String (" at ") + juce::String (rate)
                                    + " Hz, release " + juce::String (release) + ", threshold " + juce::String (thresholdV);
                    }
                }
    EXPECT_LE (worstDb, 0.01) << "worst peak over the ceiling: " << worstDb << " dB (" << worstCase << ")";
}

namespace
{
// The gain computer the limiter had before its look-ahead became exact: the peak of
// max (T, |x|) held for the look-ahead, a one-pole attack that covers 99 % of a step
// within it and the one-pole release. On material whose level holds still it must agree
// with the limiter now.
struct HeldPeakGain
{
    float t, attack, release;
    int lookahead;
    int hold = 0;
    float peak, g;

    HeldPeakGain (float threshold, double rate, double releaseSeconds)
        : t (threshold), attack ((float) std::pow (0.01, 1.0 / (0.002 * rate))),
          release ((float) std::pow (0.01, 1.0 / (releaseSeconds * rate))), lookahead ((int) std::floor (0.002 * rate)),
          peak (threshold), g (threshold)
    {
    }

    float next (float level)
    {
        const float c = juce::jmax (t, level);
        if (++hold > lookahead || c > peak)
        {
            peak = c;
            hold = 0;
        }
        g = peak > g ? (g - peak) * attack + peak : (g - peak) * release + peak;
        return t / juce::jmax (t, g);
    }
};
} // namespace

// Steady levels and a step down from a held level: the settled gain (the static curve)
// and the release after the step match the earlier gain computer. The release runs with
// the same time but may come back up to one and a half look-aheads later: it starts as
// the last loud sample leaves (the earlier one let go of its held peak anywhere within
// the look-ahead), and the average over the window follows it by part of another.
TEST (Limiter, StaticCurveAndReleaseMatchTheEarlierGainComputerOnSteadyLevels)
{
    for (double rate : { 44100.0, 96000.0 })
        for (float releaseV : { 0.0f, 0.3f, 0.5f, 0.8f })
            for (float overDb : { -3.0f, 2.0f, 6.0f, 12.0f })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, release " + juce::String (releaseV) + ", level "
                              + juce::String (overDb) + " dB over");
                constexpr float thresholdV = 0.7f;
                ZvLimiter core;
                core.prepare ({ rate, 256, 2 });
                auto perBlock = [&] {
                    core.setParameters (thresholdV, releaseV);
                    core.setMix (1.0f);
                };
                // The threshold glides into place, and the envelope releases onto it.
                runConstant (core, 0.0f, 0.0f, (int) ((0.3 + 2.0 * ZvLimiter::releaseSeconds (releaseV)) * rate), 256, perBlock);
                const float t = limiterCeiling (thresholdV);
                ASSERT_NEAR (core.getThreshold(), t, 1e-6f);

                const float loud = t * std::pow (10.0f, overDb / 20.0f), quiet = 0.5f * t;
                const int hold = (int) (0.5 * rate), n = hold + (int) (ZvLimiter::releaseSeconds (releaseV) * 3.0 * rate) + 2000;
                auto in = signal (2, n, [&] (int c, int i) { return (i < hold ? loud : quiet) * (c == 0 ? 1.0f : -0.5f); });
                auto out = in;
                for (int start = 0; start < n; start += 256)
                {
                    perBlock();
                    juce::dsp::AudioBlock<float> whole (out);
                    auto sub = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (256, n - start));
                    core.process (juce::dsp::ProcessContextReplacing<float> (sub));
                }
                const int l = core.getLatencySamples();
                HeldPeakGain earlier (t, rate, ZvLimiter::releaseSeconds (releaseV));
                // The gain worked out as a sample comes in is the one the sample leaving then gets.
                std::vector<float> earlierGain ((size_t) n);
                for (int i = 0; i < n; ++i)
                    earlierGain[(size_t) i] = earlier.next (std::abs (in.getSample (0, i)));
                auto gainAt = [&] (int i) { return out.getSample (0, i) / in.getSample (0, i - l); };

                // Static: the settled gain, within 0.01 dB (a long release stalls that close
                // to its target in single precision).
                auto db = [] (float g) { return 20.0f * std::log10 (g); };
                EXPECT_NEAR (db (gainAt (hold - 100)), db (earlierGain[(size_t) hold - 100]), 0.01f);
                EXPECT_NEAR (db (gainAt (hold - 100)), db (juce::jmin (1.0f, t / loud)), 0.01f);
                // Release: the sample at which the gain has come 90 % of the way back.
                if (overDb <= 0.0f)
                    continue;
                const float from = juce::jmin (1.0f, t / loud), target = from + 0.9f * (1.0f - from);
                auto recovered = [&] (auto&& g) {
                    for (int i = hold + l; i < n; ++i)
                        if (g (i) >= target)
                            return i;
                    return n;
                };
                const int now = recovered (gainAt), before = recovered ([&] (int i) { return earlierGain[(size_t) i]; });
                ASSERT_LT (before, n);
                EXPECT_GE (now, before);
                EXPECT_LE (now, before + l + l / 2);
            }
}

//==============================================================================
namespace
{
// 200 Hz bursts that decay, four per second.
juce::AudioBuffer<float> drumLoop (double rate, int n)
{
    return signal (2, n, [rate] (int, int i) {
        const double t = std::fmod (i / rate, 0.25);
        return (float) (0.5 * std::exp (-t * 20.0) * std::sin (twoPi * 200.0 * t));
    });
}

juce::AudioBuffer<float> shaped (float attack, float sustain, const juce::AudioBuffer<float>& in)
{
    ZvEnvShaper core;
    core.prepare ({ 48000.0, 512, 2 });
    core.setParameters (attack, sustain);
    auto out = in;
    runInBlocks (core, out, 512);
    return out;
}
} // namespace

TEST (EnvShaper, NeutralAndOppositePhaseGiveTheInputTimes1p1)
{
    auto loop = drumLoop (48000.0, 24000);
    auto anti = signal (2, 24000, [&] (int c, int i) { return (c == 0 ? 1.0f : -1.0f) * loop.getSample (0, i); });
    for (auto* in : { &loop, &anti })
    {
        const bool neutral = in == &loop;
        auto out = shaped (neutral ? 0.5f : 1.0f, neutral ? 0.5f : 0.0f, *in);
        for (int i = 0; i < 24000; i += 13)
            ASSERT_NEAR (out.getSample (1, i), 1.1f * in->getSample (1, i), 1e-5f) << i;
    }
}

// Attack above 0.5 lifts the onsets, below lowers them; sustain lifts or lowers the tails.
TEST (EnvShaper, BoostsAndCutsTransientsAsSet)
{
    auto loop = drumLoop (48000.0, 48000);
    auto neutral = shaped (0.5f, 0.5f, loop);
    const int onsetTo = 480, tailFrom = 4800, tailTo = 11000; // 0..10 ms, 100..230 ms of each burst
    auto level = [&] (const juce::AudioBuffer<float>& b, int from, int to) {
        double s = 0.0;
        for (int k = 1; k < 4; ++k)
            s += rms (b, 0, k * 12000 + from, k * 12000 + to);
        return s;
    };
    struct Case { float attack, sustain; int from, to; bool louder; };
    const Case cases[] = {
        { 1.0f, 0.5f, 0, onsetTo, true }, { 0.0f, 0.5f, 0, onsetTo, false },
        { 0.5f, 1.0f, tailFrom, tailTo, true }, { 0.5f, 0.0f, tailFrom, tailTo, false },
    };
    for (const auto& c : cases)
    {
        auto out = shaped (c.attack, c.sustain, loop);
        const double ratio = level (out, c.from, c.to) / level (neutral, c.from, c.to);
        if (c.louder)
            EXPECT_GT (ratio, 1.25) << c.attack << " " << c.sustain;
        else
            EXPECT_LT (ratio, 0.85) << c.attack << " " << c.sustain;
    }
}

//==============================================================================
TEST (TrigEnv, FiresOnTheRisingEdgeAtHalfAndShapesTheBurst)
{
    Rig rig;
    constexpr int id = 47001;
    const double rate = 48000.0;
    rig.data.sourceValues.publish (10001, 0.0f);
    auto e = rig.make<TrigEnvEngine> (id, { { "g", 0.5f }, { "f", 0.5f }, { "h1", 10001 }, { "h2", 100 } }, rate, 480);
    auto ones = [] (int n) { return signal (2, n, [] (int, int) { return 1.0f; }); };

    auto quiet = ones (24000);
    runInBlocks (*e, quiet, 480);
    EXPECT_EQ (peak (quiet, 0, 24000), 0.0f); // no trigger yet: silence

    rig.data.sourceValues.publish (10001, 0.49f);
    auto below = ones (4800);
    runInBlocks (*e, below, 480);
    EXPECT_EQ (peak (below, 0, 4800), 0.0f);

    rig.data.sourceValues.publish (10001, 0.5f);
    auto burst = ones (96000);
    runInBlocks (*e, burst, 480);
    // Attack 1 ms to 1, hold 58.7 ms, decay about 187 ms, then idle while the trigger stays up.
    EXPECT_NEAR (burst.getSample (0, (int) (rate * 0.030)), 1.0f, 1e-6f);
    EXPECT_LT (burst.getSample (0, (int) (rate * 0.120)), 0.9f);
    EXPECT_GT (burst.getSample (0, (int) (rate * 0.120)), 0.0f);
    const int end = firstWhere (burst, 100, [] (float y) { return y == 0.0f; });
    EXPECT_NEAR (end / rate * 1000.0, 1.0 + 58.7 + 186.8, 15.0);
    EXPECT_EQ (peak (burst, (int) (rate * 0.4), 96000), 0.0f); // held high: fired once

    rig.data.sourceValues.publish (10001, 0.2f);
    auto rearm = ones (480);
    runInBlocks (*e, rearm, 480);
    rig.data.sourceValues.publish (10001, 0.9f);
    auto again = ones (4800);
    runInBlocks (*e, again, 480);
    EXPECT_NEAR (again.getSample (0, 2400), 1.0f, 1e-6f);
}

TEST (TrigEnv, ButtonFiresOnceAndShapeBendsTheSegments)
{
    // Shape 1 (R 0.0001): strongly curved decay; shape 0 (R 2): nearly straight.
    float midDecay[2] {};
    for (int s = 0; s < 2; ++s)
    {
        Rig rig;
        constexpr int id = 47002;
        auto e = rig.make<TrigEnvEngine> (id, { { "g", 0.5f }, { "f", s == 0 ? 1.0f : 0.0f }, { "c", 0.0f }, { "d", 0.5f } }, 48000.0, 480);
        rig.set (id, "h", 1.0f);
        auto b = signal (2, 48000, [] (int, int) { return 1.0f; });
        runInBlocks (*e, b, 480);
        EXPECT_FLOAT_EQ (e->getParams().trigger.value, 0.0f); // the press fell back
        midDecay[s] = b.getSample (0, (int) (48000 * (0.001 + 0.0934)));
    }
    EXPECT_LT (midDecay[0], 0.1f);
    EXPECT_GT (midDecay[1], 0.4f);
}

// Each knob's ring reads its own parameter's modulation: threshold at +0, release at +1,
// input gain at +2 (not the letter order b, c, d).
TEST (Limiter, PublishesEachKnobSumUnderItsPanelKey)
{
    Rig rig;
    constexpr int id = 40004;
    rig.data.sourceValues.publish (10001, 0.5f);
    auto e = rig.make<LimiterEngine> (id,
                                      { { "b1", 10001 }, { "b2", 60 }, { "c1", 10001 }, { "c2", 20 },
                                        { "d1", 10001 }, { "d2", -40 } },
                                      48000.0, 256);
    auto b = noise (2, 2048, 3, 0.25f);
    runInBlocks (*e, b, 256);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (id * 100 + 0), 0.3f);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (id * 100 + 1), -0.2f);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (id * 100 + 2), 0.1f);
}
