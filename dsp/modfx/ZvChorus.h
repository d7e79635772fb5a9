// Chorus core: the signal against copies from a short delay line whose delay an LFO
// sweeps upwards from a base delay; the second channel's LFO runs a stereo offset
// away. Wet path filtered by a high- and a low-pass, feedback subtracted at the line's
// input. Also driven by the modulated reverb, which writes the raw settings and calls
// updateParameters.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"
#include "dsp/tables/SharedTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace modfx
{
// (64^v - 1) / 63 scaled to 0.1 .. 3 Hz.
float chorusRateHz (float v) noexcept;

} // namespace modfx

class ZvChorus : public juce::dsp::ProcessorBase
{
public:
    static constexpr int maxDelaySamples = 5000;
    static constexpr float sweepMs = 5.0f;

    ZvChorus();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Moves the settings into the ramps; unchanged targets leave running ramps alone.
    void updateParameters() noexcept;
    // Power off: the core keeps running with its wet part at 0.
    void muteWet() noexcept
    {
        wetProportion = 0.0f;
        updateParameters();
    }

    void setRate (float hz) noexcept;
    void setDelay (float ms) noexcept;      // takes effect at the next updateParameters
    void setDepth (float x) noexcept;
    void setFeedback (float x) noexcept;
    void setStereo (float x) noexcept;
    void setMix (float x) noexcept;
    void setShape (int index) noexcept;
    void setHighPass (float x) noexcept;
    void setLowPass (float x) noexcept;
    // Hands the mixer a shared dry store; a block smaller than the prepared size is
    // refused and the core keeps its own.
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Raw settings an owner may write before updateParameters.
    float rate = 1.0f;          // Hz
    float depth = 0.25f;        // 0.01 .. 0.99
    float feedbackGain = 0.0f;  // 0 .. 0.9
    float wetProportion = 0.5f; // 0 .. 1
    float baseDelayMs = 7.0f;   // 1 .. 100

    float getSampleRate() const noexcept { return sampleRate; }
    float getHighPassCutoff() const noexcept { return hpCutoff; }
    float getLowPassCutoff() const noexcept { return lpCutoff; }
    int getShape() const noexcept { return shape; }

private:
    void applyCutoffs() noexcept;

    SharedTablePtr sharedTable;
    std::array<CurveTable<float>, 2> shapes;
    StereoLfoPhasor phasor;
    juce::AudioBuffer<float> modBuffer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine { maxDelaySamples };
    juce::dsp::FirstOrderTPTFilter<float> highPass, lowPass;
    BlockDryWetMixer mixer { 0 };
    juce::AudioBuffer<float> dryStore;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    std::array<Ramp, 2> baseDelayRamp, feedbackRamp;
    std::array<float, 2> feedbackMemory {};
    Ramp depthRamp;

    int shape = 0;
    float hpCutoff = 20.0f, lpCutoff = 20000.0f;
    float sampleRate = 44100.0f;
    float samplesPerMs = 0.0f;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
