// The delay units and the pitch shifter in their engines: synced and free times from the
// tree and the tempo, power off and on, tempo changes while running, the knob mappings,
// the filter delay's display hand-shake, modulation of every knob, and every type under
// full-scale noise at every rate without allocating.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "engines/FxEngines.h"
#include "model/fx/FieldTable.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

using namespace zvtest;

namespace
{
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

    std::unique_ptr<ZvFxEngineBase> make (int type, std::initializer_list<std::pair<const char*, juce::var>> props = {})
    {
        const int id = type * 1000 + 1;
        addUnit (id, props);
        return createFxEngine (id, master, data);
    }
};

void runOne (ZvFxEngineBase& e, juce::AudioBuffer<float>& b, int start, int n)
{
    juce::dsp::AudioBlock<float> whole (b);
    auto sub = whole.getSubBlock ((size_t) start, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> context (sub);
    e.process (context);
}

const ZvDelayCore& delayCoreOf (const ZvFxEngineBase& e)
{
    if (auto* s = dynamic_cast<const SmpDlEngine*> (&e))
        return s->getCore();
    if (auto* g = dynamic_cast<const GrnDlEngine*> (&e))
        return g->getCore();
    if (auto* f = dynamic_cast<const FltDlEngine*> (&e))
        return f->getCore();
    if (auto* m = dynamic_cast<const ModDlEngine*> (&e))
        return m->getCore();
    return dynamic_cast<const TapeDlEngine&> (e).getCore();
}

constexpr int delayTypes[] = { 10, 11, 12, 13, 14 };
} // namespace

// ---------------------------------------------------------------- times

struct DelayTimeCase
{
    const char* name;
    std::initializer_list<std::pair<const char*, juce::var>> props;
    float bpm;
    float left, right;
};

TEST (DelayEngines, TimesFollowTheKnobsAndTheTempo)
{
    const DelayTimeCase cases[] = {
        { "record defaults: synced 1/32", {}, 120.0f, 0.0625f, 0.0625f },
        { "1/32 at 60 BPM", {}, 60.0f, 0.125f, 0.125f },
        { "dotted whole", { { "e0", 1.0 }, { "o", 2 } }, 120.0f, 3.0f, 3.0f },
        { "triplet half", { { "e0", 0.8 }, { "o", 1 } }, 120.0f, 0.66667f, 0.66667f },
        { "odd note character acts straight", { { "e0", 0.3 }, { "o", 9 } }, 120.0f, 0.0625f, 0.0625f },
        { "dotted whole at 10 BPM", { { "e0", 1.0 }, { "o", 2 } }, 10.0f, 36.0f, 36.0f },
        { "below the tempo floor", { { "e0", 1.0 }, { "o", 2 } }, 2.0f, 36.0f, 36.0f },
        { "free at 0", { { "b", 0 }, { "e0", 0.0 } }, 120.0f, 0.0301f, 0.0301f },
        { "free at 1", { { "b", 0 }, { "e0", 1.0 } }, 120.0f, 1.0f, 1.0f },
        { "fine factor top", { { "b", 0 }, { "e0", 1.0 }, { "f0", 1.0 } }, 120.0f, 1.3333f, 1.3333f },
        { "ratio bottom", { { "b", 0 }, { "e0", 1.0 }, { "g0", 0.0 } }, 120.0f, 1.0f, 0.67f },
        { "ratio top capped at the longest", { { "e0", 1.0 }, { "o", 2 }, { "f0", 1.0 }, { "g0", 1.0 } }, 120.0f,
          4.0f, 4.5f },
    };
    for (const auto& c : cases)
        for (int type : delayTypes)
        {
            SCOPED_TRACE (std::string (c.name) + " type " + std::to_string (type));
            Rig rig;
            rig.data.bpm = c.bpm;
            auto e = rig.make (type, c.props);
            e->prepare ({ 48000.0, 256, 2 });
            juce::AudioBuffer<float> b (2, 256);
            b.clear();
            runOne (*e, b, 0, 256);
            const auto& core = delayCoreOf (*e);
            EXPECT_NEAR (core.getLeftSeconds(), c.left, 0.002f * c.left);
            EXPECT_NEAR (core.getRightSeconds(), c.right, 0.002f * c.right);
        }
}

// The record's own values (synced 1/32 at 120 BPM, feedback 0.3, mix 0.3): echoes every
// 62.5 ms, each about 0.3 of the one before.
TEST (DelayEngines, RecordDefaultsEchoEverySixtySecondNote)
{
    Rig rig;
    auto e = rig.make (10);
    e->prepare ({ 48000.0, 480, 2 });
    juce::AudioBuffer<float> b (2, 9600);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    runInBlocks (*e, b, 480);
    const float* y = b.getReadPointer (0);
    const int first = argMaxAbs (y, 100, 4500), second = argMaxAbs (y, 4500, 9000);
    EXPECT_NEAR (first, 3000, 1);
    EXPECT_NEAR (second, 6000, 2);
    EXPECT_NEAR (std::abs (y[second]) / std::abs (y[first]), 0.3f, 0.05f);
}

TEST (DelayEngines, PowerOffThenOnClearsTheEchoes)
{
    for (int type : { 10, 11, 12, 13, 14, 35 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        auto e = rig.make (type, { { "h0", 0.9 }, { "l0", 0.8 } });
        e->prepare ({ 44100.0, 441, 2 });
        auto b = noiseBuffer (2, 44100, 6);
        runInBlocks (*e, b, 441);

        e->setParam ("a", 0.0f);
        juce::AudioBuffer<float> dry = noiseBuffer (2, 8820, 7);
        auto off = dry;
        runInBlocks (*e, off, 441);
        // Off: the dry signal only, once the mixer's ramp is over.
        for (int i = 4410; i < 8820; i += 13)
            ASSERT_NEAR (off.getSample (0, i), dry.getSample (0, i), 1.0e-5f);

        e->setParam ("a", 1.0f);
        juce::AudioBuffer<float> silence (2, 22050);
        silence.clear();
        runInBlocks (*e, silence, 441);
        // The tape's wobble line keeps its last few milliseconds across a reset (the
        // wow/flutter core's own rule); everything behind it is gone.
        const int from = type == 14 ? 441 : 0;
        EXPECT_EQ (silence.getMagnitude (from, silence.getNumSamples() - from), 0.0f);
        EXPECT_LT (silence.getMagnitude (0, silence.getNumSamples()), 1.0e-3f);
    }
}

// A tempo change moves synced echoes by gliding the time: no re-sizing, no allocation,
// no jump in the output (a glide bends the pitch a little; a reset or a jump in the
// read position would step by far more). The slowest and fastest tempos are in the
// stress cases below.
TEST (DelayEngines, TempoChangesNeitherAllocateNorClick)
{
    const auto coverage = allocationCoverage();
    const double rate = 48000.0;
    for (int type : delayTypes)
    {
        SCOPED_TRACE (type);
        Rig rig;
        rig.data.bpm = 120.0f;
        auto e = rig.make (type, { { "e0", 0.5 }, { "h0", 0.6 }, { "l0", 0.5 } });
        e->prepare ({ rate, 256, 2 });
        juce::AudioBuffer<float> b (2, (int) rate * 4);
        fillSine (b, rate, 220.0, 0.5f);

        // Largest second difference: about 0.001 for these smooth sines, the size of
        // the step itself for a click.
        auto maxKink = [&] (int from, int to)
        {
            float m = 0.0f;
            for (int i = from + 2; i < to; ++i)
                m = juce::jmax (m, std::abs (b.getSample (0, i) - 2.0f * b.getSample (0, i - 1) + b.getSample (0, i - 2)));
            return m;
        };

        runInBlocks (*e, b, 256, 0, (int) rate);
        EXPECT_LT (maxKink ((int) rate / 2, (int) rate), 0.005f);
        long allocations = 0;
        const float tempos[] = { 60.0f, 140.0f, 100.0f, 120.0f };
        int at = (int) rate;
        for (float bpm : tempos)
        {
            rig.data.bpm = bpm;
            for (int k = 0; k < 24; ++k, at += 256)
            {
                ScopedAllocationCounter counter;
                runOne (*e, b, at, 256);
                allocations += counter.allocations();
            }
        }
        runInBlocks (*e, b, 256, at, b.getNumSamples());
        if (coverage.operatorNew)
            EXPECT_EQ (allocations, 0);
        EXPECT_LT (maxKink ((int) rate, b.getNumSamples()), 0.005f);
    }
}

// Each of the five delays sizes its line for the tempo: small at 120 BPM, grown (off the
// audio thread) when the tempo slows to 10 BPM, and held as it is at 300; offline (the
// host's non-real-time flag in the master data) the longer line comes in the very block
// that needs it. No allocation in a real-time block.
TEST (DelayEngines, LinesGrowWithTheTempoAndAtOnceOffline)
{
    const auto coverage = allocationCoverage();
    const double rate = 48000.0;
    for (bool offline : { false, true })
        for (int type : delayTypes)
        {
            SCOPED_TRACE (std::to_string (type) + (offline ? " offline" : " real time"));
            Rig rig;
            rig.data.bpm = 120.0f;
            rig.data.nonRealtime = offline;
            auto e = rig.make (type, { { "e0", 1.0 }, { "o", 2 } }); // a synced dotted whole: 3 s here
            e->prepare ({ rate, 256, 2 });
            auto b = noiseBuffer (2, 256, 3, 0.5f);
            runOne (*e, b, 0, 256);
            const auto& core = delayCoreOf (*e);
            const int small = core.getLineSamples();
            EXPECT_LT (small, (int) (5.7 * rate));
            EXPECT_LT (core.getDelayMemoryBytes(), (size_t) 3 << 20);

            long allocations = 0;
            for (float bpm : { 10.0f, 300.0f })
            {
                rig.data.bpm = bpm;
                for (int k = 0; k < 8; ++k)
                {
                    b = noiseBuffer (2, 256, 4 + k, 0.5f);
                    ScopedAllocationCounter counter;
                    runOne (*e, b, 0, 256);
                    allocations += counter.allocations();
                    if (k == 0 && bpm == 10.0f)
                    {
                        if (offline)
                            EXPECT_GE (core.getLineSamples(), (int) (36.0 * rate)); // 36 s at 10 BPM
                        else
                            ASSERT_TRUE (core.waitForLine (60000));
                    }
                }
                if (bpm == 10.0f)
                    EXPECT_GE (core.getLineSamples(), (int) (36.0 * rate));
            }
            if (coverage.operatorNew && ! offline)
                EXPECT_EQ (allocations, 0);
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (0, i)));
        }
}

// ---------------------------------------------------------------- own knobs

TEST (DelayEngines, OwnKnobMappings)
{
    EXPECT_NEAR (ModDlEngine::freeRateHz (0.0f), 0.05f, 1.0e-5f);
    EXPECT_NEAR (ModDlEngine::freeRateHz (1.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (TapeDlEngine::wowHz (0.0f), 0.3f, 1.0e-5f);
    EXPECT_NEAR (TapeDlEngine::wowHz (1.0f), 6.0f, 1.0e-3f);
    EXPECT_NEAR (TapeDlEngine::flutterHz (0.0f), 7.0f, 1.0e-5f);
    EXPECT_NEAR (TapeDlEngine::flutterHz (1.0f), 80.0f, 1.0e-3f);

    struct Semis
    {
        float tune, fine, total;
    };
    for (auto c : { Semis { 0.5f, 0.5f, 0.0f }, Semis { 0.755f, 0.5f, 12.0f }, Semis { 1.0f, 0.5f, 12.5f },
                    Semis { 0.9999999f, 0.0f, 12.5f }, Semis { 0.0f, 0.5f, -12.5f }, Semis { 0.25f, 0.75f, -11.75f }, Semis { 0.6f, 0.5f, 4.0f } })
        EXPECT_FLOAT_EQ (GrnDlEngine::semitonesFor (c.tune, c.fine), c.total) << c.tune << " " << c.fine;

    EXPECT_NEAR (ZvFilterDelay::centreHz (0.0f), 50.0f, 0.01f);
    EXPECT_NEAR (ZvFilterDelay::centreHz (1.0f), 12000.0f, 1.0f);
    EXPECT_NEAR (ZvFilterDelay::qForWidth (0.0f), 1.6f, 1.0e-5f);
    EXPECT_NEAR (ZvFilterDelay::qForWidth (1.0f), 0.05f, 1.0e-5f);
}

TEST (FltDlEngine, PublishesItsBandForThePanelOnRequest)
{
    Rig rig;
    auto e = rig.make (12, { { "p0", 0.5 }, { "q0", 0.5 } });
    e->prepare ({ 48000.0, 128, 2 });
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    runOne (*e, b, 0, 128);

    const int base = 12001 * 100;
    float band[6] {};
    int count = 0;
    ASSERT_TRUE (rig.data.filterDisplay.read (12001, band, count));
    ASSERT_EQ (count, 6);
    // Display band at 44.1 kHz: 948.7 Hz, Q 0.7268.
    const double K = 1.0 / std::tan (juce::MathConstants<double>::pi * 948.68 / 44100.0), t = 1.0 / 0.72676;
    const double u = 1.0 / (t * K + 1.0 + K * K);
    EXPECT_NEAR (band[0], u * K * t, 1.0e-4);
    EXPECT_EQ (band[1], 0.0f);
    EXPECT_NEAR (band[4], 2.0 * u * (1.0 - K * K), 1.0e-4);
    EXPECT_EQ (rig.data.fxValues.read (base + 60), 1.0f);
    EXPECT_EQ (rig.data.fxValues.read (base + 51), 0.5f);

    // The panel takes it and asks for the next one; unchanged settings are sent again.
    rig.data.fxValues.publish (base + 60, 0.0f);
    rig.data.filterDisplay.erase (12001);
    runOne (*e, b, 0, 128);
    EXPECT_EQ (rig.data.fxValues.read (base + 60), 1.0f);
    EXPECT_TRUE (rig.data.filterDisplay.read (12001, band, count));
    // Not asked and unchanged: nothing new.
    rig.data.filterDisplay.erase (12001);
    runOne (*e, b, 0, 128);
    EXPECT_FALSE (rig.data.filterDisplay.read (12001, band, count));
}

// Every modulatable knob of every type takes its modulation and publishes the sum under
// the unit's display base + its knob index.
TEST (DelayEngines, EveryKnobTakesModulation)
{
    for (int type : { 10, 11, 12, 13, 14, 35 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        rig.data.sourceValues.publish (10001, 0.5f);
        const int id = type * 1000 + 1;
        auto unit = rig.addUnit (id);
        auto e = createFxEngine (id, rig.master, rig.data);
        int knobs = 0;
        for (char letter = 'b'; letter <= 'u'; ++letter)
        {
            // Only modulatable knobs take the digit form.
            e->setParam (juce::Identifier (juce::String::charToString (letter) + "1"), 10001.0f);
            e->setParam (juce::Identifier (juce::String::charToString (letter) + "2"), 40.0f);
        }
        e->prepare ({ 48000.0, 64, 2 });
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        runOne (*e, b, 0, 64);
        const int expected = type == 35 ? 4 : (type == 10 ? 8 : (type == 12 ? 10 : (type == 14 ? 12 : 11)));
        for (int k = 0; k < 20; ++k)
            if (rig.data.fxValues.read (id * 100 + k) != 0.0f)
                ++knobs;
        EXPECT_EQ (knobs, expected);
    }
}

// ---------------------------------------------------------------- stress

struct DelayStressCase
{
    int type;
    double rate;
    int block;
};

class DelayStress : public ::testing::TestWithParam<DelayStressCase>
{
};

TEST_P (DelayStress, FullScaleNoiseStaysFiniteWithoutDenormalsOrAllocation)
{
    const auto c = GetParam();
    const auto coverage = allocationCoverage();
    Rig rig;
    // Everything at its extreme: full feedback, ping-pong, reversed input, ducking, the
    // loop filters wide open, the longest grain, the highest pitch.
    auto e = rig.make (c.type, { { "h0", 1.0 }, { "c", 1 }, { "d", 1 }, { "m", 1.0 }, { "i0", 1.0 }, { "j0", 1.0 },
                                 { "k0", 1.0 }, { "l0", 1.0 }, { "p0", 1.0 }, { "q0", 1.0 }, { "r0", 1.0 },
                                 { "s0", 1.0 }, { "u", 1 }, { "b0", 1.0 }, { "e0", 0.01 } });
    e->prepare ({ c.rate, 512, 2 });
    auto b = noiseBuffer (2, (int) (c.rate * 0.3), 11);
    long allocations = 0;
    juce::dsp::AudioBlock<float> whole (b);
    int k = 0;
    for (int start = 0; start < b.getNumSamples(); start += c.block, ++k)
    {
        rig.data.bpm = (k % 7 == 3) ? 10.0f : 140.0f;
        if (k == 40)
            e->setParam ("a", 0.0f);
        if (k == 50)
            e->setParam ("a", 1.0f);
        const int n = juce::jmin (c.block, b.getNumSamples() - start);
        auto sub = whole.getSubBlock ((size_t) start, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (sub);
        ScopedAllocationCounter counter;
        e->process (context);
        allocations += counter.allocations();
    }
    if (coverage.operatorNew)
        EXPECT_EQ (allocations, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (x)) << "ch " << ch << " i " << i;
            ASSERT_FALSE (x != 0.0f && std::abs (x) < FLT_MIN) << "denormal at ch " << ch << " i " << i;
            ASSERT_LT (std::abs (x), 16.0f) << "ch " << ch << " i " << i;
        }
}

static std::vector<DelayStressCase> delayStressCases()
{
    std::vector<DelayStressCase> cases;
    const double rates[] = { 22050.0, 44100.0, 96000.0, 192000.0 };
    const int blocks[] = { 37, 511, 700 };
    int r = 0;
    for (int type : { 10, 11, 12, 13, 14, 35 })
        for (double rate : rates)
            cases.push_back ({ type, rate, blocks[(r++) % 3] });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Types, DelayStress, ::testing::ValuesIn (delayStressCases()),
                          [] (const auto& info)
                          {
                              const auto& c = info.param;
                              return "type" + std::to_string (c.type) + "_" + std::to_string ((int) c.rate) + "_b"
                                   + std::to_string (c.block);
                          });
