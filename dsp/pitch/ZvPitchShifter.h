// The pitch-shifter effect: one grain shifter on the whole signal and a dry/wet mixer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/pitch/ZvGrainShifter5.h"

class ZvPitchShifter : public juce::dsp::ProcessorBase
{
public:
    ZvPitchShifter();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setSemitones (float s) noexcept { shifter.setSemitones (s); }
    void setGrainSize (float x) noexcept { shifter.setGrainSize (x); }
    // Wet proportion 0..1 (square-root 3 dB rule).
    void setWet (float w) noexcept { mixer.setWetMixProportion (w); }
    void muteWet() noexcept { mixer.setWetMixProportion (0.0f); }
    // Hands the mixer a shared dry store; one smaller than the prepared size is refused.
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    const ZvGrainShifter5& getShifter() const noexcept { return shifter; }
    float getWetProportion() const noexcept { return mixer.getWetMixProportion(); }

private:
    ZvGrainShifter5 shifter;
    BlockDryWetMixer mixer { 512 };
    juce::AudioBuffer<float> dryStore;
    int numChannels = 2, maxBlock = 0;
    bool prepared = false;
};
