// Formant filter: three parallel band-pass filters at a vowel's first three formants
// (ZvVowelFilter3), whose centres glide from vowel to vowel, followed by an output gain
// and a dry/wet mix (ZvFormant).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/DspBlocks.h"
#include "dsp/blocks/DryWetStage.h"

#include <array>

class ZvVowelFilter3
{
public:
    static constexpr int numBands = 3;
    static constexpr int subBlock = 32;

    // One state-variable band-pass (TPT form) on two channels.
    struct Band
    {
        double sampleRate = 44100.0, inverseRate = 1.0 / 44100.0;
        float target = 500.0f, centre = 0.0f, k = 0.0001f;
        float g = 0.0f, r2 = 1.0f, h = 1.0f;
        float s1[2] {}, s2[2] {};
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain { 1.0f }, q { 1.0f };

        void prepare (double rate);
        void reset() noexcept; // ramps snapped, states cleared; the glided centre stays
        // Filters channels [0, channels) of block in place and applies the gain ramp.
        void process (const juce::dsp::AudioBlock<float>& block) noexcept;
    };

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Targets of vowel 0..4 for voice 0..2.
    void setVowel (int vowel, int voice) noexcept;
    void setGlide (float k) noexcept;
    void setQ (float q) noexcept;

    const Band& getBand (int i) const noexcept { return bands[(size_t) i]; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    std::array<Band, numBands> bands;
    juce::AudioBuffer<float> work; // two channels per band
    double sampleRate = 44100.0;
    int numChannels = 2;
};

class ZvFormant
{
public:
    ZvFormant();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void reset() noexcept;
    void muteWet() noexcept { dryWet.setWet (0.0f); }

    // Once per block from the owner.
    void setVowel (int vowel, int voice) noexcept { filter.setVowel (vowel, voice); }
    void setSmoothing (float seconds) noexcept; // half-life of the formant glide
    void setGainDb (float db) noexcept;
    void setMix (float wet) noexcept { dryWet.setWet (wet); }

    // Glide time in seconds of the Smooth knob x (0.0009 .. 0.6 s).
    static float glideSeconds (float x) noexcept;

    const ZvVowelFilter3& getFilter() const noexcept { return filter; }

private:
    ZvVowelFilter3 filter;
    juce::dsp::Gain<float> gain;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    int maxBlock = 0, numChannels = 2;
};
