// A small tremolo: one raised-cosine LFO shared by every channel, blended with the dry
// signal. Not a unit of its own; an owning engine drives its rate and depth each block
// and may lock its phasor to the host position (the core never reads the host).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

class ZvSmpTremolo : public juce::dsp::ProcessorBase
{
public:
    ZvSmpTremolo();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Rate target in Hz, reached one ramp step per processed block; the tempo-mode flag
    // is kept on the phasor for the owner.
    void setRate (float hz, bool tempoMode) noexcept;
    // Depth target 0..1; each call moves the depth one ramp step towards it.
    void setDepth (float d) noexcept;

    // For the owner's tempo lock: tempo, samples per beat and phase may be written.
    SmoothPhasor& getPhasor() noexcept { return phasor; }
    float getRate() const noexcept { return rateRamp.getCurrentValue(); }
    float getDepth() const noexcept { return depthRamp.getCurrentValue(); }
    float getSampleRate() const noexcept { return sampleRate; }

    // The LFO's gain at a phase: 1 at 0, 0 at half a cycle.
    float gainAt (float phase) const noexcept { return curve (phase); }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    CurveTable<float> curve;
    SmoothPhasor phasor;
    Ramp rateRamp, depthRamp;
    BlockDryWetMixer mixer { 0 };
    juce::AudioBuffer<float> dryStore, modBuffer;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
