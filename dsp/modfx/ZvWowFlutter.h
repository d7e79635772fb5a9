// Tape speed drift: the signal is read from a short delay line whose delay follows a
// slow "wow" sine, phase-modulated by a faster "flutter" sine and smoothed. No dry
// blend; with both amounts at 0 the delay settles at 0 and the signal passes unchanged.
// Also owned by the tape delay for its wobble.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/FastDelayLine.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/Phasors.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The delay modulation: m = 0.5 + 0.5 sin (2 pi wow + g sin (2 pi flutter)), scaled by the
// wow amount and smoothed by a one-pole follower (time constant 500 samples).
struct WowFltrWaveGen
{
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    SmoothPhasor wow, flutter;
    Ramp wowAmount, flutterIndex;
    float lastWowPhase = 0.0f;
    float followerCoefficient = 0.002f;
    std::array<float, 2> follower {};

    // Room for a block's phases, the amounts while one glides, and the sines on the way;
    // the buffers hold whole groups of four samples.
    struct Scratch
    {
        std::vector<float> wowPhase, flutterPhase, index, amount, bend, modulation;
        void prepare (int maxBlock);
    };

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    // Calls sink (i, m) for i = 0 .. n - 1 in order with the smoothed, amount-scaled
    // modulation m (0..1) of sample i; n at most the scratch's block.
    template <typename Sink>
    void render (Scratch& scratch, int n, Sink&& sink) noexcept;

private:
    template <bool ramped, typename Sink>
    void follow (Scratch& scratch, int n, Sink& sink) noexcept;
};

class ZvWowFlutter : public juce::dsp::ProcessorBase
{
public:
    static constexpr int maxDelaySamples = 10000;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    // Phases 0, follower cleared, amount ramps snapped; the delay line keeps its contents.
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setRates (float wowHz, float flutterHz) noexcept;
    // Wow amount 0..1 scales the delay; the flutter amount 0..1 sets the phase-modulation
    // index (0.9 rad at 1). Both glide over 50 ms.
    void setModAmounts (float wowAmount, float flutterAmount) noexcept;

    // The wow phase at the end of the latest block (0..1), for a display.
    float getLastWowPhase() const noexcept { return gen.lastWowPhase; }
    // The largest delay in samples: 0.1 x min (50 ms, 10000 samples).
    float getDepthSamples() const noexcept { return depthSamples; }
    // The delay in samples applied to the last sample of the latest block.
    float getLastDelay() const noexcept { return lastDelay; }

private:
    WowFltrWaveGen gen;
    WowFltrWaveGen::Scratch scratch;
    FastDelayLine delayLine { maxDelaySamples };
    std::vector<int> wholeDelays; // for a line not in stereo step: the delays' whole samples
    std::vector<float> fractions; // and their fractions
    float depthSamples = 0.1f * 0.05f * 44100.0f;
    float lastDelay = 0.0f;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
