// Clipper, overdrive/distortion, wavefolder, pulse modulator and lo-fi: curves,
// latency with the dry path aligned, the rates above 192 kHz, hot input, the
// sample-and-hold rate and the clipper's precision near full scale.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <set>

using namespace fxrig;

namespace
{
constexpr double twoPi = 6.283185307179586;

std::unique_ptr<ZvFxEngineBase> makeType (Rig& rig, int type, std::initializer_list<std::pair<const char*, juce::var>> props,
                                          double rate, int block = 512)
{
    const int id = type * 1000 + 1;
    switch (type)
    {
        case 30: return rig.make<ClipEngine> (id, props, rate, block);
        case 31: return rig.make<OdDistEngine> (id, props, rate, block);
        case 32: return rig.make<FoldEngine> (id, props, rate, block);
        case 33: return rig.make<PlsMdEngine> (id, props, rate, block);
        default: return {};
    }
}
} // namespace

//==============================================================================
// The reported latency is the oversampler's; a mix of 0.5 on an impulse
// gives one peak, where dry and wet meet. From 192 kHz up nothing is oversampled.
TEST (Oversampled, LatencyIsTheOversamplersAndMixHalfShowsOneAlignedPeak)
{
    const int expected = Oversampler2x::filterLatency;
    ASSERT_GT (expected, 0);
    struct Case { int type; std::initializer_list<std::pair<const char*, juce::var>> props; };
    const Case cases[] = {
        { 30, { { "b", 1 }, { "e", 0.63f } } },                 // curve 1, near linear for small input
        { 31, { { "b", 2 }, { "e", 0.63f } } },                 // saturation at drive 0: linear below full scale
        { 32, { { "d", 0.63f } } },                             // small-signal gain 1.55
    };
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto& c : cases)
        {
            Rig rig;
            auto e = makeType (rig, c.type, c.props, rate);
            const int latency = rate >= 192000.0 ? 0 : expected;
            EXPECT_EQ (e->getLatencySamples(), latency) << c.type << " at " << rate;

            const int n = (int) (rate * 0.3);
            const int at = (int) (rate * 0.2);
            auto b = signal (2, n, [at] (int, int i) { return i == at ? 0.01f : 0.0f; });
            runInBlocks (*e, b, 512);
            const float* y = b.getReadPointer (0);
            const int p = argMaxAbs (y, at - 50, at + 200);
            EXPECT_NEAR (p, at + latency, 1) << c.type << " at " << rate;
            // Dry and wet add up in one place: nothing near as large elsewhere.
            for (int i = at - 50; i < at + 200; ++i)
                if (std::abs (i - p) > 2)
                    ASSERT_LT (std::abs (y[i]), 0.5f * std::abs (y[p])) << c.type << " at " << rate << " sample " << i;
        }
    }
    Rig rig;
    EXPECT_EQ (makeType (rig, 33, {}, 48000.0)->getLatencySamples(), expected);
    EXPECT_EQ (makeType (rig, 33, {}, 192000.0)->getLatencySamples(), 0);
}

namespace
{
std::complex<double> responseAt (const float* h, int n, double hz, double rate)
{
    std::complex<double> acc {};
    for (int i = 0; i < n; ++i)
        acc += (double) h[i] * std::polar (1.0, -twoPi * hz / rate * i);
    return acc;
}


// JUCE's first-order TPT low-pass at cutoff hz, as the wet paths' sliders run it.
std::complex<double> tptLowPass (double cutoff, double hz, double rate)
{
    const double g = std::tan (juce::MathConstants<double>::pi * juce::jmin (cutoff, 0.49 * rate) / rate);
    const auto z1 = std::polar (1.0, -twoPi * hz / rate);
    return g * (1.0 + z1) / ((1.0 + g) + (g - 1.0) * z1);
}
} // namespace

// Dry and wet meet in phase across the audible band: a small impulse (the shapers'
// linear region) through each unit at half mix (equal dry and wet weights) gives, up to
// 18 kHz, the response of dry + k x wet within 0.5 dB, where the wet part is only its own
// small-signal gain k and, for the clipper and the wavefolder, their open 20 Hz high-pass
// and 21 kHz low-pass; none of it depends on the oversampler. The overdrive's wet part
// has no filter: its response must be flat and the reported delay's own. The ladder, as a
// high-pass at its lowest cutoff, from 1 kHz.
TEST (Oversampled, HalfMixIsFlatAcrossTheAudibleBand)
{
    struct Case
    {
        const char* name;
        int type;
        std::initializer_list<std::pair<const char*, juce::var>> props;
        double from, wetGain;
        bool sliderFilters;
    };
    const Case cases[] = {
        { "overdrive, drive 0", 31, { { "b", 0 }, { "e", 0.63f } }, 20.0, 1.0, false },
        { "saturation, drive 0", 31, { { "b", 2 }, { "e", 0.63f } }, 20.0, 1.0, false },
        { "clipper curve 2", 30, { { "b", 1 }, { "e", 0.63f } }, 20.0, 1.0, true },
        { "clipper curve 3", 30, { { "b", 2 }, { "e", 0.63f } }, 20.0, 1.0, true },
        { "clipper curve 4", 30, { { "b", 3 }, { "e", 0.63f } }, 20.0, 0.9 * 1.570796, true },
        { "wavefolder", 32, { { "d", 0.63f } }, 20.0, 32.0 * 1.9342 * 0.025, true },
        { "ladder high-pass", 25, {}, 1000.0, 1.0, false },
    };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (rate));
            const int n = (int) (rate * 0.25);
            auto b = signal (2, n, [] (int, int i) { return i == 0 ? 0.01f : 0.0f; });
            int latency = 0;
            Rig rig;
            if (c.type == 25)
            {
                ZvLadder ladder;
                ladder.prepare ({ rate, 512, 2 });
                ladder.setMode (2);
                ladder.setCutoffTarget (0.00001f);
                ladder.setResonance (0.0f);
                ladder.setDrive (0.0f);
                ladder.setWet (0.5f);
                auto silence = signal (2, (int) rate, [] (int, int) { return 0.0f; });
                juce::dsp::AudioBlock<float> block (silence);
                ladder.process (juce::dsp::ProcessContextReplacing<float> (block)); // the cutoff glides down
                for (int start = 0; start < n; start += 512)
                {
                    juce::dsp::AudioBlock<float> all (b);
                    auto sub = all.getSubBlock ((size_t) start, (size_t) juce::jmin (512, n - start));
                    ladder.process (juce::dsp::ProcessContextReplacing<float> (sub));
                }
                latency = ladder.getLatencySamples();
            }
            else
            {
                auto e = makeType (rig, c.type, c.props, rate);
                auto silence = signal (2, (int) (rate * 0.3), [] (int, int) { return 0.0f; });
                runInBlocks (*e, silence, 512); // the mix ramp settles
                runInBlocks (*e, b, 512);
                latency = e->getLatencySamples();
            }
            const float* h = b.getReadPointer (0);
            // Measured over the expected shape, normalised at 1 kHz.
            auto expected = [&] (double hz) {
                std::complex<double> wet = c.wetGain;
                if (c.sliderFilters)
                    wet *= (1.0 - tptLowPass (20.0, hz, rate)) * tptLowPass (21000.0, hz, rate);
                return 1.0 + wet;
            };
            auto relative = [&] (double hz) { return responseAt (h, n, hz, rate) / expected (hz); };
            const double reference = std::abs (relative (1000.0));
            ASSERT_GT (reference, 0.001);
            double worstDb = 0.0, worstHz = 0.0, worstPhase = 0.0;
            for (double hz = c.from; hz <= 18000.0; hz *= std::pow (2.0, 1.0 / 12.0))
            {
                const auto r = relative (hz);
                if (const double d = 20.0 * std::log10 (std::abs (r) / reference); std::abs (d) > std::abs (worstDb))
                    worstDb = d, worstHz = hz;
                if (! c.sliderFilters && c.type != 25)
                    worstPhase = std::max (worstPhase, std::abs (std::arg (r * std::polar (1.0, twoPi * hz / rate * latency))));
            }
            auto at = [&] (double hz) { return 20.0 * std::log10 (std::abs (relative (hz)) / reference); };
            EXPECT_LE (std::abs (worstDb), 0.5) << worstDb << " dB at " << worstHz << " Hz; at 10, 15, 16 kHz: " << at (10000.0)
                                                << ", " << at (15000.0) << ", " << at (16000.0) << " dB";
            EXPECT_LT (worstPhase, 0.01) << "phase off the reported delay's";
        }
}

// From 192 kHz up every rate-dependent part runs at the host rate (nothing oversampled).
TEST (Oversampled, RateDependentPartsFollowTheRealFactor)
{
    for (double rate : { 48000.0, 192000.0 })
    {
        const int factor = rate < 192000.0 ? 2 : 1;
        ZvOdDist od;
        od.prepare ({ rate, 256, 2 });
        EXPECT_EQ (od.getOversamplingFactor(), factor);
        EXPECT_FLOAT_EQ (od.getFilterRate(), (float) rate * factor);
        ZvPulseMod pm;
        pm.prepare ({ rate, 256, 2 });
        EXPECT_FLOAT_EQ (pm.getDcBlockerRate(), (float) rate * factor);
    }
}

// The pulse cycle lasts (6 l + o) / 2 ms at every rate: measured from the output as the
// spacing of the rises into the loudest step.
TEST (PulseMod, CycleLengthIsTheSameAtEveryRate)
{
    const float l = ZvPulseMod::notePeriodMs (0.5f), o = ZvPulseMod::notePeriodMs (0.55f);
    const double cycle = 0.5 * (6.0 * l + o);
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        ZvPulseMod core;
        core.prepare ({ rate, 256, 2 });
        core.setPulse (0.5f, 0.55f, 0.5f);
        const int n = (int) (rate * 0.2);
        auto b = signal (2, n, [rate] (int, int i) { return 0.05f * (float) std::sin (twoPi * 4000.0 * i / rate); });
        runInBlocks (core, b, 256);
        const int window = (int) (rate * 0.0002);
        std::vector<int> rises;
        bool loud = false;
        for (int w = (int) (rate * 0.02); w + window < n; w += window)
        {
            const bool now = peak (b, w, w + window, 0) > 0.5f * 4.75f * 0.5f * 0.05f;
            if (now && ! loud)
                rises.push_back (w);
            loud = now;
        }
        ASSERT_GE (rises.size(), 5u) << rate;
        const double spacing = (rises.back() - rises.front()) / rate * 1000.0 / (double) (rises.size() - 1);
        EXPECT_NEAR (spacing, cycle, 0.15) << rate;
        EXPECT_NEAR (core.getCycleMs(), cycle, 1e-3);
    }
}

//==============================================================================
TEST (Clipper, Curves)
{
    struct Case { int mode; float x, expected; };
    const Case cases[] = {
        { 1, 1.0f, 0.70710678f }, { 1, 100.0f, 0.99995f }, { 1, -3.0f, -0.9486833f },
        { 2, 1.0f, 2.0f / 3.0f }, { 2, 5.0f, 2.0f / 3.0f }, { 2, -0.5f, -0.5f + 0.125f / 3.0f },
        { 3, 1.0f, 0.9f }, { 3, 2.1f, 0.9f * std::sin (3.236068f) }, { 3, 10.0f, 0.9f * std::sin (3.236068f) },
        { 7, 1.7f, 1.7f },
    };
    for (const auto& c : cases)
    {
        double prev = 0.0;
        EXPECT_NEAR (ZvClip::clipSample (c.mode, c.x, prev), c.expected, 1e-5f) << c.mode << " " << c.x;
    }
    // Curve 2 never leaves +-2/3; curve 0 settles at 1 for a constant input above 1.
    double prev = 0.0;
    float y = 0.0f;
    for (int i = 0; i < 50; ++i)
    {
        double p2 = 0.0;
        EXPECT_LE (std::abs (ZvClip::clipSample (2, -3.0f + 0.12f * (float) i, p2)), 2.0f / 3.0f + 1e-7f);
        y = ZvClip::clipSample (0, 1.7f, prev);
    }
    EXPECT_NEAR (y, 1.0f, 1e-6f);
}

// Curve 0 inside +-1 is (x + p) / 2: a slow sine near full scale takes steps far below
// single precision's resolution of F (x) - F (p), which would crackle.
TEST (Clipper, CurveZeroIsExactNearFullScale)
{
    for (float amplitude : { 0.9999f, 0.99f, 0.5f })
    {
        double prev = 0.0;
        float worst = 0.0f;
        for (int i = 0; i < 192000; ++i)
        {
            const float x = amplitude * (float) std::sin (twoPi * 3.0 * i / 192000.0);
            const double p = prev;
            const float y = ZvClip::clipSample (0, x, prev);
            const double expected = std::abs ((double) x - p) < 1e-7 ? (double) x : 0.5 * ((double) x + p);
            worst = juce::jmax (worst, (float) std::abs (y - expected));
        }
        EXPECT_LT (worst, 1e-6f) << amplitude;
    }
}

TEST (ClipperEngine, DriveAndGainReachTheSignal)
{
    // Curve 7 (no curve): the block comes out scaled by drive and output gain.
    struct Case { float drive, gain, expectedDb; };
    for (const Case c : { Case { 0.0f, 0.5f, 0.0f }, Case { 1.0f, 0.5f, 12.0f }, Case { 0.0f, 1.0f, 12.0f }, Case { 0.5f, 0.25f, 0.0f } })
    {
        Rig rig;
        auto e = makeType (rig, 30, { { "b", 7 }, { "c", c.drive }, { "d", c.gain } }, 48000.0);
        auto b = signal (2, 48000, [] (int, int i) { return 0.01f * (float) std::sin (twoPi * 1000.0 * i / 48000.0); });
        runInBlocks (*e, b, 512);
        const float db = 20.0f * std::log10 (rms (b, 0, 24000, 48000) / (0.01f / std::sqrt (2.0f)));
        EXPECT_NEAR (db, c.expectedDb, 0.1f) << c.drive << " " << c.gain;
    }
}

//==============================================================================
TEST (OdDist, ShapesAtTheirEnds)
{
    ZvOdDist core;
    core.prepare ({ 48000.0, 64, 2 });
    const float g0 = juce::MathConstants<float>::pi * 0.01f;
    EXPECT_NEAR (core.shapeSample (0, 0.5f, 0.0f), std::sin (g0 * 0.5f) / std::sin (g0), 1e-6f); // nearly x
    EXPECT_NEAR (core.shapeSample (0, 0.5f, 0.0f), 0.5f, 0.001f);
    EXPECT_NEAR (core.shapeSample (0, 1.0f, 1.0f), std::sin (juce::MathConstants<float>::pi * 1.6f), 1e-4f); // folds over
    EXPECT_FLOAT_EQ (core.shapeSample (2, 0.99f, 0.0f), 0.99f);
    EXPECT_FLOAT_EQ (core.shapeSample (2, 1.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (core.shapeSample (2, 0.2f, 0.5f), 0.2f);
    EXPECT_NEAR (core.shapeSample (2, 0.75f, 0.5f), 0.5f + 0.25f / 1.25f, 1e-6f);
}

// Tone sliders: 0.5 flat, 0 and 1 -10 and +10 dB at the low peak's 100 Hz; the drive
// takes its modulation sum twice.
TEST (OdDistEngine, ToneAndDriveSum)
{
    struct Case { float low; float db; };
    for (const Case c : { Case { 0.5f, 0.0f }, Case { 0.0f, -10.0f }, Case { 1.0f, 10.0f } })
    {
        Rig rig;
        auto e = makeType (rig, 31, { { "b", 2 }, { "h", c.low } }, 48000.0);
        auto b = signal (2, 48000, [] (int, int i) { return 0.01f * (float) std::sin (twoPi * 100.0 * i / 48000.0); });
        runInBlocks (*e, b, 512);
        const float db = 20.0f * std::log10 (rms (b, 0, 24000, 48000) / (0.01f / std::sqrt (2.0f)));
        EXPECT_NEAR (db, c.db, 0.6f) << c.low;
    }
    Rig rig;
    rig.data.sourceValues.publish (10001, 1.0f);
    auto e = rig.make<OdDistEngine> (31001, { { "c", 0.1f }, { "c1", 10001 }, { "c2", 20 } }, 48000.0);
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    runInBlocks (*e, b, 512);
    EXPECT_NEAR (e->getCore().getDrive(), 0.5f, 1e-6f); // 0.1 + 0.2 + 0.2
}

//==============================================================================
// Hot input (10.0) stays bounded; inside +-1 the folds are those of the plain formula.
TEST (Wavefolder, FoldsStayBoundedAndUnchangedInRange)
{
    auto plain = [] (float x, float d) {
        auto f = [] (float h) { return h * (std::abs (h) - 2.0f); };
        return f (2.0f * f (2.0f * f (-1.9342f * d * x)));
    };
    for (float d : { 0.025f, 0.5f, 1.02f })
    {
        for (float x : { -1.0f, -0.7f, -0.01f, 0.0f, 0.3f, 0.999f, 1.0f })
            EXPECT_FLOAT_EQ (ZvWavefolder::fold (x, d), plain (x, d)) << x << " " << d;
        for (float x : { 10.0f, -10.0f, 1000.0f, 1.0e30f, std::numeric_limits<float>::infinity() })
        {
            const float y = ZvWavefolder::fold (x, d);
            EXPECT_TRUE (std::isfinite (y)) << x;
            EXPECT_LE (std::abs (y), 1.0f) << x;
        }
    }
    EXPECT_NEAR (ZvWavefolder::fold (0.001f, 0.025f) / 0.001f, 61.9f * 0.025f, 0.01f); // small-signal gain

    Rig rig;
    auto e = rig.make<FoldEngine> (32001, { { "b", 1.0f }, { "c", 1.0f } }, 48000.0);
    auto b = signal (2, 48000, [] (int, int i) { return 10.0f * (float) std::sin (twoPi * 220.0 * i / 48000.0); });
    runInBlocks (*e, b, 512);
    EXPECT_LT (peak (b, 0, 48000), 8.0f);
    EXPECT_NEAR (rig.data.fxValues.read (32001 * 100 + 50), 1.0f, 1e-6f);
}

//==============================================================================
// The hold rate is true in Hz at every host rate: count the new values per second.
TEST (Lofi, SampleAndHoldRateIsTrueAtEveryHostRate)
{
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        for (int hz : { 8140, 1000 })
        {
            ZvSrr srr;
            srr.prepare ({ rate, 512, 2 });
            srr.setRate (hz);
            const int n = (int) rate * 2;
            auto b = signal (2, n, [] (int, int i) { return (float) i * 1.0e-6f; });
            juce::dsp::AudioBlock<float> block (b);
            for (int s = 0; s < n; s += 512)
                srr.process (block.getSubBlock ((size_t) s, (size_t) juce::jmin (512, n - s)));
            int changes = 0;
            for (int i = (int) rate; i < n; ++i)
                changes += b.getSample (0, i) != b.getSample (0, i - 1) ? 1 : 0;
            EXPECT_NEAR (changes, juce::jmin ((double) hz, rate), hz * 0.01) << hz << " at " << rate;
        }
    }
    EXPECT_EQ (LofiEngine::holdRate (0.5f), 8140);
    EXPECT_EQ (LofiEngine::holdRate (0.75f), 19685);
}

TEST (Lofi, RoundingStyleLandsOnTheBitGrid)
{
    for (float q : { 0.5f, 0.2f })
    {
        ZvBitCrusher crusher;
        crusher.prepare ({ 48000.0, 256, 2 });
        crusher.setStyle (2);
        crusher.setBits (q);
        crusher.reset();
        auto b = noise (2, 256, 3, 0.8f);
        crusher.process (juce::dsp::AudioBlock<float> (b));
        const float step = std::pow (0.5f, (float) ZvBitCrusher::bitsFor (q));
        for (int i = 0; i < 256; ++i)
        {
            const float k = b.getSample (0, i) / step;
            ASSERT_NEAR (k, std::round (k), 1e-3f) << q;
        }
    }
    EXPECT_EQ (ZvBitCrusher::bitsFor (0.5f), 8);
    EXPECT_EQ (ZvBitCrusher::bitsFor (1.0f), 16);
    EXPECT_EQ (ZvBitCrusher::bitsFor (0.0f), 1);
}

// The sliders' cutoffs stay below half the rate at every rate (21 kHz at 22.05 kHz would
// run the low-pass's tan () past its pole).
TEST (SliderFilters, CutoffsStayBelowHalfTheRate)
{
    for (double rate : { 22050.0, 44100.0, 96000.0 })
    {
        ZvClip core;
        core.prepare ({ rate, 64, 2 });
        for (int k = 0; k < 100; ++k)
            core.setFilters (1.0f, 1.0f);
        EXPECT_LT (core.getFilters().getLowPassHz(), 0.5f * (float) rate) << rate;
        EXPECT_LT (core.getFilters().getHighPassHz(), 0.5f * (float) rate) << rate;
        EXPECT_NEAR (core.getFilters().getLowPassHz(), juce::jmin (21000.0f, 0.49f * (float) rate), 1.0f) << rate;
        EXPECT_NEAR (core.getFilters().getHighPassHz(), 1500.0f, 1.0f) << rate;
    }
}

// Drive and output gain take their modulation sum twice: base 0.1 with a sum of +0.2
// reads as 0.5, measured as the level of a small sine through the clipper without a curve.
TEST (ClipperEngine, DriveAndGainSumsCountTwice)
{
    struct Case { const char* letter; float base, depthPercent, expectedDb; };
    const Case cases[] = {
        { "c", 0.1f, 20.0f, 6.0f },   // drive 12 x 0.5
        { "c", 0.5f, -20.0f, 1.2f },  // drive 12 x 0.1
        { "d", 0.1f, 20.0f, 0.0f },   // gain 24 x 0.5 - 12
        { "d", 0.6f, 20.0f, 12.0f },  // 0.6 + 0.2 + 0.2 = 1.0
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.data.sourceValues.publish (10001, 1.0f);
        const juce::String l (c.letter);
        auto e = makeType (rig, 30, { { "b", 7 }, { "c", 0.0f }, { "d", 0.5f } }, 48000.0);
        rig.set (30001, c.letter, c.base);
        rig.set (30001, (l + "1").toRawUTF8(), 10001);
        rig.set (30001, (l + "2").toRawUTF8(), c.depthPercent);
        auto b = signal (2, 48000, [] (int, int i) { return 0.01f * (float) std::sin (twoPi * 1000.0 * i / 48000.0); });
        runInBlocks (*e, b, 512);
        const float db = 20.0f * std::log10 (rms (b, 0, 24000, 48000) / (0.01f / std::sqrt (2.0f)));
        EXPECT_NEAR (db, c.expectedDb, 0.1f) << c.letter << " " << c.base << " " << c.depthPercent;
    }
}
