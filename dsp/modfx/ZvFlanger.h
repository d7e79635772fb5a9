// Flanger core: a short delay swept by an LFO, with the filtered and softly saturated
// delayed signal fed back into the delay so that the comb resonances move.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvFlanger : public juce::dsp::ProcessorBase
{
public:
    static constexpr int maxChannels = 2;
    static constexpr float sweepMs = 5.5f;
    static constexpr float extraReadDelay = 31.0f; // samples, added to every read
    static constexpr int numShapes = 2;

    ZvFlanger();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    // Moves the settings below into the ramps, phasor and mixer.
    void updateParameters() noexcept;
    // Power off: the core keeps running with its wet part at 0.
    void muteWet() noexcept
    {
        wet = 0.0f;
        updateParameters();
    }

    // Cutoffs in Hz; held below 0.49 x the sample rate.
    void setHighPass (float hz) noexcept;
    void setLowPass (float hz) noexcept;

    float feedbackCurve (float x) const noexcept { return feedbackTable (x); }

    // Settings written by the owner before updateParameters.
    float rate = 1.0f;        // Hz
    float depth = 0.25f;
    float feedback = 0.0f;    // loop gain before the tanh
    float wet = 0.5f;
    float baseDelayMs = 7.0f;
    int shape = 0;            // held inside 0..numShapes-1 when read
    float stereoTarget = 0.0f; // cycles
    bool synced = false;      // the last block ran tempo-synced

    StereoLfoPhasor phasor;

    double getSampleRate() const noexcept { return sampleRate; }

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    std::array<CurveTable<float>, numShapes> shapeTables;
    CurveTable<float> feedbackTable;

    juce::AudioBuffer<float> modBuffer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay { 4096 };
    juce::dsp::FirstOrderTPTFilter<float> highPass, lowPass;
    juce::dsp::DryWetMixer<float> mixer;

    std::array<Ramp, maxChannels> baseDelayRamp, feedbackRamp;
    std::array<float, maxChannels> feedbackMemory {};
    Ramp depthRamp, stereoRamp;

    double sampleRate = 44100.0;
    float samplesPerMs = 44.1f;
    int maxBlock = 0;
    int numChannels = 0;
    float highPassHz = 100.0f, lowPassHz = 14000.0f;
};
