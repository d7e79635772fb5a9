// Tilt EQ: a low shelf and a high shelf of opposite gain around one centre, framed by an
// optional first-order high-pass and low-pass, mixed with the dry input; and the combined
// magnitude response at 80 frequencies for a display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BiquadDesign.h"
#include "dsp/blocks/DryWetStage.h"

#include <array>

class ZvTiltEq
{
public:
    static constexpr int subBlock = 64;
    static constexpr int numPoints = 80;
    static constexpr int responseSize = 256;
    enum Stage { highPassStage = 0, lowShelfStage, highShelfStage, lowPassStage, numStages };

    ZvTiltEq();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void reset() noexcept;
    void muteWet() noexcept
    {
        dryWet.setWet (0.0f);
        walkSubBlocks = false;
        refresh = true;
    }

    // Once per block: shelf targets (normalised 0..1) and the raw slider values.
    void update (float centre, float tilt, float q, float highPass, float lowPass) noexcept;

    bool displayPending() const noexcept { return display; }
    // Magnitude at the display frequencies at the running rate; clears the request.
    void computeResponse (std::array<double, responseSize>& response) noexcept;

    static double displayFrequency (int i) noexcept;
    static float gainFactor (float x) noexcept; // +-12 dB
    static float centreHz (float x) noexcept;    // 50 .. 12000 Hz
    static float highPassHz (float x) noexcept;  // 20 .. 1000 Hz
    static float lowPassHz (float x) noexcept;   // 1000 .. 20000 Hz

    const biquad::Coefficients& getCoefficients (int stage) const noexcept { return coefficients[(size_t) stage]; }
    bool isBypassed (int stage) const noexcept { return bypassed[(size_t) stage]; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void recomputeShelves() noexcept;
    void setStage (int stage, const biquad::Coefficients& c) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    struct ShelfRamps
    {
        Ramp tilt { 0.501f }, centre { 0.501f }, q { 0.501f };
        bool moving() const noexcept { return tilt.isSmoothing() || centre.isSmoothing() || q.isSmoothing(); }
    };
    ShelfRamps lowRamps, highRamps;
    Ramp highPassRamp { 0.0f }, lowPassRamp { 1.0f };

    std::array<biquad::StereoFilter, numStages> stages;
    std::array<biquad::Coefficients, numStages> coefficients;
    std::array<bool, numStages> bypassed { true, false, false, true };
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    double sampleRate = 44100.0;
    float lowPassCap = 22050.0f;
    float rawHighPass = 0.0f, rawLowPass = 1.0f;
    int maxBlock = 0, numChannels = 2;
    bool refresh = true, walkSubBlocks = false, display = true;
};
