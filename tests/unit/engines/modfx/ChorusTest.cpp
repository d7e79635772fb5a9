// The chorus and tri-chorus units: where their wet taps sit, what the knobs drive,
// power off, mix 0, and behaviour under full-scale noise at every rate.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngines.h"
#include "dsp/blocks/FastExp.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int chorusType = 15, triChorusType = 16;

struct Rig
{
    MasterData data;
    juce::ValueTree master { "mastertree" };

    juce::ValueTree addUnit (int fxId, std::initializer_list<std::pair<const char*, juce::var>> props = {})
    {
        juce::ValueTree unit ("F" + juce::String (fxId));
        for (auto& [name, value] : props)
            unit.setProperty (name, value, nullptr);
        master.appendChild (unit, nullptr);
        return unit;
    }
};

void run (juce::dsp::ProcessorBase& p, juce::AudioBuffer<float>& buffer, int start, int n)
{
    juce::dsp::AudioBlock<float> block (buffer);
    auto sub = block.getSubBlock ((size_t) start, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> context (sub);
    p.process (context);
}

// Whole buffer in blocks of the given size (the last one shorter).
void runInBlocks (juce::dsp::ProcessorBase& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        run (p, buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
}

int argMaxAbs (const float* x, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

juce::AudioBuffer<float> noise (int channels, int n, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return b;
}

std::unique_ptr<ZvFxEngineBase> makeEngine (int type, Rig& rig, std::initializer_list<std::pair<const char*, juce::var>> props)
{
    const int id = type * 1000 + 1;
    rig.addUnit (id, props);
    if (type == chorusType)
        return std::make_unique<ChorusEngine> (id, rig.master, rig.data);
    return std::make_unique<TriChorusEngine> (id, rig.master, rig.data);
}
} // namespace

// ---------------------------------------------------------------- wet taps

struct ChorusTapCase
{
    double rate;
    float delayMs;
};

class ChorusCoreTap : public ::testing::TestWithParam<ChorusTapCase>
{
};

// Depth at its floor and the LFO near its minimum: an impulse comes back at the base delay.
TEST_P (ChorusCoreTap, ImpulseReturnsAtTheBaseDelay)
{
    const auto [rate, delayMs] = GetParam();
    ZvChorus core;
    core.setRate (0.1f);
    core.setDepth (0.0f);
    core.setDelay (delayMs);
    core.wetProportion = 1.0f;
    core.updateParameters();
    core.prepare ({ rate, 512, 2 });
    core.setHighPass (0.0f);
    core.setLowPass (1.0f);

    const int n = (int) (rate * 0.05);
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    runInBlocks (core, b, 512);

    const float expected = delayMs * (float) rate / 1000.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const int tap = argMaxAbs (b.getReadPointer (ch), 8, n);
        EXPECT_NEAR ((float) tap, expected, 1.0f) << "channel " << ch;
        EXPECT_GT (std::abs (b.getSample (ch, tap)), 0.3f);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, ChorusCoreTap,
                          ::testing::Values (ChorusTapCase { 44100.0, 10.0f }, ChorusTapCase { 48000.0, 5.0f },
                                             ChorusTapCase { 96000.0, 20.0f }, ChorusTapCase { 22050.0, 2.0f }));

// Through the unit: "Delay" 0.5 puts the tap at 2 + 18 fastExpCurve20 (0.5) ms, about 5.29 ms.
TEST (ChorusEngine, DelayKnobPlacesTheWetTap)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Rig rig;
        auto engine = makeEngine (chorusType, rig, { { "c0", 0.0 }, { "d0", 0.5 }, { "e0", 0.0 }, { "g0", 0.0 } });
        engine->prepare ({ rate, 256, 2 });
        // Prepare snaps the core's own starting settings; the unit's take over within 0.05 s.
        juce::AudioBuffer<float> settle (2, (int) (rate * 0.1));
        settle.clear();
        runInBlocks (*engine, settle, 256);

        const int n = (int) (rate * 0.03);
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        runInBlocks (*engine, b, 256);

        const float ms = 2.0f + 18.0f * fastExpCurve20 (0.5f);
        EXPECT_NEAR (ms, 5.29f, 0.01f);
        const int tap = argMaxAbs (b.getReadPointer (0), 16, n);
        EXPECT_NEAR ((float) tap, ms * (float) rate / 1000.0f, 1.5f);
    }
}

struct TriTapCase
{
    int inputChannel;
    int outputChannel;
    float offsetSamples; // voice read offset that answers on this output
    float gain;          // 0.71 for a side voice, 0.71 x 0.7 for the centre voice
};

class TriChorusCoreTap : public ::testing::TestWithParam<TriTapCase>
{
};

// Depths 0: the centre voice at 6.5 ms, the left voice 23 samples earlier, the right
// voice 37 samples later.
TEST_P (TriChorusCoreTap, VoicesReadTheirOffsets)
{
    const auto c = GetParam();
    const double rate = 48000.0;
    ZvTriChorus core;
    core.setVoiceDepths (0.0f, 0.0f, 0.0f);
    core.setRate (0.1f);
    core.setMix (2.0f); // wet proportion 1
    core.prepare ({ rate, 512, 2 });
    core.setHighPass (0.0f);
    core.setLowPass (1.0f);

    const int n = 1024;
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    b.setSample (c.inputChannel, 0, 1.0f);
    runInBlocks (core, b, 512);

    const float centre = 6.5f * 48.0f;
    const float* out = b.getReadPointer (c.outputChannel);
    const int at = (int) std::lround (centre + c.offsetSamples);
    // The 20 kHz low-pass spreads the impulse over a couple of samples.
    const float local = std::abs (out[at - 1]) + std::abs (out[at]) + std::abs (out[at + 1]);
    EXPECT_NEAR (local, c.gain, 0.15f * c.gain) << "at " << at;
}

INSTANTIATE_TEST_SUITE_P (Voices, TriChorusCoreTap,
                          ::testing::Values (TriTapCase { 0, 0, -23.0f, 0.71f }, TriTapCase { 0, 0, 0.0f, 0.71f * 0.7f },
                                             TriTapCase { 0, 1, 0.0f, 0.71f * 0.7f }, TriTapCase { 1, 1, 37.0f, 0.71f },
                                             TriTapCase { 1, 0, 0.0f, 0.71f * 0.7f }));

TEST (TriChorusCore, NoOtherTapThanTheVoices)
{
    ZvTriChorus core;
    core.setVoiceDepths (0.0f, 0.0f, 0.0f);
    core.setMix (2.0f);
    core.prepare ({ 48000.0, 512, 2 });
    core.setHighPass (0.0f);
    core.setLowPass (1.0f);
    juce::AudioBuffer<float> b (2, 1024);
    b.clear();
    b.setSample (0, 0, 1.0f);
    runInBlocks (core, b, 512);
    const float* right = b.getReadPointer (1);
    // Right output hears the left input only through the centre voice.
    EXPECT_LT (std::abs (right[312 + 37]), 0.01f);
    EXPECT_LT (std::abs (right[312 - 23]), 0.01f);
}

// ---------------------------------------------------------------- knob mapping

struct SwapCase
{
    float c, d, e;
    float left, right, centre;
};

class TriChorusKnobs : public ::testing::TestWithParam<SwapCase>
{
};

// "d" (labelled Center) drives the right voice, "e" (labelled Right) the centre voice.
TEST_P (TriChorusKnobs, LettersDriveTheirVoices)
{
    const auto s = GetParam();
    Rig rig;
    rig.addUnit (16001, { { "c0", s.c }, { "d0", s.d }, { "e0", s.e } });
    TriChorusEngine bound (16001, rig.master, rig.data);
    bound.prepare ({ 48000.0, 64, 2 });
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    run (bound, b, 0, 64);

    const auto& core = bound.getCore();
    EXPECT_FLOAT_EQ (core.depths[ZvTriChorus::left], s.left);
    EXPECT_FLOAT_EQ (core.depths[ZvTriChorus::right], s.right);
    EXPECT_FLOAT_EQ (core.depths[ZvTriChorus::centre], s.centre);
}

INSTANTIATE_TEST_SUITE_P (Swap, TriChorusKnobs,
                          ::testing::Values (SwapCase { 1.0f, 0.0f, 0.0f, 1.0f, 0.00001f, 0.00001f },
                                             SwapCase { 0.0f, 1.0f, 0.0f, 0.00001f, 1.0f, 0.00001f },
                                             SwapCase { 0.0f, 0.0f, 1.0f, 0.00001f, 0.00001f, 1.0f },
                                             SwapCase { 0.2f, 0.5f, 0.8f, 0.2f, 0.5f, 0.8f }));

// The swap is audible: depth on "e" sweeps the centre voice, heard on the right output
// when only the left input plays.
TEST (TriChorusEngine, KnobESweepsTheCentreVoice)
{
    auto sweepOnRight = [] (float d, float e)
    {
        Rig rig;
        rig.addUnit (16002, { { "c0", 0.0 }, { "d0", d }, { "e0", e }, { "f0", 1.0 }, { "h0", 1.0 } });
        TriChorusEngine engine (16002, rig.master, rig.data);
        engine.prepare ({ 48000.0, 480, 2 });
        // A steady tone on the left only; the right output carries the centre voice and the dry right (silent).
        const int n = 48000;
        juce::AudioBuffer<float> b (2, n);
        for (int i = 0; i < n; ++i)
        {
            b.setSample (0, i, std::sin (2.0f * juce::MathConstants<float>::pi * 3000.0f * (float) i / 48000.0f));
            b.setSample (1, i, 0.0f);
        }
        runInBlocks (engine, b, 480);
        // A swept delay frequency-modulates the tone: energy leaves 3 kHz. Measure how far
        // the right output strays from a fixed-delay copy by its sample-to-sample phase spread.
        float lo = 1e9f, hi = 0.0f;
        for (int w = 1; w < 20; ++w)
        {
            double num = 0.0;
            for (int i = w * 2400; i < w * 2400 + 2399; ++i)
                num += (double) b.getSample (1, i) * b.getSample (1, i + 1);
            double den = 0.0;
            for (int i = w * 2400; i < w * 2400 + 2399; ++i)
                den += (double) b.getSample (1, i) * b.getSample (1, i);
            const float c = (float) (num / juce::jmax (den, 1e-12));
            lo = juce::jmin (lo, c);
            hi = juce::jmax (hi, c);
        }
        return hi - lo; // spread of the instantaneous frequency proxy over the second
    };
    const float centreSwept = sweepOnRight (0.0f, 1.0f);
    const float rightSwept = sweepOnRight (1.0f, 0.0f);
    EXPECT_GT (centreSwept, 10.0f * rightSwept);
}

TEST (ChorusEngine, RateCurve)
{
    EXPECT_NEAR (modfx::chorusRateHz (0.7f), 0.90f, 0.01f);
    EXPECT_NEAR (modfx::chorusRateHz (1.0f), 3.0f, 1e-5f);
    EXPECT_NEAR (modfx::chorusRateHz (0.00001f), 0.1f, 1e-4f);
}

struct CutoffCase
{
    float hz;
    double rate;
    float expected;
};

class SafeCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P (SafeCutoff, StaysBelowNyquist)
{
    const auto c = GetParam();
    EXPECT_FLOAT_EQ (dspcore::safeCutoff (c.hz, c.rate), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Cutoffs, SafeCutoff,
                          ::testing::Values (CutoffCase { 20000.0f, 22050.0, 10804.5f }, CutoffCase { 20000.0f, 44100.0, 20000.0f },
                                             CutoffCase { 20.0f, 22050.0, 20.0f }, CutoffCase { 0.0f, 48000.0, 1.0f },
                                             CutoffCase { NAN, 48000.0, 1000.0f }));

// Each knob's modulation sum is published under fxId x 100 + knob index.
TEST (ChorusEngine, PublishesKnobSums)
{
    for (int type : { chorusType, triChorusType })
    {
        SCOPED_TRACE (type);
        Rig rig;
        rig.data.sourceValues.publish (10001, 0.5f);
        // Slot 1 of every modulatable knob: source 10001, depth (k + 1) x 10 %.
        auto engine = makeEngine (type, rig,
                                  { { "c1", 10001 }, { "c2", 10.0 }, { "d1", 10001 }, { "d2", 20.0 }, { "e1", 10001 }, { "e2", 30.0 },
                                    { "f1", 10001 }, { "f2", 40.0 }, { "g1", 10001 }, { "g2", 50.0 }, { "h1", 10001 }, { "h2", 60.0 } });
        engine->prepare ({ 48000.0, 64, 2 });
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        run (*engine, b, 0, 64);
        const int base = engine->getFxId() * 100;
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR (rig.data.fxValues.read (base + k), 0.5f * 0.1f * (float) (k + 1), 1e-6f) << "knob " << k;
    }
}

// ---------------------------------------------------------------- mix, power

TEST (ChorusCore, MixZeroIsTheDrySignalExactly)
{
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        ZvChorus core;
        core.setMix (0.0f);
        core.setFeedback (1.0f);
        core.setDepth (1.0f);
        core.prepare ({ rate, 512, 2 });
        auto in = noise (2, 4000, 7);
        auto out = in;
        runInBlocks (core, out, 333);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << rate << " ch " << ch << " i " << i;

        ZvTriChorus tri;
        tri.setMix (0.0f);
        tri.setVoiceDepths (1.0f, 1.0f, 1.0f);
        tri.prepare ({ rate, 512, 2 });
        out = in;
        runInBlocks (tri, out, 333);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << rate << " ch " << ch << " i " << i;
    }
}

// The knob's floor of 0.00001 leaves a wet trace of sqrt (0.000005) at "Mix" 0. The
// first 0.05 s after prepare glide from the core's own starting mix.
TEST (ChorusEngine, MixKnobZeroIsDryWithinTheKnobFloor)
{
    for (int type : { chorusType, triChorusType })
    {
        Rig rig;
        auto engine = makeEngine (type, rig, { { "h0", 0.0 } });
        engine->prepare ({ 48000.0, 256, 2 });
        auto in = noise (2, 9600, 3);
        auto out = in;
        runInBlocks (*engine, out, 256);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 2400; i < in.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (out.getSample (ch, i) - in.getSample (ch, i)));
        EXPECT_LT (worst, 0.01f) << type;
        EXPECT_GT (worst, 0.0f) << type;
    }
}

// Power off: the core keeps running while its wet part fades out over 0.05 s, then
// the unit passes its input exactly; power on again starts from cleared delay lines.
TEST (ChorusEngine, PowerOffFadesTheWetOutAndPowerOnStartsClean)
{
    for (int type : { chorusType, triChorusType })
    {
        SCOPED_TRACE (type);
        Rig rig;
        const int id = type * 1000 + 1;
        auto unit = rig.addUnit (id, { { "f0", 1.0 } });
        std::unique_ptr<ZvFxEngineBase> engine;
        if (type == chorusType)
            engine = std::make_unique<ChorusEngine> (id, rig.master, rig.data);
        else
            engine = std::make_unique<TriChorusEngine> (id, rig.master, rig.data);
        const double rate = 48000.0;
        engine->prepare ({ rate, 480, 2 });

        auto warm = noise (2, 4800, 11);
        runInBlocks (*engine, warm, 480);

        unit.setProperty ("a", 0, nullptr);
        auto in = noise (2, 9600, 12);
        auto out = in;
        runInBlocks (*engine, out, 480);

        // Within the ramp (first 2400 samples) the wet part still sounds.
        float early = 0.0f;
        for (int i = 0; i < 2000; ++i)
            early = juce::jmax (early, std::abs (out.getSample (0, i) - in.getSample (0, i)));
        EXPECT_GT (early, 0.05f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 2400; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << "ch " << ch << " i " << i;

        // The delay lines were fed all along; power on clears them, so silence in gives silence out.
        unit.setProperty ("a", 1, nullptr);
        juce::AudioBuffer<float> silence (2, 2400);
        silence.clear();
        runInBlocks (*engine, silence, 480);
        EXPECT_EQ (silence.getMagnitude (0, 2400), 0.0f);
    }
}

// ---------------------------------------------------------------- stress

struct StressCase
{
    int type;
    double rate;
    int block;
    bool extreme;
};

class ChorusStress : public ::testing::TestWithParam<StressCase>
{
};

TEST_P (ChorusStress, FullScaleNoiseStaysFiniteAndBounded)
{
    const auto c = GetParam();
    Rig rig;
    auto engine = c.extreme ? makeEngine (c.type, rig,
                                          { { "b0", 1 }, { "b", 7 }, { "c0", 1.0 }, { "d0", 1.0 }, { "e0", 1.0 }, { "f0", 1.0 },
                                            { "g0", 1.0 }, { "h0", 1.0 }, { "i", 1.0 }, { "j", 1.0 } })
                            : makeEngine (c.type, rig, { { "i", 0.0 }, { "j", 1.0 } });
    engine->prepare ({ c.rate, 512, 2 });

    auto b = noise (2, (int) (c.rate * 0.5), 99);
    runInBlocks (*engine, b, c.block);

    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (x)) << "ch " << ch << " i " << i;
            ASSERT_FALSE (x != 0.0f && std::abs (x) < FLT_MIN) << "denormal at ch " << ch << " i " << i;
            peak = juce::jmax (peak, std::abs (x));
        }
    // Chorus: dry 0.707 + wet 0.707 x 1.1 x (1.15 |y| + 0.15) with |y| < 10 under a 0.9 loop.
    EXPECT_LT (peak, c.type == chorusType ? 12.0f : 3.0f);
    EXPECT_GT (peak, 0.3f);
}

std::vector<StressCase> stressCases()
{
    std::vector<StressCase> cases;
    for (int type : { chorusType, triChorusType })
        for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
            for (int block : { 1, 37, 511 })
                for (bool extreme : { false, true })
                    cases.push_back ({ type, rate, block, extreme });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (TypesRatesBlocks, ChorusStress, ::testing::ValuesIn (stressCases()),
                          [] (const ::testing::TestParamInfo<StressCase>& info)
                          {
                              const auto& c = info.param;
                              return std::string (c.type == chorusType ? "chorus" : "trichorus") + "_" + std::to_string ((int) c.rate)
                                   + "_b" + std::to_string (c.block) + (c.extreme ? "_extreme" : "_plain");
                          });

// ---------------------------------------------------------------- realtime

TEST (ChorusEngine, NoAllocationInProcess)
{
    const auto coverage = zvtest::allocationCoverage();
    if (! coverage.operatorNew)
        GTEST_SKIP() << coverage.description;

    for (int type : { chorusType, triChorusType })
    {
        SCOPED_TRACE (type);
        Rig rig;
        rig.data.sourceValues.publish (10001, 0.25f);
        const int id = type * 1000 + 1;
        auto unit = rig.addUnit (id, { { "c1", 10001 }, { "c2", 50.0 }, { "h1", 10001 }, { "h2", -40.0 } });
        std::unique_ptr<ZvFxEngineBase> engine;
        if (type == chorusType)
            engine = std::make_unique<ChorusEngine> (id, rig.master, rig.data);
        else
            engine = std::make_unique<TriChorusEngine> (id, rig.master, rig.data);
        engine->prepare ({ 44100.0, 512, 2 });
        auto b = noise (2, 512 * 8, 5);
        // Publish every key once, as the engine's first block would.
        run (*engine, b, 0, 512);

        juce::dsp::AudioBlock<float> whole (b);
        auto* off = dynamic_cast<ZvFxEngineBase*> (engine.get());
        const juce::Identifier power ("a");
        long allocations = 0;
        for (int k = 1; k < 8; ++k)
        {
            // Power changes come from the tree's thread; only the blocks are counted.
            if (k == 3)
                off->setParam (power, 0.0f);
            if (k == 5)
                off->setParam (power, 1.0f);
            auto sub = whole.getSubBlock ((size_t) (k * 512), (size_t) (k == 7 ? 301 : 512));
            juce::dsp::ProcessContextReplacing<float> context (sub);
            zvtest::ScopedAllocationCounter counter;
            engine->process (context);
            allocations += counter.allocations();
        }
        EXPECT_EQ (allocations, 0);
    }
}

// Neither unit has a tempo-sync setting: the LFO runs free from prepare on, whatever the
// host's tempo, play state and position.
TEST (ChorusEngine, LfoRunsFreeOfTheHostTransport)
{
    for (int type : { chorusType, triChorusType })
    {
        SCOPED_TRACE (type);
        auto render = [type] (float bpm, float ppq, bool playing)
        {
            Rig rig;
            rig.data.bpm = bpm;
            rig.data.inverseBpm = 1.0f / bpm;
            rig.data.ppqPosition = ppq;
            rig.data.isPlaying = playing;
            auto engine = makeEngine (type, rig, { { "c0", 1.0 }, { "e0", 1.0 }, { "f0", 1.0 } });
            engine->prepare ({ 48000.0, 480, 2 });
            auto b = noise (2, 24000, 21);
            runInBlocks (*engine, b, 480);
            return b;
        };
        const auto a = render (120.0f, 3.37f, true);
        const auto b = render (90.0f, 0.0f, false);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "ch " << ch << " i " << i;
    }
}

struct StereoCase
{
    float knob;
    bool channelsEqual;
};

class ChorusStereo : public ::testing::TestWithParam<StereoCase>
{
};

// "Stereo" 0 runs both channels' LFOs in phase; 1 puts the second half a cycle away.
TEST_P (ChorusStereo, SecondChannelLfoOffset)
{
    const auto c = GetParam();
    Rig rig;
    auto engine = makeEngine (chorusType, rig, { { "c0", 1.0 }, { "e0", 1.0 }, { "g0", c.knob } });
    engine->prepare ({ 48000.0, 480, 2 });
    auto b = noise (1, 24000, 31);
    juce::AudioBuffer<float> io (2, 24000);
    io.copyFrom (0, 0, b, 0, 0, 24000);
    io.copyFrom (1, 0, b, 0, 0, 24000);
    runInBlocks (*engine, io, 480);
    float worst = 0.0f;
    for (int i = 0; i < 24000; ++i)
        worst = juce::jmax (worst, std::abs (io.getSample (0, i) - io.getSample (1, i)));
    // The knob floor leaves an offset of 0.000005 cycles at "Stereo" 0.
    if (c.channelsEqual)
        EXPECT_LT (worst, 0.01f);
    else
        EXPECT_GT (worst, 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Offsets, ChorusStereo, ::testing::Values (StereoCase { 0.0f, true }, StereoCase { 1.0f, false }));
