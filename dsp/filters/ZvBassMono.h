// Bass mono: a fourth-order Linkwitz-Riley split at a gliding crossover; the low band of
// the two channels is summed to mono with its own gain and the high band added back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"

class ZvBassMono
{
public:
    ZvBassMono();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void reset() noexcept;
    void muteWet() noexcept { dryWet.setWet (0.0f); }

    // Once per block: crossover 0..1 (glides, one step per block) and low-band gain in dB.
    void setCrossover (float normalised) noexcept;
    void setBassGainDb (float db) noexcept;
    void setWet (float wet) noexcept { dryWet.setWet (wet); }

    static float crossoverHz (float normalised) noexcept; // 50 .. 500 Hz
    float getCrossoverHz() const noexcept { return split.getCutoffFrequency(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> crossover { 0.5f };
    // One Linkwitz-Riley section gives both halves of the split.
    juce::dsp::LinkwitzRileyFilter<float> split;
    juce::dsp::Gain<float> gain;
    juce::AudioBuffer<float> work; // 0, 1 low band; 2, 3 high band
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::linear };
    double sampleRate = 44100.0;
    int maxBlock = 0, numChannels = 2;
};
