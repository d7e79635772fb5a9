// A core with the dry/wet step around it, for units whose blend sits outside their
// core: the input is kept as the dry signal, the core runs, the dry signal is blended
// back (linear rule). Power off is the wet proportion 0; the core keeps running.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/DryWetStage.h"

#include <juce_dsp/juce_dsp.h>

template <typename Core>
class WithDryWet : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        core.prepare (spec);
        stage.prepare (spec);
        prepared = true;
        reset();
    }

    void reset() override
    {
        stage.reset();
        core.reset();
    }

    // The blend alone (gains snapped, dry ring emptied); the core keeps its state.
    void resetMixer() noexcept { stage.reset(); }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        if (! prepared)
            return;
        dspcore::processInPieces (context, stage.getChannels(), stage.getMaxBlock(), [this] (juce::dsp::AudioBlock<float> block)
        {
            stage.push (block);
            core.process (juce::dsp::ProcessContextReplacing<float> (block));
            stage.mix (block);
        });
    }

    void setWet (float proportion) noexcept { stage.setWet (proportion); }
    void muteWet() noexcept { setWet (0.0f); }
    float getWet() const noexcept { return stage.getWet(); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { stage.setDryBlock (block); }

    Core core;

private:
    DryWetStage stage { BlockDryWetMixer::MixingRule::linear, 512 };
    bool prepared = false;
};
