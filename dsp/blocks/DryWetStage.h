// A core with a dry/wet blend around it, for units whose mix lives outside their core:
// the input is kept as the dry signal, the core runs, the dry signal is blended back.
// Power off is the wet proportion 0 (the core keeps running). The dry store is the
// stage's own unless the owner lends a larger shared one.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/CoreCommon.h"

#include <juce_dsp/juce_dsp.h>

template <typename Core>
class DryWetStage : public juce::dsp::ProcessorBase
{
public:
    explicit DryWetStage (BlockDryWetMixer::MixingRule rule = BlockDryWetMixer::MixingRule::linear)
    {
        mixer.setMixingRule (rule);
    }

    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        numChannels = juce::jmax (1, (int) spec.numChannels);
        maxBlock = (int) spec.maximumBlockSize;
        core.prepare (spec);
        mixer.prepare (spec);
        dryStore.setSize (numChannels, juce::jmax (1, maxBlock), false, false, true);
        mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
        prepared = true;
        reset();
    }

    void reset() override
    {
        mixer.reset();
        core.reset();
    }

    // The blend alone (gains snapped, dry ring emptied); the core keeps its state.
    void resetMixer() noexcept { mixer.reset(); }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        if (! prepared)
            return;
        dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block)
        {
            mixer.pushDrySamples (block);
            core.process (juce::dsp::ProcessContextReplacing<float> (block));
            mixer.mixWetSamples (block);
        });
    }

    void setWet (float proportion) noexcept { mixer.setWetMixProportion (proportion); }
    void muteWet() noexcept { setWet (0.0f); }
    float getWet() const noexcept { return mixer.getWetMixProportion(); }

    // A shared store smaller than the prepared size is refused.
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
            mixer.setDryBlock (block);
    }

    Core core;

private:
    BlockDryWetMixer mixer { 512 };
    juce::AudioBuffer<float> dryStore;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
