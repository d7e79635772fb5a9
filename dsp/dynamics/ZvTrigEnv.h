// Triggered attack-hold-decay envelope that multiplies the signal: silent between
// envelopes, so at full mix the signal comes through in shaped bursts.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Exponential segments aimed past their end (by the curve ratio R) so they arrive in
// finite time: a small R bends them strongly, a large one makes them nearly straight.
class TrigEnvelope
{
public:
    enum Stage { idle = 0, attackStage = 1, decayStage = 2, holdStage = 3, sustainStage = 4, releaseStage = 5 };

    void setSampleRate (double rate) noexcept { sampleRate = rate > 0.0 ? rate : 44100.0; }
    void updateCoefficients() noexcept;
    void nextStage() noexcept;
    // An active envelope fades out over the release time; an idle one stays idle.
    void release() noexcept;
    // One sample; returns the level.
    float step() noexcept;

    int stage = idle;
    float attackTime = 0.1f, decayTime = 0.1f, sustainLevel = 1.0f, releaseTime = 0.1f;
    double sampleRate = 44100.0;
    float level = 0.0f;
    float attackCoef = 0.0f, decayCoef = 0.0f, releaseStep = 0.0f, attackBase = 0.0f, decayBase = 0.0f;
    int holdCounter = 0;
    float ratio = 0.00000001f;
};

class ZvTrigEnv : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Starts an envelope: attack from the current level (a retrigger does not jump to 0).
    void fire (float attackSeconds, float holdSeconds, float decaySeconds) noexcept;
    // Shape 0..1 (1 strongly curved, 0 nearly straight).
    void setShape (float shape) noexcept;
    void setOutputGain (float linear) noexcept { outputGain.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }
    // The hold the reset's fade-out uses, in seconds.
    void setResetHold (float seconds) noexcept { resetHold = seconds; }

    const TrigEnvelope& getEnvelope() const noexcept { return envelope; }

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;

    TrigEnvelope envelope;
    juce::SmoothedValue<float> outputGain { 1.0f };
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::linear };
    std::vector<float> levels;
    float resetHold = 0.0f;
    int numChannels = 2, maxBlock = 0;
};
