// Frequency shifter: each channel becomes its analytic signal through a complex filter
// (12 complex one-poles in parallel that pass positive and reject negative frequencies),
// is rotated by a running phase, and goes through a second such filter, whose real part
// is the output: every component moves by the same number of hertz, and what the
// rotation pushes below 0 Hz is removed rather than folded back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

class FreqShifterChannel
{
public:
    static constexpr int numSections = 12;
    static constexpr int maxChannels = 2;

    // Coefficients for this rate scaled by gain; states cleared.
    void prepare (const juce::dsp::ProcessSpec& spec, float gain) noexcept;
    void reset() noexcept;

    // s_k = z_k s_k + r_k x; returns (sum Re s_k + direct x, sum Im s_k).
    std::pair<float, float> processReal (float x, int channel) noexcept;
    // The same with a complex input.
    std::pair<float, float> processComplex (float ure, float uim, int channel) noexcept;

    // Magnitude of the response at f Hz (negative f: negative frequencies), for tests.
    float magnitudeAt (double hz, double sampleRate) const noexcept;

#if defined(__SSE2__)
    // One channel's states in registers for a run of samples: the same arithmetic as
    // processReal and processComplex, four sections to a register.
    struct Lanes
    {
        __m128 re[3], im[3];
    };
    Lanes lanes (int channel) const noexcept;
    void keep (int channel, const Lanes& l) noexcept;
    inline std::pair<float, float> stepReal (Lanes& l, float x) const noexcept;
    // processComplex's real output only (both states advance).
    inline float stepComplexReal (Lanes& l, float ure, float uim) const noexcept;
#endif

private:
    alignas (16) std::array<float, numSections> zr {}, zi {}, rr {}, ri {};
    alignas (16) std::array<std::array<float, numSections>, maxChannels> sr {}, si {};
    float direct = 0.0f;
};

class FreqShifterCore : public juce::dsp::ProcessorBase
{
public:
    FreqShifterCore();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Coarse and fine knobs 0..1 (0.5: no shift); they glide over a few blocks.
    void setControls (float coarse, float fine) noexcept;
    void setGainDecibels (float dB) noexcept;
    void setWetProportion (float w) noexcept;
    void muteWet() noexcept { setWetProportion (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Shift in Hz of a coarse and a fine control value.
    static float shiftHz (float coarse, float fine) noexcept;

    float getShiftHz() const noexcept { return shift; }
    float getWetProportion() const noexcept { return mixer.getWetMixProportion(); }
    float getGainTarget() const noexcept { return outputGain.getGainLinear(); }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    FreqShifterChannel analyser, resynth;
    Ramp coarse, fine;
    juce::dsp::Gain<float> outputGain;
    BlockDryWetMixer mixer { 512 };
    juce::AudioBuffer<float> dryStore;
    double phase = 0.0, phaseStep = 0.0;
    float shift = 0.0f;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
