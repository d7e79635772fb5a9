// Three-band EQ: a low shelf, a peak and a high shelf in series, each band's gain and
// frequency gliding (coefficients follow every 64 samples while they move), mixed with
// the dry input; and the combined magnitude response at 80 frequencies for a display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BiquadDesign.h"
#include "dsp/blocks/DryWetStage.h"

#include <array>

class ZvThreeBandEq
{
public:
    static constexpr int subBlock = 64;
    static constexpr int numBands = 3;
    static constexpr int numPoints = 80;
    static constexpr int responseSize = 256;

    ZvThreeBandEq();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void reset() noexcept;
    // Power off: the bands keep running behind a dry-only mix; the next update redraws.
    void muteWet() noexcept
    {
        dryWet.setWet (0.0f);
        refresh = true;
    }

    // Once per block, normalised 0..1: gain and frequency of the low, mid and high band.
    void setTargets (const std::array<float, numBands>& gains, const std::array<float, numBands>& frequencies) noexcept;

    bool displayPending() const noexcept { return display; }
    // The magnitude of the three bands at the display frequencies, at the running rate;
    // clears the display request. Values past the 80th are 0.
    void computeResponse (std::array<double, responseSize>& response) noexcept;

    float bandFrequency (int band, float normalised) const noexcept;
    static float gainFactor (float normalised) noexcept; // +-10 dB
    static double displayFrequency (int i) noexcept;

    const biquad::Coefficients& getCoefficients (int band) const noexcept { return coefficients[(size_t) band]; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void recomputeBands() noexcept;
    void designBand (int band, float frequency, float gain) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    std::array<Ramp, numBands> gainRamp, frequencyRamp;
    std::array<biquad::StereoFilter, numBands> stages;
    std::array<biquad::Coefficients, numBands> coefficients;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    double sampleRate = 44100.0;
    float topFrequency = 20000.0f;
    int maxBlock = 0, numChannels = 2;
    bool refresh = true, walkSubBlocks = false, display = false;
};
