// Transient shaper: four envelope followers on the L+R sum; the difference of a fast
// and a slow attack follower shapes the attack, the difference of two followers with
// different releases shapes the sustain, and their sum scales a lightly smoothed copy
// of the signal that is added back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvEnvShaper : public juce::dsp::ProcessorBase
{
public:
    static constexpr float releaseCoef = 0.99960189f; // 1 - 10^-3.4
    static constexpr float sustainAttack = 0.0398107f; // 10^-1.4
    static constexpr float neutralAttack = 0.0316228f; // 10^-1.5
    static constexpr float neutralRelease = 0.99996838f; // 1 - 10^-4.5

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Amounts 0..1, 0.5 neutral.
    void setAttack (float amount) noexcept;
    void setSustain (float amount) noexcept;
    void setParameters (float attack, float sustain) noexcept
    {
        setAttack (attack);
        setSustain (sustain);
    }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    float getFastAttack() const noexcept { return a1; }
    float getSlowAttack() const noexcept { return a2; }
    float getRelease3() const noexcept { return r3; }
    float getRelease4() const noexcept { return r4; }

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;

    DryWetStage dryWet { BlockDryWetMixer::MixingRule::linear };
    juce::AudioBuffer<float> work;
    float e1 = 0.0f, e2 = 0.0f, e3 = 0.0f, e4 = 0.0f;
    std::array<float, 2> smooth {};
    float a1 = neutralAttack, a2 = neutralAttack, r3 = neutralRelease, r4 = neutralRelease;
    int numChannels = 2, maxBlock = 0;
};
