// Vibrato core: the signal read back from a short delay line whose delay an LFO sweeps
// between 1 ms and 7 ms x depth. No dry path: the output is the filtered, delayed
// signal times the output gain, applied without a ramp.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/FastDelayLine.h"
#include "dsp/blocks/TptOnePole.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvVibrato : public juce::dsp::ProcessorBase
{
public:
    static constexpr int maxDelaySamples = 8000;
    static constexpr int numShapes = 2;
    static constexpr float minDepth = 0.01f;

    ZvVibrato();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Rate and depth into the phasor and the depth ramp.
    void updateParameters() noexcept;
    // Power off keeps filtering, a steady 1 ms delay and the last gain.
    void muteWet() noexcept
    {
        depth = minDepth;
        updateParameters();
    }

    void setShape (int index) noexcept { shape = juce::jlimit (0, numShapes - 1, index); }
    // Cutoffs in Hz, held below half the sample rate.
    void setCutoffs (float highPassHz, float lowPassHz) noexcept;
    void setStereo (float cycles) noexcept { phasor.stereoOffset.setTargetValue (cycles); }
    void setGain (float linear) noexcept { gain = std::isfinite (linear) ? juce::jmax (0.0f, linear) : 1.0f; }

    float rate = 1.0f;    // Hz
    float depth = 0.25f;  // 0.01 .. 0.99
    StereoLfoPhasor phasor;

    float getLowPassCutoff() const noexcept { return lowPass.getCutoffFrequency(); }
    float getHighPassCutoff() const noexcept { return highPass.getCutoffFrequency(); }
    float getGain() const noexcept { return gain; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    std::array<CurveTable<float>, numShapes> shapes;
    FastDelayLine delayLine { maxDelaySamples };
    TptOnePole highPass, lowPass;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> depthRamp;
    juce::AudioBuffer<float> modBuffer;
    int shape = 0;
    float gain = 1.0f;
    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
