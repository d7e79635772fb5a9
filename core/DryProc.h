// The master dry path: while power is on and bands are active, the dry copy is split
// and re-summed like the wet path, so blending the two never comb-filters.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BandSplitter.h"
#include "model/MasterData.h"

#include <juce_dsp/juce_dsp.h>

class DryProc : public juce::dsp::ProcessorBase
{
public:
    explicit DryProc (MasterData* data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override;

    // In place on the processor's dry copy, before the engine runs.
    void processDry (juce::dsp::AudioBlock<float> block);

    // While its output is not heard and the wet path splits exactly the same input, the
    // dry path may rest: the wet splitter's states are then its own (up to rounding), and
    // it takes them over when it runs again. True when no power crossfade is running.
    bool canRest() const { return restAllowed && ! wetVolume.isSmoothing() && ! dryVolume.isSmoothing(); }
    void resumeFrom (const BandSplitter& wetSplitter);
    // Tests compare the resting road with one that never rests.
    void setRestAllowed (bool allowed) { restAllowed = allowed; }

private:
    void crossfade (const juce::dsp::AudioBlock<float>& split, const juce::dsp::AudioBlock<const float>& raw);

    MasterData* masterData;
    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };
    BandSplitter bandSplitter;
    juce::dsp::LookupTableTransform<float> crossoverCurve;
    // The crossfade between the split and the raw copy when power switches (0.05 s).
    juce::SmoothedValue<float> wetVolume, dryVolume;
    juce::AudioBuffer<float> rawStorage;
    juce::dsp::AudioBlock<float> rawCopy;
    int lastMode = -1;
    bool restAllowed = true;
};
