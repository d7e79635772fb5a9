// Tape stop, repeat and reverse: the stop reaches silence at its time and releases to the
// dry signal, the loop starts exactly one slice after the trigger and plays at the set
// speed, the reverse plays its slice backwards, a tempo change never re-sizes a buffer,
// and the knob sums land under the keys the panels read.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "engines/delays/TimeEngines.h"
#include "tests/support/Signals.h"
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fxrig;

TEST (TapeStop, StopTimesAndLimits)
{
    ZvTapeStop core;
    EXPECT_NEAR (core.freeStopSeconds (0.5f), 0.735f, 0.005f);
    EXPECT_NEAR (core.freeStopSeconds (0.0f), 0.005f, 1e-4f);
    EXPECT_NEAR (core.freeStopSeconds (1.0f), 4.0f, 0.01f);
    EXPECT_FLOAT_EQ (ZvTapeStop::maxStopSecondsAt (120.0f), 5.0f);
    EXPECT_FLOAT_EQ (ZvTapeStop::maxStopSecondsAt (240.0f), 3.0f);
    EXPECT_FLOAT_EQ (ZvTapeStop::maxStopSecondsAt (400.0f), 2.0f);

    Rig rig;
    rig.data.bpm = 120.0f;
    auto engine = rig.make<TapeStpEngine> (44001, { { "b", 1.0 }, { "c0", 1.0 } }, 48000.0, 256);
    EXPECT_NEAR (engine->stopSeconds (0.999999f), 2.0f, 1e-4f); // a whole note at 120 BPM
}

TEST (TapeStop, ReachesSilenceAtTheStopTimeAndReleasesToDry)
{
    const double rate = 48000.0;
    const int block = 256;
    Rig rig;
    auto engine = rig.make<TapeStpEngine> (44001, { { "c0", 0.5 }, { "d0", 0.0 } }, rate, block);
    juce::AudioBuffer<float> b (2, (int) rate * 3);
    zvtest::fillSine (b, rate, 440.0, 0.5f);
    const auto in = b;

    const int triggerAt = block * 40;
    zvtest::runInBlocks (*engine, b, block, 0, triggerAt);
    rig.set (44001, "d0", 1.0);
    zvtest::runInBlocks (*engine, b, block, triggerAt, b.getNumSamples());

    const float stopSeconds = engine->getCore().getStopSeconds();
    EXPECT_NEAR (stopSeconds, 0.735f, 0.005f);
    const int stopEnd = triggerAt + (int) std::floor (stopSeconds * rate);
    const float* x = b.getReadPointer (0);
    EXPECT_GT (zvtest::peakAbs (x, triggerAt + 4800, triggerAt + 9600), 0.1f); // still sounding, slower
    EXPECT_LT (zvtest::peakAbs (x, stopEnd + 1, b.getNumSamples()), 1e-6f);    // silent from the stop time on
    // The last tenth of the curve fades: already quiet just before the end.
    EXPECT_LT (zvtest::peakAbs (x, stopEnd - 100, stopEnd), 0.05f);

    // Released half-way through a new stop: the dry signal at once (mixer ramp only).
    Rig second;
    auto e2 = second.make<TapeStpEngine> (44002, { { "c0", 0.8 }, { "d0", 1.0 } }, rate, block);
    juce::AudioBuffer<float> c (2, (int) rate * 2);
    zvtest::fillSine (c, rate, 440.0, 0.5f);
    const auto in2 = c;
    const int releaseAt = block * 100;
    zvtest::runInBlocks (*e2, c, block, 0, releaseAt);
    EXPECT_GT (zvtest::rms (c.getReadPointer (0), releaseAt - 4800, releaseAt), 0.0);
    second.set (44002, "d0", 0.0);
    zvtest::runInBlocks (*e2, c, block, releaseAt, c.getNumSamples());
    const int rampEnd = releaseAt + (int) (BlockDryWetMixer::rampSeconds * rate) + 1;
    for (int i = rampEnd; i < c.getNumSamples(); ++i)
        ASSERT_NEAR (c.getSample (0, i), in2.getSample (0, i), 1e-6f) << i;
    (void) in;
}

namespace
{
struct SliceRun
{
    juce::AudioBuffer<float> out;
    int triggerAt = 0;
    int length = 0;
};

// A narrow pulse (a triangle 16 samples wide, so a fast loop cannot step over it)
// centred on capture index 500 after a trigger at a block start, with speed s.
template <typename Engine>
SliceRun runImpulseSlice (int fxId, double speed, double rate = 44100.0)
{
    const int block = 256;
    Rig rig;
    auto engine = rig.make<Engine> (fxId, { { "c0", 0.4 }, { "d0", speed }, { "f0", 1.0 }, { "j0", 0.0 } }, rate, block);
    SliceRun r;
    r.out.setSize (2, (int) rate * 2);
    r.out.clear();
    r.triggerAt = block * 20;
    for (int k = -7; k <= 7; ++k)
        for (int ch = 0; ch < 2; ++ch)
            r.out.setSample (ch, r.triggerAt + 500 + k, 1.0f - (float) std::abs (k) / 8.0f);
    zvtest::runInBlocks (*engine, r.out, block, 0, r.triggerAt);
    rig.set (fxId, "j0", 1.0);
    zvtest::runInBlocks (*engine, r.out, block, r.triggerAt, r.out.getNumSamples());
    r.length = engine->getCore().getLengthSamples();
    return r;
}
} // namespace

TEST (Repeat, LoopStartsExactlyOneSliceAfterTheTriggerBlock)
{
    const auto r = runImpulseSlice<RepeatEngine> (46001, 0.5);
    EXPECT_NEAR (r.length, 5565, 3);
    const float* x = r.out.getReadPointer (0);
    // Nothing between the live pulse and the first pass's copy of it.
    EXPECT_LT (zvtest::peakAbs (x, r.triggerAt + 600, r.triggerAt + r.length + 400), 1e-4f);
    const int first = zvtest::argMaxAbs (x, r.triggerAt + r.length, r.triggerAt + r.length + 1000);
    EXPECT_NEAR (first, r.triggerAt + r.length + 500, 1);
    EXPECT_GT (std::abs (x[first]), 0.2f);
}

TEST (Repeat, Speeds)
{
    struct Case
    {
        double knob, factor;
    };
    for (const Case& c : { Case { 0.0, 0.25 }, Case { 0.5, 1.0 }, Case { 1.0, 4.0 } })
    {
        EXPECT_FLOAT_EQ (ZvRepeat::speedFactor ((float) c.knob), (float) c.factor);
        const auto r = runImpulseSlice<RepeatEngine> (46001, c.knob, 44100.0);
        const float* x = r.out.getReadPointer (0);
        const double pass = (double) r.length / c.factor; // one pass in output samples
        const int start = r.triggerAt + r.length;
        const int a = zvtest::argMaxAbs (x, start, start + (int) (pass * 0.5));
        const int b = zvtest::argMaxAbs (x, start + (int) (pass * 0.5) + 10, start + (int) (pass * 1.5));
        EXPECT_NEAR (b - a, pass, 2.0 + pass * 0.001) << c.knob;

        EXPECT_NEAR (a - start, 500.0 / c.factor, 2.0) << c.knob;
    }
}

TEST (Repeat, ReverseTurnsARisingRampIntoAFallingOne)
{
    // A 1 kHz tone whose level rises through the slice: the repeat's passes rise, the
    // reverse's fall; and the reverse's capture holds the first sample at index L.
    for (bool reversed : { false, true })
    {
        const double rate = 48000.0;
        const int block = 128;
        Rig rig;
        const int id = reversed ? 45001 : 46001;
        std::unique_ptr<ZvFxEngineBase> engine;
        if (reversed)
            engine = rig.make<ReverseEngine> (id, { { "c0", 0.4 }, { "f0", 1.0 } }, rate, block);
        else
            engine = rig.make<RepeatEngine> (id, { { "c0", 0.4 }, { "f0", 1.0 } }, rate, block);
        const int triggerAt = block * 10;
        juce::AudioBuffer<float> b (2, (int) rate);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const float ramp = juce::jlimit (0.0f, 1.0f, (float) (i - triggerAt) / 6000.0f);
                b.setSample (c, i, ramp * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
            }
        zvtest::runInBlocks (*engine, b, block, 0, triggerAt);
        rig.set (id, "j0", 1.0);
        zvtest::runInBlocks (*engine, b, block, triggerAt, b.getNumSamples());

        const int length = reversed ? dynamic_cast<ReverseEngine&> (*engine).getCore().getLengthSamples()
                                    : dynamic_cast<RepeatEngine&> (*engine).getCore().getLengthSamples();
        const int pass = triggerAt + 2 * length; // the second pass
        const float* x = b.getReadPointer (0);
        const double early = zvtest::rms (x, pass + length / 5, pass + 2 * length / 5);
        const double late = zvtest::rms (x, pass + 3 * length / 5, pass + 4 * length / 5);
        if (reversed)
        {
            EXPECT_GT (early, 1.5 * late);
            const auto& capture = dynamic_cast<ReverseEngine&> (*engine).getCore().getCapture();
            EXPECT_EQ (capture.getSample (0, 0), 0.0f);
            EXPECT_EQ (capture.getSample (0, length), 0.0f); // the first captured sample: ramp 0
        }
        else
            EXPECT_GT (late, 1.5 * early);
    }
}

TEST (TimeEffects, TempoChangesNeverResizeTheBuffers)
{
    Rig rig;
    rig.data.bpm = 60.0f;
    auto repeat = rig.make<RepeatEngine> (46001, {}, 48000.0, 256);
    auto stop = rig.make<TapeStpEngine> (44001, {}, 48000.0, 256);
    const float* before = repeat->getCore().getCapture().getReadPointer (0);
    const int capacity = repeat->getCore().getCapacity();
    EXPECT_GE (capacity, (int) (5.0 * 48000.0));
    struct Case
    {
        float bpm, limit;
    };
    for (const Case& c : { Case { 120.0f, 5.0f }, Case { 300.0f, 2.4f }, Case { 400.0f, 2.0f }, Case { 60.0f, 5.0f } })
    {
        rig.data.bpm = c.bpm;
        repeat->reset(); // the transport start resets every engine on the audio thread
        stop->reset();
        EXPECT_NEAR (repeat->getCore().getMaxSliceSeconds(), c.limit, 1e-4f) << c.bpm;
        EXPECT_NEAR (stop->getCore().getMaxStopSeconds(), juce::jlimit (2.0f, 5.0f, 720.0f / c.bpm), 1e-4f);
        EXPECT_EQ (repeat->getCore().getCapture().getReadPointer (0), before);
        EXPECT_EQ (repeat->getCore().getCapacity(), capacity);
    }
}

TEST (TimeEffects, KnobSumsUnderThePanelsKeys)
{
    // Each knob modulated by a source of its own value; trigger first, then the others.
    Rig rig;
    const float values[] = { 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f };
    for (int k = 0; k < 6; ++k)
        rig.data.sourceValues.publish (15000 + k, values[k]);
    // Repeat: j trigger, c duration, d speed, e volume, f mix, g pan -> keys 0..5.
    const char* letters = "jcdefg";
    juce::StringArray names;
    for (int k = 0; k < 6; ++k)
    {
        names.add (juce::String::charToString (letters[k]) + "1");
        names.add (juce::String::charToString (letters[k]) + "2");
    }
    rig.addUnit (46001);
    for (int k = 0; k < 6; ++k)
    {
        rig.set (46001, names[2 * k].toRawUTF8(), 15000 + k);
        rig.set (46001, names[2 * k + 1].toRawUTF8(), 100.0);
    }
    auto repeat = createFxEngine (46001, rig.master, rig.data);
    repeat->prepare ({ 48000.0, 128, 2 });
    juce::AudioBuffer<float> b (2, 128);
    b.clear();
    runInBlocks (*repeat, b, 128);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR (rig.data.fxValues.read (4600100 + k), values[k], 1e-6f) << k;

    // Tape stop: d trigger at 0, c time at 1.
    rig.addUnit (44001, { { "d1", 15000 }, { "d2", 100.0 }, { "c1", 15001 }, { "c2", 100.0 } });
    auto stop = createFxEngine (44001, rig.master, rig.data);
    stop->prepare ({ 48000.0, 128, 2 });
    runInBlocks (*stop, b, 128);
    EXPECT_NEAR (rig.data.fxValues.read (4400100), values[0], 1e-6f);
    EXPECT_NEAR (rig.data.fxValues.read (4400101), values[1], 1e-6f);
}
