// Gate: attenuates by a set depth while the short-term RMS level of its own input (the
// signed maximum of left and right) is below a threshold; closing and opening follow
// attack and release ballistics. No hysteresis and no hold.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

class ZvGate : public juce::dsp::ProcessorBase
{
public:
    ZvGate();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Normalised threshold and depth glide one step per call (per block) over
    // floor (0.0008 fs) calls; attack and release take effect at once.
    void setParameters (float threshold, float depth, float attack, float release) noexcept;
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    static float thresholdDb (float v) noexcept { return 66.0f * v - 60.0f; }
    static double attackMs (float v) noexcept;
    static double releaseMs (float v) noexcept;

    float getThreshold() const noexcept { return threshold; }
    float getDepthDb() const noexcept { return depthDb; }
    float getBlockLevel() const noexcept { return blockLevel; }
    float getBlockGain() const noexcept { return blockGain; }

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Ramp thresholdRamp { 0.0f }, depthRamp { 1.0f };
    CurveTable<float> depthCurve;
    juce::dsp::BallisticsFilter<float> ballistics;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    juce::AudioBuffer<float> work;

    float sampleRate = 44100.0f;
    float threshold = 1.0f, depthDb = -14.8f;
    float rmsCoef = 0.0f, rmsState = 0.0f;
    float blockLevel = 0.0f, blockGain = 1.0f;
    int numChannels = 2, maxBlock = 0;
};
