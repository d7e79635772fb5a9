// Clipper: drive gain, one of four clipping curves at twice the rate, output gain,
// high-pass and low-pass, and a dry/wet mix whose dry path waits out the oversampler.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"
#include "dsp/distortion/DistortionCommon.h"
#include "dsp/blocks/Oversampler2x.h"

#include <array>

class ZvClip : public juce::dsp::ProcessorBase
{
public:
    ZvClip();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setMode (int m) noexcept { mode = m; }
    void setDrive (float linear) noexcept { drive.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    void setOutputGain (float linear) noexcept { outputGain.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    void setFilters (float hpSlider, float lpSlider) noexcept { filters.update (hpSlider, lpSlider); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    int getLatencySamples() const noexcept { return oversampler.latencySamples(); }
    int getOversamplingFactor() const noexcept { return oversampler.factor(); }
    const distortion::SliderFilters& getFilters() const noexcept { return filters; }

    // One sample of curve m; prev is the channel's clipping memory (curve 0 only).
    static float clipSample (int m, float x, double& prev) noexcept;

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;

    Oversampler2x oversampler;
    distortion::SliderFilters filters { distortion::hpCutoffCurve1500, distortion::lpCutoffCurve21000 };
    juce::SmoothedValue<float> drive { 1.0f }, outputGain { 1.0f };
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    std::array<double, 2> previous {};
    int mode = 0;
    int numChannels = 2, maxBlock = 0;
};

// Wavefolder: three cascaded quadratic folds at twice the rate, output gain, high-pass
// and low-pass, dry/wet mix with the dry path aligned to the oversampler.
class ZvWavefolder : public juce::dsp::ProcessorBase
{
public:
    ZvWavefolder();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Normalised drive v: fold drive 0.025 + 0.995 v^1.3, reached over 0.05 s.
    void setDrive (float v) noexcept;
    void setOutputGain (float linear) noexcept { outputGain.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    void setFilters (float hpSlider, float lpSlider) noexcept { filters.update (hpSlider, lpSlider); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    int getLatencySamples() const noexcept { return oversampler.latencySamples(); }
    float getDriveTarget() const noexcept { return driveRamps[0].getTargetValue(); }

    // Three folds of h = -1.9342 d x. Each fold maps -2..2 into -1..1; the value is held
    // inside that range before each, so hot input folds instead of growing without bound.
    static float fold (float x, float d) noexcept;

private:
    using DriveRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
    // fold() over n oversampled samples, the drive stepping once per four.
    static void foldBlock (DriveRamp& ramp, float* x, int n) noexcept;

    Oversampler2x oversampler;
    distortion::SliderFilters filters { distortion::hpCutoffCurve, distortion::foldLpCutoffCurve };
    CurveTable<float> driveCurve;
    std::array<DriveRamp, 2> driveRamps;
    juce::SmoothedValue<float> outputGain { 1.0f };
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    float sampleRate = 44100.0f;
    int numChannels = 2, maxBlock = 0;
};
