// Dual comb: per channel a saturating feedback comb line whose loop runs through a
// high-pass, a low-pass and an all-pass section around a second line; a cross mode
// feeds each channel's lines from the other channel. Own output gain and dry/wet mix.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DspBlocks.h"
#include "dsp/blocks/DryWetStage.h"

class ZvDualComb
{
public:
    static constexpr int muteSamples = 2560;
    static constexpr float shortRange[2] { 0.001f, 0.035f };
    static constexpr float longRange[2] { 0.001f, 0.3f };

    ZvDualComb();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    // Lines and filters cleared, the loop muted for muteSamples; the delay glide keeps its state.
    void reset() noexcept;
    void muteWet() noexcept { dryWet.setWet (0.0f); }

    // Once per block from the owner.
    float delay1 = 0.3f, delay2 = 0.3f; // normalised 0..1
    bool long1 = false, long2 = false, cross = false;
    void setFeedback (float v) noexcept { feedbackRamp.setTargetValue (v); }
    void setTone (float v) noexcept { toneRamp.setTargetValue (juce::jlimit (0.01f, 0.9f, 1.0f - v)); }
    void setGainDb (float db) noexcept { gain.setGainLinear (db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f)); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void setCorners (float highPassHz, float lowPassHz) noexcept;

    // Seconds of a normalised delay in the short or long range.
    static float delaySeconds (float normalised, bool longRange) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

private:
    // One-pole TPT low-pass state per channel; the high-pass is input minus low-pass.
    struct OnePole
    {
        float G = 0.5f;
        float s[2] {};
        void setCorner (float hz, double rate) noexcept;
        float lowPass (float x, int c) noexcept
        {
            const float v = (x - s[c]) * G;
            const float y = v + s[c];
            s[c] = y + v;
            return y;
        }
    };

    float readLine (CombLine& line, int channel, float seconds) noexcept;
    static void writeLine (CombLine& line, int channel, float value) noexcept;

    double sampleRate = 44100.0;
    int muteCountdown = muteSamples, maxBlock = 0, numChannels = 2;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> feedbackRamp { 0.0f }, toneRamp { 0.5f };
    CombLine line1, line2;
    float pendingA[2] {}, pendingB[2] {};
    OnePole highPass, lowPass;
    float highPassCorner = 120.0f, lowPassCorner = 13000.0f;
    juce::dsp::Gain<float> gain;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    juce::AudioBuffer<float> delayTimes;
    SmoothTwoPoleAdaptiveState smoother;
};
