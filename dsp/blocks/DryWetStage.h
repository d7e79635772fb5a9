// The dry/wet step of an effect core: a BlockDryWetMixer with a dry store of its own,
// which the owner may replace by a lent block of at least the prepared size, and an
// optional dry delay that keeps the dry path aligned with a wet path's latency.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"

#include <juce_dsp/juce_dsp.h>

class DryWetStage
{
public:
    explicit DryWetStage (BlockDryWetMixer::MixingRule rule, int maximumDryDelay = 512)
        : mixer (maximumDryDelay)
    {
        mixer.setMixingRule (rule);
    }

    // Message thread: own store for the spec's channels (1..2) and block size.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        channels = juce::jlimit (1, 2, (int) spec.numChannels);
        maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
        mixer.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) channels });
        store.setSize (channels, maxBlock, false, false, true);
        mixer.setDryBlock (juce::dsp::AudioBlock<float> (store));
        prepared = true;
    }

    // A lent block too small for the prepared size is refused; the own store stays.
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        if (prepared && (int) block.getNumChannels() >= channels && (int) block.getNumSamples() >= maxBlock)
            mixer.setDryBlock (block.getSubsetChannelBlock (0, (size_t) channels));
    }

    void setWet (float proportion) noexcept { mixer.setWetMixProportion (proportion); }
    void setDryDelay (float samples) noexcept { mixer.setWetLatency (samples); }
    void reset() noexcept { mixer.reset(); }

    void push (const juce::dsp::AudioBlock<float>& block) noexcept { mixer.pushDrySamples (block); }
    void mix (const juce::dsp::AudioBlock<float>& block) noexcept { mixer.mixWetSamples (block); }

    float getWet() const noexcept { return mixer.getWetMixProportion(); }
    int getChannels() const noexcept { return channels; }
    int getMaxBlock() const noexcept { return maxBlock; }

private:
    BlockDryWetMixer mixer;
    juce::AudioBuffer<float> store;
    int channels = 2, maxBlock = 0;
    bool prepared = false;
};

// Multiplies every channel of block by the ramp, one ramp step per sample.
template <typename Ramp>
void applyGainRamp (Ramp& ramp, const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! ramp.isSmoothing())
    {
        block.multiplyBy (ramp.getTargetValue());
        return;
    }
    const auto channels = block.getNumChannels();
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const float g = ramp.getNextValue();
        for (size_t ch = 0; ch < channels; ++ch)
            block.getChannelPointer (ch)[i] *= g;
    }
}
