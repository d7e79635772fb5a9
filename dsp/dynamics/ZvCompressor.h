// Feed-forward peak compressor with one gain for both channels, followed by an output
// gain and a dry/wet mix. Detects from its own input: the signed maximum of left and
// right, rectified, with instant attack and a fast release, then a gain computer whose
// attack and release smooth the gain itself.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

class ZvCompressor : public juce::dsp::ProcessorBase
{
public:
    // ln 0.367: a step decays to 36.7 % after a time constant.
    static constexpr float timeNumerator = -1.0023935f;

    ZvCompressor();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Normalised 0..1 settings, once per block; each ramp moves one step per call.
    void setParameters (float threshold, float ratio, float attack, float release) noexcept;
    void setOutputGain (float linear) noexcept { outputGain.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    static float thresholdLinear (float v) noexcept;
    float getThreshold() const noexcept { return threshold; }
    float getRatio() const noexcept { return ratio; }
    float getBlockLevel() const noexcept { return blockLevel; }
    float getBlockGain() const noexcept { return blockGain; }
    float getAttackCoefficient() const noexcept { return attackCoef; }
    float getReleaseCoefficient() const noexcept { return releaseCoef; }
    float getWet() const noexcept { return dryWet.getWet(); }

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
    void updateRatio (float x) noexcept;
    void updateAttack (float x) noexcept;
    void updateRelease (float x) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Ramp thresholdRamp { 0.8728f }, attackRamp { 0.15f }, releaseRamp { 0.43f }, ratioRamp { 0.552f };
    juce::SmoothedValue<float> outputGain { 1.0f };
    CurveTable<float> curve;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    juce::AudioBuffer<float> work;

    float sampleRate = 44100.0f;
    float threshold = 1.0f, ratio = 3.0f, inverseRatio = 1.0f / 3.0f, slope = 1.0f / 3.0f - 1.0f, kneeGain = 1.0f;
    float attackCoef = 0.0f, releaseCoef = 0.0f, fastReleaseCoef = 0.0f;
    float envelope = 0.0f, gainState = 1.0f;
    float blockLevel = 0.0f, blockGain = 1.0f;
    bool thresholdChanged = true;
    int numChannels = 2, maxBlock = 0;
};
