// Engines of the 2-D LFO (type 11), envelope follower (type 14) and the four MIDI
// sources (types 21 note, 22 velocity, 23 controller, 24 mod wheel).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/sources/EnvFollowerCore.h"
#include "modulation/sources/MoreSourceParams.h"
#include "modulation/sources/SourceEngine.h"
#include "modulation/sources/TwodLfoCore.h"

// X under the unit id, Y under unit id + 1000, both always bipolar. Knob sums under
// + 0 rate, + 1 shape, + 2 size; display + 50 X and + 51 Y before halving.
class ZvTwodLfoEngine final : public SourceEngine<ZvTwodLfoEngine, TwodLfoParams, &setTwodLfoParam, TwodLfoCore, 2>
{
public:
    using SourceEngine::SourceEngine;

    static constexpr SourceKnob<TwodLfoParams, TwodLfoModSums> knobs[] {
        { &TwodLfoParams::rate, &TwodLfoModSums::rate },
        { &TwodLfoParams::shape, &TwodLfoModSums::shape },
        { &TwodLfoParams::size, &TwodLfoModSums::size },
    };

    void publishPolarities() noexcept;
    void render (const Context&, int n) noexcept;
    void publishDisplayValues() override;
};

// Reads the main block it is given, or the side-chain block lent by setScratchBlock.
// Knob sums under + 0 in gain, + 1 freq, + 2 rise, + 3 fall, + 4 thresh; display + 50
// the current envelope.
class ZvEnvfEngine final : public SourceEngine<ZvEnvfEngine, EnvfParams, &setEnvfParam, EnvFollowerCore>
{
public:
    ZvEnvfEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    using Sums = EnvFollowerCore::Sums;
    static constexpr SourceKnob<EnvfParams, Sums> knobs[] {
        { &EnvfParams::inGain, &Sums::inGain }, { &EnvfParams::freq, &Sums::freq },
        { &EnvfParams::rise, &Sums::rise },     { &EnvfParams::fall, &Sums::fall },
        { &EnvfParams::thresh, &Sums::thresh },
    };

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void setScratchBlock (const juce::dsp::AudioBlock<float>& block) override { sidechain = block; }
    void render (const Context& context, int n) noexcept;
    void publishDisplayValues() override;

private:
    juce::dsp::AudioBlock<float> sidechain;
};

// The MIDI sources compute one value per block from MasterData and publish it under the
// unit id and under display + 50; they render no output block.
class ZvMidiNoteEngine final : public SourceEngine<ZvMidiNoteEngine, MidiNoteParams, &setMidiNoteParam, NoSourceCore, 0>
{
public:
    static constexpr int maxRangeOctaves = MidiNoteParams::maxRangeOctaves;

    using SourceEngine::SourceEngine;

    // The last note's distance from the root over (range + 1) octaves.
    static float noteValue (int note, int root, int rangeOctaves, bool bipolar) noexcept;

    void render (const Context&, int) noexcept { publishNote (true); }
    void renderOff (int) noexcept { publishNote (false); }

private:
    void publishNote (bool on) noexcept;
};

class ZvMidiVelEngine final : public SourceEngine<ZvMidiVelEngine, MidiSwitchParams, &setMidiSwitchParam, NoSourceCore, 0>
{
public:
    using SourceEngine::SourceEngine;

    void render (const Context&, int) noexcept;
};

class ZvMidiCcEngine final : public SourceEngine<ZvMidiCcEngine, MidiCcParams, &setMidiCcParam, NoSourceCore, 0>
{
public:
    using SourceEngine::SourceEngine;

    void render (const Context&, int) noexcept { publishController (true); }
    void renderOff (int) noexcept { publishController (false); }

private:
    void publishController (bool on) noexcept;
};

// Always bipolar: MasterData's modWheel clamped into -0.5..0.5.
class ZvMidiMwEngine final : public SourceEngine<ZvMidiMwEngine, MidiSwitchParams, &setMidiSwitchParam, NoSourceCore, 0>
{
public:
    using SourceEngine::SourceEngine;

    void publishPolarities() noexcept { publishPolarity (true); }
    void render (const Context&, int) noexcept;
};
