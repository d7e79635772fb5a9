// The grain pitch shifter and its unit: measured pitch, the tune mapping, the glide,
// the taps inside the written history, and the mix.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "engines/pitch/GrnShftrEngine.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zvtest;

namespace
{
struct PitchRig
{
    MasterData data;
    juce::ValueTree master { "mastertree" };

    std::unique_ptr<ZvFxEngineBase> make (std::initializer_list<std::pair<const char*, juce::var>> props)
    {
        juce::ValueTree unit ("F35001");
        for (auto& [name, value] : props)
            unit.setProperty (name, value, nullptr);
        master.appendChild (unit, nullptr);
        return createFxEngine (35001, master, data);
    }
};

struct PitchCase
{
    double rate;
    double tune;
    double inputHz, expectedHz;
    float semitones;
};
} // namespace

class PitchShifterPitch : public ::testing::TestWithParam<PitchCase>
{
};

// Through the unit at its default grain: 440 Hz comes out at 880 Hz (+12) or 220 Hz (-12).
TEST_P (PitchShifterPitch, ShiftsBySemitonesWithinOnePercent)
{
    const auto c = GetParam();
    PitchRig rig;
    auto e = rig.make ({ { "b0", c.tune } });
    e->prepare ({ c.rate, 512, 2 });
    const int n = (int) (c.rate * 1.2);
    juce::AudioBuffer<float> b (2, n);
    fillSine (b, c.rate, c.inputHz, 0.5f);
    runInBlocks (*e, b, 512);

    EXPECT_FLOAT_EQ (rig.data.fxValues.read (35001 * 100 + GrnShftrEngine::totalKey), c.semitones);
    const double f = strongestFrequency (b.getReadPointer (0), (int) (c.rate * 0.2), n, c.rate, c.expectedHz * 0.7,
                                         c.expectedHz * 1.3, c.expectedHz / 100.0);
    EXPECT_NEAR (f, c.expectedHz, 0.01 * c.expectedHz);
}

INSTANTIATE_TEST_SUITE_P (Cases, PitchShifterPitch,
                          ::testing::Values (PitchCase { 48000.0, 0.755, 440.0, 880.0, 12.0f },
                                             PitchCase { 48000.0, 0.245, 440.0, 220.0, -12.0f },
                                             PitchCase { 44100.0, 0.755, 440.0, 880.0, 12.0f },
                                             PitchCase { 96000.0, 0.245, 440.0, 220.0, -12.0f },
                                             PitchCase { 48000.0, 0.5, 440.0, 440.0, 0.0f }));

TEST (GrnShftrEngine, TuneMapsToWholeSemitonesFromMinus24ToPlus24)
{
    struct Case
    {
        float tune, semis;
    };
    for (auto c : { Case { 0.0f, -24.0f }, Case { 1.0f, 24.0f }, Case { 0.5f, 0.0f }, Case { 0.48f, 0.0f },
                    Case { 0.52f, 0.0f }, Case { 0.47f, -1.0f }, Case { 0.53f, 1.0f }, Case { 0.01f, -24.0f },
                    Case { 0.99f, 24.0f }, Case { -3.0f, -24.0f }, Case { 7.0f, 24.0f }, Case { std::nanf (""), 0.0f } })
        EXPECT_EQ (GrnShftrEngine::coarseSemitones (c.tune), c.semis) << c.tune;

    // Fine adds -0.5 .. +0.5 and the sum is published.
    PitchRig rig;
    auto e = rig.make ({ { "b0", 1.0 }, { "c0", 0.75 } });
    e->prepare ({ 48000.0, 64, 2 });
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    runInBlocks (*e, b, 64);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (35001 * 100 + GrnShftrEngine::totalKey), 24.25f);
}

// A new pitch glides over 1000 samples: 250 steps, one on every fourth sample.
TEST (GrainShifter, PitchGlidesOverOneThousandSamples)
{
    ZvGrainShifter5 shifter;
    shifter.setGrainSize (1.0f);
    shifter.prepare ({ 48000.0, 4096, 1 });
    shifter.setSemitones (12.0f);

    std::vector<double> increments;
    double last = shifter.getPhase();
    for (int i = 0; i < 1400; ++i)
    {
        shifter.processSample (0.0f, 0);
        double d = shifter.getPhase() - last;
        if (d < -0.5)
            d += 1.0;
        increments.push_back (d);
        last = shifter.getPhase();
    }
    const double full = 1.0 / (0.15 * 48000.0); // ratio - 1 = 1 over the longest window
    EXPECT_NEAR (increments[1300], full, full * 0.001);
    EXPECT_NEAR (increments[500], full * 0.5, full * 0.01);
    EXPECT_LT (increments[990], full);
    EXPECT_NEAR (increments[1000], full, full * 0.001);
    EXPECT_NEAR (increments[100], full * 0.1, full * 0.01);
}

// At every pitch and grain size the taps read inside what was written since the last
// reset: after a reset, silence in gives silence out, and a click in never comes out
// louder than the two windows allow.
TEST (GrainShifter, TapsStayInsideTheWrittenHistory)
{
    for (double rate : { 22050.0, 48000.0, 192000.0 })
        for (float semis : { -24.0f, -7.0f, 0.0f, 12.0f, 24.0f })
            for (float grain : { 0.0f, 1.0f })
            {
                SCOPED_TRACE (std::to_string (rate) + " " + std::to_string (semis) + " " + std::to_string (grain));
                ZvGrainShifter5 shifter;
                shifter.setSemitones (semis);
                shifter.setGrainSize (grain);
                shifter.prepare ({ rate, 512, 2 });
                auto loud = noiseBuffer (2, (int) (rate * 0.3), 3);
                runInBlocks (shifter, loud, 512);
                EXPECT_LT (loud.getMagnitude (0, loud.getNumSamples()), 1.5f);

                shifter.reset();
                juce::AudioBuffer<float> silence (2, (int) (rate * 0.4));
                silence.clear();
                runInBlocks (shifter, silence, 512);
                EXPECT_EQ (silence.getMagnitude (0, silence.getNumSamples()), 0.0f);
            }
}

TEST (GrnShftrEngine, MixZeroIsTheDrySignal)
{
    PitchRig rig;
    auto e = rig.make ({ { "b0", 0.9 }, { "e0", 0.0 } });
    e->prepare ({ 48000.0, 256, 2 });
    auto b = noiseBuffer (2, 4800, 9);
    const auto dry = b;
    runInBlocks (*e, b, 256);
    // After the mixer's 50 ms ramp from the core's own starting mix.
    for (int i = 2400; i < 4800; i += 11)
        ASSERT_NEAR (b.getSample (1, i), dry.getSample (1, i), 1.0e-6f);
}
