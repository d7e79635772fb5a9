// Two-tap grain pitch shifter: two read taps half a cycle apart sweep through a short
// delay window at the pitch ratio while a sine window fades one in as the other fades
// out; where a tap jumps back across the window its weight is 0. Control values (window
// length, ratio) glide and are refreshed on every fourth sample.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/WrappedPhase.h"
#include "dsp/delays/DelayRing.h"

#include <juce_dsp/juce_dsp.h>

class ZvGrainShifter5 : public juce::dsp::ProcessorBase
{
public:
    static constexpr float shortestWindowSeconds = 0.005f;
    static constexpr float longestWindowSeconds = 0.15f;

    ZvGrainShifter5();

    // Message thread: sizes the line (at least 0.18 s), snaps the glides, resets.
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    // Every sample of the block's first two channels, in place.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    // One sample of one channel: call channel 0 first for each sample, then channel 1.
    float processSample (float x, int channel) noexcept;

    // 0..1: window 5 .. 150 ms.
    void setGrainSize (float x) noexcept;
    // Pitch shift in semitones: ratio 2^(s x 0.083333).
    void setSemitones (float s) noexcept;

    float getMaxDelaySamples() const noexcept { return maxDelaySamples; }
    float getWindowSeconds() const noexcept { return windowSeconds; }
    float getRatioTarget() const noexcept { return ratioRamp.getTargetValue() + 1.0f; }
    float getPhase() const noexcept { return phase.phase; }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void controlStep() noexcept;
    float taps (float x, int channel) noexcept;

    juce::dsp::LookupTableTransform<float> window;
    DelayRing line;
    WrappedPhase phase { 1.0f, 0.0f, 0.0f };
    Ramp grainRamp { 0.6f }, ratioRamp { 0.0f };
    float sampleRateF = 44100.0f;
    float maxDelaySamples = 0.0f;
    float windowSeconds = 0.005f;
    float windowSamples = 0.005f * 44100.0f;
    float speed = 0.0f; // (ratio - 1) / window seconds, the control value of the phase
    int updateCounter = 0;
    int numChannels = 2;
    bool prepared = false;
};
