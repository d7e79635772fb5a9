// Tremolo/pan core: the signal times an LFO of four waves, shaped from a raised wave
// towards a square, with a left/right phase offset (half a cycle pans), blended with
// the dry signal by the depth. Rate and offset move one ramp step per block.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvTrePan : public juce::dsp::ProcessorBase
{
public:
    static constexpr int numWaves = 4;

    ZvTrePan();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setWave (int index) noexcept { wave = juce::jlimit (0, numWaves - 1, index); }
    void setRate (float hz) noexcept;                 // ramp target
    void setDepth (float w) noexcept;                 // knob value; the depth curve makes the proportion
    void setShape (float s) noexcept;                 // applies at once
    void setStartPhase (float cycles) noexcept;       // phase offset, 0 .. 0.9999
    void setOffset (float cycles) noexcept;           // left/right offset ramp target
    void setGain (float linear) noexcept;             // wet gain, 20 ms ramp
    void muteWet() noexcept { mixer.setWetMixProportion (0.0f); }

    // The LFO before shaping, -1..1, of a wave at a phase.
    float waveAt (int index, float phase) const noexcept { return waves[(size_t) juce::jlimit (0, numWaves - 1, index)] (phase); }
    int getWave() const noexcept { return wave; }
    float getRate() const noexcept { return rateRamp.getCurrentValue(); }

    StereoLfoPhasor phasor;
    bool synced = false; // whether the previous block ran in tempo mode; the owner's flag

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    std::array<CurveTable<float>, numWaves> waves;
    CurveTable<float> depthCurve;
    BlockDryWetMixer mixer { 0 };
    juce::dsp::Gain<float> wetGain;
    juce::AudioBuffer<float> dryStore, modBuffer;
    Ramp rateRamp, offsetRamp;
    float shaping = 0.0f;
    int wave = 0;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
