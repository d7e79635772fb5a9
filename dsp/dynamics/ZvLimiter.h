// Look-ahead peak limiter: the signal waits L samples in a ring. The largest
// max (threshold, |input|) of the L + 1 samples in the ring, released with the release
// time, is averaged over the same L + 1 samples: each peak is met by a ramp that starts
// as it enters and reaches it exactly as it leaves, and no sample leaves with a gain
// above threshold / |sample|. Input gain before, dry/wet mix with the dry path delayed by L after.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DryWetStage.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

// One-pole coefficient e^(-1 / (time fs)) for an envelope time in seconds.
class EnvDetectorForLimiter
{
public:
    explicit EnvDetectorForLimiter (float sampleRate = 44100.0f, float seconds = 0.01f)
        : rate (sampleRate > 0.0f ? sampleRate : 44100.0f), time (seconds) {}
    virtual ~EnvDetectorForLimiter() = default;

    virtual void setTime (float seconds) noexcept { time = seconds; recompute(); }
    virtual float getTime() const noexcept { return time; }
    virtual void setSampleRate (float sampleRate) noexcept { rate = sampleRate > 0.0f ? sampleRate : 44100.0f; recompute(); }
    virtual float getSampleRate() const noexcept { return rate; }
    virtual void recompute() noexcept
    {
        const float c = std::exp (-1.0f / (time * rate));
        coefficient = std::isfinite (c) ? c : 0.97f;
    }

    float coefficient = 0.97f;

protected:
    float rate, time;
};

class ZvLimiter : public juce::dsp::ProcessorBase
{
public:
    // Covers 99 % of a step in the set time.
    class FastEnvelope final : public EnvDetectorForLimiter
    {
    public:
        using EnvDetectorForLimiter::EnvDetectorForLimiter;
        void recompute() noexcept override
        {
            const float c = std::pow (0.01f, 1.0f / (time * rate));
            coefficient = std::isfinite (c) ? c : 0.009f;
        }
    };

    // The ring holds the look-ahead at every rate up to 384 kHz (0.002 s = 768 samples).
    static constexpr int ringSize = 1024;
    static constexpr double lookaheadSeconds = 0.002;

    ZvLimiter();

    // Clears the ring and the envelope; only a new prepare does.
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    // Snaps the per-block ramps and the mixer; the ring, hold and envelope carry on.
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Normalised threshold and release, one ramp step per call (per block); input gain linear.
    void setParameters (float threshold, float release) noexcept;
    void setInputGain (float linear) noexcept { inputGain.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept { dryWet.setWet (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    void setThreshold (float db) noexcept;
    void setLookahead (double seconds) noexcept;
    static double releaseSeconds (float v) noexcept;

    int getLatencySamples() const noexcept { return lookahead; }
    float getThreshold() const noexcept { return threshold; }
    float getReleaseTime() const noexcept { return release.getTime(); }
    float getGainEnvelope() const noexcept { return envelope; }

private:
    void clear() noexcept;
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    Ramp thresholdRamp { 0.961f }, releaseRamp { 0.5f };
    juce::SmoothedValue<float> inputGain { 1.0f };
    FastEnvelope release { 44100.0f, 0.01f };
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB, ringSize };
    std::vector<float> ring[2];
    std::vector<float> detector, gain;

    double sampleRate = 44100.0;
    float thresholdDb = 0.0f, threshold = 1.0f;
    int lookahead = 44;
    float envelope = 1.0f;
    int writeIndex = 0;

    // The window's largest level: a queue of levels that fall from front to back, each
    // with the sample count it came in at (a later, larger level drops the ones before it).
    std::array<float, ringSize> queueLevel {};
    std::array<std::uint32_t, ringSize> queueAt {};
    int queueFront = 0, queueLength = 0;
    std::uint32_t sampleCount = 0;
    // That level, released: the value now, its ring (by write index) and its running sum
    // over the window, summed afresh once per window so that rounding cannot build up.
    float released = 1.0f;
    std::array<float, ringSize> releasedRing {};
    double releasedSum = 0.0;
    int untilResum = 0;
    int numChannels = 2, maxBlock = 0;
};
