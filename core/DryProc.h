// The master dry path: the dry copy of the input, split and re-summed like the wet
// path when bands are active. For now it leaves the dry copy as it is.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MasterData.h"

#include <juce_dsp/juce_dsp.h>

class DryProc : public juce::dsp::ProcessorBase
{
public:
    explicit DryProc (MasterData* data) : masterData (data) {}

    void prepare (const juce::dsp::ProcessSpec& s) override { spec = s; }
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    void processDry (juce::dsp::AudioBlock<float>) {}

private:
    MasterData* masterData;
    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };
};
