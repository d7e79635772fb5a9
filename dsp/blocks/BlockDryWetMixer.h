// Dry/wet mixer with JUCE DryWetMixer's rules, gain ramps and latency compensation, whose
// dry samples wait in a block lent by the owner instead of an own buffer, so that many
// engines can share one block-sized store.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/LinearRamp.h"
#include "dsp/blocks/ThiranDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>

class BlockDryWetMixer
{
public:
    // Same values as JUCE's: 0 linear ... 6 squareRoot4p5dB; any other value mixes with
    // both gains limited to 0.5.
    using MixingRule = juce::dsp::DryWetMixingRule;

    static constexpr double rampSeconds = 0.05;

    explicit BlockDryWetMixer (int maximumWetLatencyInSamples);

    // Message thread (owner's prepare): sizes the delay line, snaps the gains.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // The ring storage; the lender keeps it alive and sized. Length 0 disables the dry path.
    // A different block than before starts with an empty ring.
    void setDryBlock (juce::dsp::AudioBlock<float> block) noexcept;
    juce::dsp::AudioBlock<float> getDryBlock() const noexcept { return lentBlock; }

    // Clamped to 0..1; a non-finite proportion counts as fully wet.
    void setWetMixProportion (float newWetMixProportion) noexcept;
    void setMixingRule (MixingRule newRule) noexcept;
    void setMixingRule (int ruleIndex) noexcept { setMixingRule (static_cast<MixingRule> (ruleIndex)); }

    // Clamped to 0..maximum latency; NaN counts as 0. Takes effect from the next pushed sample.
    void setWetLatency (float wetLatencyInSamples) noexcept;
    // The same, but while the dry signal runs through the line (always fed) a change from one
    // whole number of samples to another crossfades over the ramp length instead of jumping.
    void glideWetLatency (float wetLatencyInSamples) noexcept;

    // New gain targets from the proportion and the rule; they ramp over the ramp length.
    void update() noexcept;
    // Gains jump to their targets, ring emptied. The dry delay line keeps its samples: they
    // are the input of the last moments, which the dry path must go on playing (a cleared
    // line would leave a gap of silence as long as the latency).
    void reset() noexcept;

    void pushDrySamples (juce::dsp::AudioBlock<const float> drySamples) noexcept;
    void pushDrySamples (juce::dsp::AudioBlock<float> drySamples) noexcept
    {
        pushDrySamples (juce::dsp::AudioBlock<const float> (drySamples));
    }

    // In place: wet = wetGain * wet + dryGain * stored dry.
    void mixWetSamples (juce::dsp::AudioBlock<float> wetSamples) noexcept;

    // True while the output is the wet signal alone and stays so: fully wet, no ramp
    // running, no dry latency. The owner may then skip pushing and mixing altogether
    // (the result is the wet block unchanged).
    bool isWetOnly() const noexcept
    {
        return ! delayActive && storedCount == 0 && ! dryVolume.isSmoothing() && ! wetVolume.isSmoothing()
               && dryVolume.getTargetValue() == 0.0f && wetVolume.getTargetValue() == 1.0f;
    }

    // By default a zero latency skips the delay line, which starts from silence when a
    // latency returns. With this set, every pushed sample passes the line as in JUCE's
    // mixer, so a latency that appears delays what was pushed before it.
    void setDelayAlwaysFed (bool shouldFeed) noexcept { delayAlwaysFed = shouldFeed; }

    // Length of the gain glides (default rampSeconds); takes effect at the next reset.
    void setRampLengthSeconds (double seconds) noexcept { rampLength = seconds; }
    // The dry gain is still gliding towards its target.
    bool isDryGainGliding() const noexcept { return dryVolume.isSmoothing(); }

    float getWetMixProportion() const noexcept { return mix; }
    MixingRule getMixingRule() const noexcept { return rule; }
    int getMaximumWetLatency() const noexcept { return maximumWetLatency; }
    std::uint64_t getNumStoredSamples() const noexcept { return storedCount; }

private:
    // mixWetSamples where both gains stand and every wet sample has its dry one; false
    // (nothing done) otherwise.
    bool mixSteadyBlock (juce::dsp::AudioBlock<float>& wetSamples) noexcept;
    LinearRamp dryVolume, wetVolume;
    ThiranDelay dryDelayLine;
    juce::dsp::AudioBlock<float> lentBlock;

    float mix = 1.0f;
    MixingRule rule = MixingRule::linear;
    double sampleRate = 44100.0;
    double rampLength = rampSeconds;
    std::uint64_t readPosition = 0, storedCount = 0;
    bool delayActive = false, delayAlwaysFed = false;
    int maximumWetLatency = 0;
    size_t delayChannels = 0; // channels the delay line was prepared for
};
