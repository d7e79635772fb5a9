// Lo-fi: a sample-and-hold that lowers the sample rate, a quantiser that lowers the bit
// depth (first-order noise-shaped with dither, second-order noise-shaped, or rounding
// with dither), a high-pass and low-pass, and a dry/wet mix.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"
#include "dsp/blocks/LinearRamp.h"
#include "dsp/distortion/DistortionCommon.h"
#include "dsp/tables/CurveTable.h"

#include <array>
#include <vector>

// Takes a new input sample R times a second of the host's clock, holding it between.
class ZvSrr
{
public:
    static constexpr int maxRate = 44100;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Hold rate in Hz (100 .. 44100), reached over 0.05 s.
    void setRate (int hz) noexcept;
    int getRate (int channel) const noexcept { return (int) ramps[(size_t) juce::jlimit (0, 1, channel)].getTargetValue(); }

private:
    std::array<LinearRamp, 2> ramps;
    std::array<float, 2> held {};
    double counter = 0.0;
    double sampleRate = 44100.0;
};

class ZvBitCrusher
{
public:
    ZvBitCrusher();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    void setStyle (int s) noexcept { style = juce::jlimit (0, 2, s); }
    // Bit value q 0..1 (bits floor (15.5 q + 1)); quantiser gain g before, 1 / g after.
    void setBits (float q) noexcept { bitRamp.setTargetValue (std::isfinite (q) ? juce::jlimit (0.0f, 1.0f, q) : 1.0f); }
    void setQuality (float g) noexcept;

    static int bitsFor (float q) noexcept { return (int) std::floor (15.5f * juce::jlimit (0.0f, 1.0f, q) + 1.0f); }

private:
    int style = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bitRamp { 1.0f };
    CurveTable<float> levels, stepSize;
    std::array<float, 2> i1 {}, i2 {}, y {};
    juce::SmoothedValue<float> preGain { 1.0f }, postGain { 1.0f };
    juce::Random random;
    std::vector<float> dither;
    double sampleRate = 44100.0;
};

class ZvLofi : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    ZvSrr& getSrr() noexcept { return srr; }
    ZvBitCrusher& getCrusher() noexcept { return crusher; }
    void setFilters (float hpSlider, float lpSlider) noexcept { filters.update (hpSlider, lpSlider); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;

    ZvSrr srr;
    ZvBitCrusher crusher;
    distortion::SliderFilters filters { distortion::hpCutoffCurve1500, distortion::lpCutoffCurve21000 };
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    int numChannels = 2, maxBlock = 0;
};
