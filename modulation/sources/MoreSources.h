// Engines of the 2-D LFO (type 11), envelope follower (type 14) and the four MIDI
// sources (types 21 note, 22 velocity, 23 controller, 24 mod wheel).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/ZvModEngineBase.h"
#include "modulation/sources/EnvFollowerCore.h"
#include "modulation/sources/MoreSourceParams.h"
#include "modulation/sources/TwodLfoCore.h"

// X under the unit id, Y under unit id + 1000, both always bipolar. Knob sums under
// + 0 rate, + 1 shape, + 2 size; display + 50 X and + 51 Y before halving.
class ZvTwodLfoEngine : public ZvModEngineBase
{
public:
    ZvTwodLfoEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void publishDisplayValues() override;
    void syncToHost (float ppq, bool force) override;
    void setParam (const juce::String& propertyId, float value) override;

    const TwodLfoParams& getParams() const noexcept { return params; }

private:
    const int yId;
    TwodLfoParams params;
    TwodLfoCore core;
};

// Reads the main block it is given, or the side-chain block lent by setScratchBlock.
// Knob sums under + 0 in gain, + 1 freq, + 2 rise, + 3 fall, + 4 thresh; display + 50
// the current envelope.
class ZvEnvfEngine : public ZvModEngineBase
{
public:
    ZvEnvfEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void setScratchBlock (const juce::dsp::AudioBlock<float>& block) override { sidechain = block; }
    void publishDisplayValues() override;
    void setParam (const juce::String& propertyId, float value) override;

    const EnvfParams& getParams() const noexcept { return params; }
    const EnvFollowerCore& getCore() const noexcept { return core; }

private:
    EnvfParams params;
    EnvFollowerCore core;
    juce::dsp::AudioBlock<float> sidechain;
};

// The MIDI sources compute one value per block from MasterData and publish it under the
// unit id and under display + 50; they render no output block.
class ZvMidiNoteEngine : public ZvModEngineBase
{
public:
    static constexpr int maxRangeOctaves = 10;

    ZvMidiNoteEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override { resetCommon(); }
    void setParam (const juce::String& propertyId, float value) override;

    // The last note's distance from the root over (range + 1) octaves.
    static float noteValue (int note, int root, int rangeOctaves, bool bipolar) noexcept;

    Relaxed<bool> on { true }, bipolar { false };
    Relaxed<int> rootNote { 60 }, rangeOctaves { 2 };
};

class ZvMidiVelEngine : public ZvModEngineBase
{
public:
    ZvMidiVelEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override { resetCommon(); }
    void setParam (const juce::String& propertyId, float value) override;

    Relaxed<bool> on { true };
};

class ZvMidiCcEngine : public ZvModEngineBase
{
public:
    ZvMidiCcEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override { resetCommon(); }
    void setParam (const juce::String& propertyId, float value) override;

    Relaxed<bool> on { true }, bipolar { false };
    Relaxed<int> controller { 0 }; // 0..127
};

// Always bipolar: MasterData's modWheel clamped into -0.5..0.5.
class ZvMidiMwEngine : public ZvModEngineBase
{
public:
    ZvMidiMwEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override { resetCommon(); }
    void setParam (const juce::String& propertyId, float value) override;

    Relaxed<bool> on { true };
};
