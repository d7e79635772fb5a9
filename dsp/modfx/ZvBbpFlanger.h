// Endlessly rising or falling flanger: three delay voices a third of an LFO cycle
// apart, each sweeping from 0 to its maximum delay and jumping back where a triangle
// window has faded it out. Each voice feeds its own saturated output back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/FastDelayLine.h"
#include "dsp/blocks/TptOnePole.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvBbpFlanger : public juce::dsp::ProcessorBase
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int numVoices = 3;
    static constexpr float sweepMs = 6.0f;

    ZvBbpFlanger();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    void updateParameters() noexcept;
    // Power off: the core keeps running with its wet part at 0.
    void muteWet() noexcept
    {
        wet = 0.0f;
        updateParameters();
    }

    void setRate (float hz, bool sync) noexcept;
    void setDepth (float x) noexcept;        // normalised knob value
    void setFeedback (float x) noexcept;     // normalised knob value
    void setStereo (float x) noexcept;       // normalised knob value
    void setGain (float x) noexcept;         // normalised knob value
    void setMix (float x) noexcept;
    void setDirection (int d) noexcept;      // 0 falling, anything else rising
    void setHighPass (float hz) noexcept;    // held below 0.49 x the sample rate
    void setLowPass (float hz) noexcept;

    float feedbackCurve (float x) const noexcept { return feedbackTable (x); }

    float rate = 1.0f;
    float depth = 0.25f;
    float feedback = 0.0f;
    float wet = 0.5f;
    int direction = 0;
    float stereoTarget = 0.0f;
    bool synced = false;

    StereoLfoPhasor phasor;

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;
    void runVoices (float* data, int n, int ch) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Line = FastDelayLine;

    struct Voice
    {
        Line line { 5000 };
        std::array<float, maxChannels> memory {};
        juce::AudioBuffer<float> phase, window;
        Ramp depthRamp;
    };

    CurveTable<float> windowTable, feedbackTable;
    std::array<Voice, numVoices> voices;
    std::array<Ramp, maxChannels> feedbackRamp;
    Ramp stereoRamp;
    TptOnePole highPass, lowPass;
    juce::dsp::Gain<float> gain;
    juce::dsp::DryWetMixer<float> mixer;

    double sampleRate = 44100.0;
    float samplesPerMs = 44.1f;
    int maxBlock = 0;
    int numChannels = 0;
};
