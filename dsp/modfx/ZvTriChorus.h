// Three chorus voices on one LFO phase: a left voice on the left channel, a right
// voice on the right channel and a centre voice on the mono sum that is added to both
// sides. Each voice has its own depth and its own fixed LFO shape, and reads its line
// a few samples away from the others. No feedback. Needs a two-channel block; any
// other block passes unchanged.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/modfx/ZvChorus.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/tables/CurveTable.h"
#include "dsp/tables/SharedTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvTriChorus : public juce::dsp::ProcessorBase
{
public:
    enum Voice { centre = 0, left = 1, right = 2, numVoices = 3 };

    static constexpr int maxDelaySamples = 5000;
    static constexpr float baseDelayMs = 6.5f;
    static constexpr float sweepMs = 3.5f;
    static constexpr std::array<float, numVoices> readOffsets { 0.0f, -23.0f, 37.0f };

    ZvTriChorus();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void updateParameters() noexcept;
    // Power off: the core keeps running with its wet part at 0.
    void muteWet() noexcept
    {
        wetMix = 0.0f;
        updateParameters();
    }

    // Argument order left, right, centre.
    void setVoiceDepths (float leftDepth, float rightDepth, float centreDepth) noexcept;
    void setRate (float hz) noexcept;
    void setMix (float x) noexcept;
    // Stored only: the voices' delays depend on neither the stereo ramp nor the shape.
    void setStereo (float x) noexcept;
    void setShape (int index) noexcept;
    void setHighPass (float x) noexcept;
    void setLowPass (float x) noexcept;
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    float rate = 1.0f;   // Hz
    float wetMix = 0.5f; // wet proportion is half of it
    std::array<float, numVoices> depths {}; // by Voice

    float getSampleRate() const noexcept { return sampleRate; }
    float getHighPassCutoff() const noexcept { return hpCutoff; }
    float getLowPassCutoff() const noexcept { return lpCutoff; }
    float getStereoTarget() const noexcept { return stereoRamp.getTargetValue(); }
    int getShape() const noexcept { return shape; }

private:
    void applyCutoffs() noexcept;

    SharedTablePtr sharedTable;
    std::array<CurveTable<float>, numVoices> shapes; // by Voice
    SmoothPhasor phasor;
    juce::AudioBuffer<float> modBuffer, monoBuffer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine { maxDelaySamples };
    juce::dsp::FirstOrderTPTFilter<float> highPass, lowPass;
    BlockDryWetMixer mixer { 0 };
    juce::AudioBuffer<float> dryStore;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    std::array<Ramp, numVoices> baseDelayRamp, depthRamp;
    Ramp stereoRamp;

    int shape = 0;
    float hpCutoff = 20.0f, lpCutoff = 20000.0f;
    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    int maxBlock = 0;
    bool prepared = false;
};
