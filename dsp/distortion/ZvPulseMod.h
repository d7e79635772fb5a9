// Pulse modulator: chops the (optionally rectified) signal at twice the rate with a
// repeating staircase of gains, six steps of about +12.3 dB and then the loudest step
// held, clipped to +-1; then output gain, high-pass, low-pass and a dry/wet mix whose
// dry path waits out the oversampler.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"
#include "dsp/distortion/DistortionCommon.h"
#include "dsp/blocks/Oversampler2x.h"
#include "dsp/blocks/TptOnePole.h"

#include <array>
#include <vector>

class ZvPulseMod : public juce::dsp::ProcessorBase
{
public:
    ZvPulseMod();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // 0 none, 1 half-wave, 2 full-wave.
    void setRectifier (int m) noexcept { rectifier = m; }
    // Step and held lengths as note-period curve inputs (0..1), amount A (0..1).
    void setPulse (float step, float held, float amount) noexcept;
    void setOutputGain (float linear) noexcept { outputGain.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    void setFilters (float hpSlider, float lpSlider) noexcept { filters.update (hpSlider, lpSlider); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    int getLatencySamples() const noexcept { return oversampler.latencySamples(); }
    int getOversamplingFactor() const noexcept { return oversampler.factor(); }
    float getDcBlockerRate() const noexcept { return dcRate; }
    // One pulse cycle in ms: (6 l + o) / 2 at every rate.
    float getCycleMs() const noexcept { return cycleMs; }

    // Period in ms of MIDI note 127 x.
    static float notePeriodMs (float x) noexcept;

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
    void chop (juce::dsp::AudioBlock<float> up) noexcept;

    Oversampler2x oversampler;
    TptOnePole dcBlocker;
    distortion::SliderFilters filters { distortion::hpCutoffCurve1500, distortion::lpCutoffCurve21000 };
    juce::SmoothedValue<float> outputGain { 1.0f };
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    std::array<float, 7> stepGains {};
    std::vector<float> gains; // the staircase's gain per oversampled sample of a block
    float sampleRate = 44100.0f, dcRate = 88200.0f;
    float steps = 7.0f, cycleMs = 10.0f;
    double phase = 0.0, increment = 0.0;
    int rectifier = 0;
    int numChannels = 2, maxBlock = 0;
};
