// The transport pre-pass: reset at every play start, sequence restarts on loop jumps,
// MIDI of the play-start block, and the tempo that reaches the model.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

using Position = juce::Optional<juce::AudioPlayHead::PositionInfo>;

float noiseAt (juce::int64 i) { return (float) ((i * 7919 % 1000) - 500) / 1000.0f; }
float zero (juce::int64) { return 0.0f; }
} // namespace

// A delay's tail (in the engine and in the other lanes' alignment delays) is cleared at each
// play start; without a start it plays out.
TEST (EngineTransport, PlayStartClearsTails)
{
    EngineRig r (rate, block);
    r.set ("Z_a", 0);
    r.set ("Z_h", 0); // parallel: Hi and Mid get 900 samples of alignment delay
    r.setChain (2, "93900");
    bool isPlaying = false;
    r.transport = [&] (juce::int64) -> Position { return isPlaying ? playing (4.0) : stopped(); };

    struct Step
    {
        const char* what;
        bool startPlaying;
        bool expectTail;
    };
    const Step steps[] = {
        { "still stopped: the tail plays out", false, true },
        { "first start", true, false },
        { "second start", true, false },
    };
    for (const auto& s : steps)
    {
        isPlaying = false;
        r.run (r.samples (0.3), noiseAt);
        ASSERT_EQ (r.latency, 900);
        isPlaying = s.startPlaying;
        const auto out = r.run (2000, zero);
        const auto tail = rms (out, 0, out.size());
        if (s.expectTail)
            EXPECT_GT (tail, 0.05) << s.what;
        else
            EXPECT_EQ (tail, 0.0) << s.what;
    }
}

// Sequences restart only when the position jumps back inside a host loop.
TEST (EngineTransport, RestartOnlyOnJumpBackInsideLoop)
{
    struct Block
    {
        double ppq;
        bool looping, loopPoints;
    };
    struct Case
    {
        const char* what;
        std::vector<Block> blocks;
        int restarts;
    };
    const Case cases[] = {
        { "forward inside the loop", { { 4.0, true, true }, { 5.0, true, true }, { 6.0, true, true }, { 7.9, true, true } }, 0 },
        { "one jump back inside the loop", { { 6.0, true, true }, { 7.9, true, true }, { 4.0, true, true }, { 4.5, true, true } }, 1 },
        { "two loop passes", { { 6.0, true, true }, { 7.9, true, true }, { 4.0, true, true }, { 7.9, true, true }, { 4.0, true, true } }, 2 },
        { "jump back without a host loop", { { 6.0, false, true }, { 7.9, false, true }, { 4.0, false, true } }, 0 },
        { "looping, but outside the loop points", { { 10.0, true, true }, { 12.0, true, true }, { 9.0, true, true } }, 0 },
        { "looping without loop points", { { 6.0, true, false }, { 7.9, true, false }, { 4.0, true, false } }, 0 },
    };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        size_t index = 0;
        r.transport = [&] (juce::int64) -> Position
        {
            const auto& b = c.blocks[index];
            auto info = playing (b.ppq);
            info.setIsLooping (b.looping);
            if (b.loopPoints)
                info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 4.0, 8.0 });
            return info;
        };
        for (index = 0; index < c.blocks.size(); ++index)
            r.run (block, zero);
        EXPECT_EQ (r.engine->getModEngine().getRestartCount(), c.restarts) << c.what;
    }

    // Stopped blocks never restart, whatever their positions.
    EngineRig r (rate, block);
    double ppq = 7.9;
    r.transport = [&] (juce::int64) -> Position
    {
        auto info = stopped();
        info.setPpqPosition (ppq);
        info.setIsLooping (true);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 4.0, 8.0 });
        return info;
    };
    for (double p : { 7.9, 4.0, 7.9, 4.0 })
    {
        ppq = p;
        r.run (block, zero);
    }
    EXPECT_EQ (r.engine->getModEngine().getRestartCount(), 0);
}

// Only sane tempos are published, limited to 10..999 BPM.
TEST (EngineTempo, HostTemposNeverPublishAbsurdValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        std::vector<double> tempos; // one block each, playing
        float expected;
    };
    const Case cases[] = {
        { "a normal tempo", { 120.0, 93.5 }, 93.5f },
        { "zero keeps the last tempo", { 140.0, 0.0 }, 140.0f },
        { "negative keeps the last tempo", { 140.0, -60.0 }, 140.0f },
        { "NaN keeps the last tempo", { 140.0, nan }, 140.0f },
        { "infinity keeps the last tempo", { 140.0, inf }, 140.0f },
        { "5000 is limited to 999", { 140.0, 5000.0 }, 999.0f },
        { "5 is limited to 10", { 140.0, 5.0 }, 10.0f },
        { "an absurd first tempo keeps the default", { nan, 0.0, -1.0 }, 120.0f },
        // The host's first tempo reaches the model even at the lowest limit (the model starts
        // at 120, so "unchanged since the last one" must not be judged against 10).
        { "first tempo 10 BPM", { 10.0 }, 10.0f },
        { "first tempo 5 BPM, limited to 10", { 5.0 }, 10.0f },
    };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        size_t index = 0;
        r.transport = [&] (juce::int64) -> Position { return playing (0.0, c.tempos[index]); };
        for (index = 0; index < c.tempos.size(); ++index)
        {
            r.run (block, zero);
            const float bpm = r.data.bpm, inverse = r.data.inverseBpm;
            EXPECT_TRUE (std::isfinite (bpm) && bpm >= 10.0f && bpm <= 999.0f) << c.what << ": " << bpm;
            EXPECT_NEAR (inverse * bpm, 1.0f, 1e-6f) << c.what;
        }
        EXPECT_FLOAT_EQ (r.data.bpm, c.expected) << c.what;
    }
}

// Through the processor, whose pre-pass syncs the transport before it reads MIDI: a note or
// controller in the play-start block survives the reset that start causes, while one from
// before the start is cleared by it.
TEST (EngineTransport, PlayStartBlockKeepsItsMidi)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };
    struct Case
    {
        const char* what;
        bool noteInStoppedBlock, noteInStartBlock;
        int expectedNote;
        float expectedCc;
    };
    const Case cases[] = {
        { "note and controller in the start block survive", false, true, 64, 100.0f / 128.0f },
        { "note from before the start is cleared", true, false, 0, 0.0f },
        { "the start block's note replaces an older one", true, true, 64, 100.0f / 128.0f },
    };
    for (const auto& c : cases)
    {
        AudioPluginAudioProcessor p;
        Head head;
        p.setPlayHead (&head);
        p.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (3, block);
        buffer.clear();
        juce::MidiBuffer midi;

        head.info = stopped();
        p.processBlock (buffer, midi);
        if (c.noteInStoppedBlock)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 3);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 20), 4);
        }
        p.processBlock (buffer, midi);
        midi.clear();
        if (c.noteInStoppedBlock)
            ASSERT_EQ (p.masterData.lastNote, 50) << c.what;

        head.info = playing (0.0);
        if (c.noteInStartBlock)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 1);
        }
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.masterData.lastNote, c.expectedNote) << c.what;
        EXPECT_FLOAT_EQ (p.masterData.ccValues[74], c.expectedCc) << c.what;
        EXPECT_TRUE (p.masterData.isPlaying) << c.what;
        p.setPlayHead (nullptr);
    }
}
