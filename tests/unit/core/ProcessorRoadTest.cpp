// The processor's own audio road, in-process.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Sends signals through a whole processor and compares the output, or the state it leaves in
// masterData, with values worked out by hand. Rig sets up the buses and a transparent engine, set
// changes a parameter in plain units, and run feeds a signal block by block and returns the last
// block. Gains ramp after a start or a change, so tests of settled values run long enough for the
// ramps to end. The last two tests check helper functions without audio.
constexpr double rate = 48000.0;
constexpr int block = 480;

struct Rig
{
    AudioPluginAudioProcessor p;

    explicit Rig (juce::AudioChannelSet mainIn = juce::AudioChannelSet::stereo(),
                  juce::AudioChannelSet side = juce::AudioChannelSet::mono())
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (mainIn);
        layout.inputBuses.add (side);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        // The layout has to be in place before prepareToPlay, which works with the channel counts
        // it sets.
        EXPECT_TRUE (p.setBusesLayout (layout));
        // One band, lanes in series: the empty engine is then transparent.
        p.masterTree.setProperty ("Z_a", 0, nullptr);
        p.masterTree.setProperty ("Z_h", 1, nullptr);
        p.prepareToPlay (rate, block);
    }

    void set (const char* id, float plain)
    {
        // The host side of a parameter runs from 0 to 1, so the plain value is converted first.
        // The id must exist, as the pointer is used unchecked.
        auto* r = p.parameterState.getParameter (id);
        r->setValueNotifyingHost (r->convertTo0to1 (plain));
    }

    // Runs `seconds` of the signal produced by fill(channel, sampleIndex) and returns the
    // last block's output (channels of the host buffer).
    juce::AudioBuffer<float> run (double seconds, std::function<float (int, juce::int64)> fill,
                                  juce::MidiBuffer midi = {})
    {
        // The host uses one buffer for input and output. With stereo in, mono side-chain and
        // stereo out it has three channels, the side-chain being channel 2.
        const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, block);
        const auto total = (juce::int64) (seconds * rate);
        // Runs whole blocks, and the sample index starts at 0 in every call: 0.05 s is 2400
        // samples, or five blocks.
        for (juce::int64 done = 0; done < total; done += block)
        {
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, fill (ch, done + i));
            p.processBlock (buffer, midi);
            // The events belong to the first block only; left in, they would be played again in
            // each one.
            midi.clear();
        }
        return buffer;
    }
};

// The channel number shifts the phase, so swapped or copied channels show up as a difference.
float sineAt (int ch, juce::int64 i) { return 0.5f * std::sin (0.05f * (float) i + (float) ch); }

float maxDiff (const juce::AudioBuffer<float>& out, int ch, std::function<float (int)> expected)
{
    float m = 0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        m = std::max (m, std::abs (out.getSample (ch, i) - expected (i)));
    return m;
}
} // namespace

TEST (ProcessorRoad, GainsFadeInThenDefaultsAreTransparent)
{
    Rig r;
    auto first = r.run (block / rate, [] (int, juce::int64) { return 1.0f; });
    EXPECT_LT (first.getSample (0, 0), 0.01f);      // wet path fades in from gain 0
    // Input and output gains each ramp over 959 samples, the engine's fade over 1919.
    const float x = (float) block;
    // After 480 samples the three ramps multiply to 0.5005 * 0.5005 * 0.2501, about 0.063.
    EXPECT_NEAR (first.getSample (0, block - 1), (x / 959.0f) * (x / 959.0f) * (x / 1919.0f), 0.002f);
    auto later = r.run (0.05, sineAt);
    // Only this block is compared: it starts 2400 samples after the first sample of the test, past
    // the longest fade of 1919.
    const juce::int64 offset = 2400 - block; // start of the last of the five blocks
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDiff (later, ch, [&] (int i) { return sineAt (ch, offset + i); }), 1e-5f) << ch;
}

TEST (ProcessorRoad, InputGainLimitsAndMasterMix)
{
    struct Case
    {
        const char* what;
        float inDb, outDb, mix;
        bool power;
        float expectedGain;
    };
    // The gains act on the wet path only: at mix 0 the two -20 dB settings change nothing, and mix
    // 0.5 at -6 dB gives 0.5 + 0.5 * 0.501 = 0.751.
    const Case cases[] = {
        { "-60 dB still passes at 0.001", -60.0f, 0.0f, 1.0f, true, 0.001f },
        { "in and out gains multiply", -6.0f, 3.0f, 1.0f, true, 0.5011872f * 1.4125375f },
        { "mix 0 gives the dry path", -20.0f, -20.0f, 0.0f, true, 1.0f },
        { "mix 0.5 blends", -6.0f, 0.0f, 0.5f, true, 0.5f + 0.5f * 0.5011872f },
        { "power off: input unprocessed", -20.0f, 6.0f, 1.0f, false, 1.0f },
    };
    for (const auto& c : cases)
    {
        Rig r;
        r.set ("Z_i", c.inDb);
        r.set ("Z_j", c.outDb);
        r.set ("Z_p", c.mix);
        r.set ("Z_q", c.power ? 1.0f : 0.0f);
        auto out = r.run (0.2, [] (int, juce::int64) { return 0.5f; });
        EXPECT_NEAR (out.getSample (0, block - 1), 0.5f * c.expectedGain, 1e-4f) << c.what;
        EXPECT_NEAR (out.getSample (1, 0), 0.5f * c.expectedGain, 1e-4f) << c.what;
    }

    // Values beyond +6 dB act as +6 dB.
    Rig r;
    // Written straight to masterData, so the value does not pass through the parameter's 0 to 1
    // conversion. Unlimited, +20 dB would be a gain of 10 and not 1.995.
    r.p.masterData.setValue ("Z_i", 20.0f);
    auto out = r.run (0.2, [] (int, juce::int64) { return 0.25f; });
    EXPECT_NEAR (out.getSample (0, 10), 0.25f * 1.9952623f, 1e-4f);
}

TEST (ProcessorRoad, OutputIsClippedAndNaNBecomesSilence)
{
    Rig r;
    r.set ("Z_i", 6.0f);
    // 15 at +6 dB is about 29.9, well over the limit of 20, so every sample must sit exactly on
    // it.
    auto out = r.run (0.1, [] (int ch, juce::int64 i) { return ch == 0 ? 15.0f : (i % 2 ? -15.0f : 15.0f); });
    for (int i = 0; i < block; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), 20.0f);
        EXPECT_EQ (std::abs (out.getSample (1, i)), 20.0f);
    }
    // The same rig goes on, with NaN on the left and infinity on every second sample of the
    // others. Each output sample must be finite and within the limit.
    out = r.run (0.1, [] (int ch, juce::int64 i) {
        return ch == 0 ? std::numeric_limits<float>::quiet_NaN() : (i % 2 ? std::numeric_limits<float>::infinity() : 0.1f);
    });
    for (int i = 0; i < block; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float v = out.getSample (ch, i);
            EXPECT_TRUE (std::isfinite (v));
            EXPECT_LE (std::abs (v), 20.0f);
        }
}

TEST (ProcessorRoad, SideChainIntoScratchBlock)
{
    struct Case
    {
        const char* what;
        juce::AudioChannelSet side;
        float scale;
    };
    const Case cases[] = { { "mono side-chain as is", juce::AudioChannelSet::mono(), 1.0f },
                           { "stereo side-chain: first channel x 0.707", juce::AudioChannelSet::stereo(), 0.707f } };
    for (const auto& c : cases)
    {
        Rig r (juce::AudioChannelSet::stereo(), c.side);
        // The second side-chain channel holds a constant 0.9, so mixing it in would break the
        // match with the scaled first channel.
        r.run (block / rate, [] (int ch, juce::int64 i) { return ch == 2 ? 0.01f * (float) (i % 50) : (ch == 3 ? 0.9f : 0.0f); });
        const auto& sc = r.p.masterData.scratch[0];
        ASSERT_EQ (sc.getNumChannels(), 1u);
        for (int i = 0; i < block; ++i)
            ASSERT_NEAR (sc.getSample (0, i), c.scale * 0.01f * (float) (i % 50), 1e-6f) << c.what << " " << i;
    }
}

TEST (ProcessorRoad, MonoMainInputNeverPlaysTheSideChain)
{
    Rig r (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());
    ASSERT_EQ (r.p.getTotalNumInputChannels(), 2);
    // Channel 0 is the mono input, channel 1 the side-chain.
    auto out = r.run (0.1, [] (int ch, juce::int64 i) { return ch == 0 ? sineAt (0, i) : 0.9f; });
    // Channel 1 arrives holding the side-chain and leaves as the right output, so it must be
    // overwritten with the mono signal.
    for (int i = 0; i < block; ++i)
        ASSERT_EQ (out.getSample (1, i), out.getSample (0, i)) << i;
    // Rules out silence, which would also make both channels equal.
    EXPECT_GT (out.getMagnitude (0, 0, block), 0.4f);
    EXPECT_NEAR (r.p.masterData.scratch[0].getSample (0, 5), 0.9f, 1e-6f);
}

TEST (ProcessorRoad, MidiPrePass)
{
    Rig r;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 1, 127), 2);
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 0), 3); // velocity 0: ignored
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 4);
    r.run (block / rate, sineAt, midi);
    // Neither the note-on with velocity 0 nor the note-off changes the last note and its velocity.
    EXPECT_EQ (r.p.masterData.lastNote, 60);
    EXPECT_FLOAT_EQ (r.p.masterData.lastVelocity, 1.0f);
    // Controllers are divided by 128, so 64 gives 0.5 and 127 stays just below 1, while velocity
    // 127 gives a full 1.
    EXPECT_FLOAT_EQ (r.p.masterData.ccValues[7], 0.5f);
    EXPECT_FLOAT_EQ (r.p.masterData.ccValues[1], 127.0f / 128.0f);
    EXPECT_TRUE (r.p.masterData.ccReceived[7]);
    EXPECT_TRUE (r.p.masterData.ccReceived[1]);
    EXPECT_FALSE (r.p.masterData.ccReceived[74]); // never sent
    EXPECT_FLOAT_EQ (r.p.masterData.modWheel, 0.5f); // controller 1 also drives the mod wheel
}

TEST (ProcessorRoad, LevelTrackersFollowTheRoad)
{
    Rig r;
    r.set ("Z_j", -6.0f);
    r.run (0.2, [] (int, juce::int64 i) { return i % 2 ? 0.5f : -0.5f; });
    // The input level is taken ahead of the output gain, which lowers only the output reading:
    // -6.02 - 6 = -12.02.
    EXPECT_NEAR (r.p.inputLevels.getLevel (0), -6.0206f, 0.01f);
    EXPECT_NEAR (r.p.outputLevels.getLevel (1), -12.0412f, 0.05f);
}

TEST (ProcessorRoad, BlocksLongerThanPreparedAreSplit)
{
    Rig r;
    r.run (0.1, sineAt); // past the fades
    // 1457 samples against the 480 prepared: three full blocks and a rest of 17.
    juce::AudioBuffer<float> big (3, block * 3 + 17);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < big.getNumSamples(); ++i)
            big.setSample (ch, i, sineAt (ch, i));
    juce::MidiBuffer midi;
    r.p.processBlock (big, midi);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (maxDiff (big, ch, [&] (int i) { return sineAt (ch, i); }), 1e-5f);
}

TEST (ProcessorRoad, StepSequencerHelpers)
{
    AudioPluginAudioProcessor p;
    bool flags[15];
    int shapes[16];
    p.getStepSeqStepFlags (17001, flags);
    p.getStepSeqStepShapes (17001, shapes);
    for (int k = 0; k < 15; ++k)
        EXPECT_FALSE (flags[k]);
    EXPECT_EQ (p.getStepSeqStepShape (17001, 3), 0);
    p.resetStepSeqSteps (17001, 1); // no unit: nothing written
    EXPECT_EQ (p.masterTree.getNumChildren(), 0);

    juce::ValueTree unit ("M17001");
    p.masterTree.appendChild (unit, nullptr);
    p.resetStepSeqSteps (17001, 1);
    // Sixteen levels h10 to h25, sixteen shapes i10 to i25 and fifteen flags j10 to j24.
    EXPECT_EQ (unit.getNumProperties(), 16 + 16 + 15);
    for (int i = 10; i <= 25; ++i)
    {
        const float h = unit["h" + juce::String (i)];
        EXPECT_TRUE (h >= 0.0f && h < 1.0f);
        const int shape = unit["i" + juce::String (i)];
        EXPECT_TRUE (shape >= 0 && shape <= 6);
    }
    EXPECT_FALSE (unit.hasProperty ("j25"));
    p.getStepSeqStepShapes (17001, shapes);
    // Step k is stored under number 10 + k, so step 2 reads i12.
    EXPECT_EQ (shapes[2], (int) unit["i12"]);
    EXPECT_EQ (p.getStepSeqStepShape (17001, 2), (int) unit["i12"]);

    p.resetStepSeqSteps (17001, 0);
    p.getStepSeqStepFlags (17001, flags);
    for (int k = 0; k < 15; ++k)
        EXPECT_FALSE (flags[k]);
    EXPECT_EQ ((float) unit["h10"], 0.0f);
    EXPECT_TRUE (p.undoManager.canUndo());
}

TEST (ProcessorRoad, ScopeInstanceIndex)
{
    // The slot follows the unit number and is held to 0 to 15: 51003 gives 3, 51040 stops at 15
    // and a negative id gives 0.
    const std::pair<int, int> cases[] = { { 51003, 3 }, { 51040, 15 }, { 51000, 0 }, { -51007, 0 }, { 51115, 15 } };
    for (auto [id, slot] : cases)
        EXPECT_EQ (fxInstanceIndexFromId (id), slot) << id;
}
