// One second-order filter of seven types (low-pass, band-pass, high-pass, notch, low
// shelf, peak, high shelf) on up to two channels with gliding cutoff, Q and gain, mixed
// with its dry input. While a value glides the coefficients follow every 64 samples.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BiquadDesign.h"
#include "dsp/blocks/DryWetStage.h"

class ZvBiquadFilter
{
public:
    static constexpr int subBlock = 64;


    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    // States cleared, ramps snapped, mixer reset; the next block recomputes per sub-block.
    void reset() noexcept;
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setWet (float proportion) noexcept { dryWet.setWet (proportion); }

    // Once per block: normalised cutoff and Q (0..1), linear gain, type 0..6 (another
    // type keeps the last coefficients). Recomputes now when nothing glides.
    void setTargets (float cutoff, float q, float gainFactor, int type) noexcept;

    static float cutoffHz (float normalised) noexcept;
    static float qValue (float normalised) noexcept;

    const biquad::Coefficients& getCoefficients() const noexcept { return coefficients; }
    bool isWalkingSubBlocks() const noexcept { return walkSubBlocks; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void computeCoefficients() noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Ramp cutoffRamp { 0.7f }, qRamp { 0.5f }, gainRamp { 1.0f };
    biquad::StereoFilter filter;
    biquad::Coefficients coefficients;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    double sampleRate = 0.0;
    int type = 0, maxBlock = 0, numChannels = 2;
    bool refresh = true, walkSubBlocks = false;
};
