// Small DSP blocks several effects share: a two-channel biquad, an RMS detector,
// the comb line and delay-time smoother of the dual comb, and the formant table.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "dsp/blocks/FastExp.h"

// Transposed direct form II, a0 = 1, one state pair per channel (two channels at
// most). Defaults pass the signal unchanged.
struct MultiChannelBiquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s2[2] {};
    float s1[2] {};

    // In place on channels 0 and 1; states at or below 1e-8 are flushed after the block.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
};

// Running mean square y = b x^2 + (1 - b) y; channel 0 is replaced by sqrt (y).
struct RmsDetector
{
    float b = 0.001f; // averaging coefficient, set by the owner
    float y = 0.0f;

    void process (const juce::dsp::AudioBlock<float>& block) noexcept;
};

// Storage and read state of one delay line of the dual comb filter. The filter
// owns the read and write rules; this holds the buffers and their state.
struct CombLine
{
    static constexpr int numChannels = 2;

    float sampleRate = 44100.0f;
    juce::HeapBlock<char> storage;
    juce::dsp::AudioBlock<float> buffer;     // numChannels x floor (0.5 x sampleRate)
    int writePosition[numChannels] {};
    float state[numChannels] {};             // previous interpolator output per channel
    int delayWhole = 1000;                   // integer part of the delay in samples
    float coefficient = 0.0f;                // interpolation coefficient
    float lastDelay = 0.003f;                // last delay time used, seconds

    // Allocates half a second per channel (sample rate floor 1000 Hz) and clears it.
    // Not for the audio thread.
    void prepare (double rate);
    // Clears the buffers and both interpolator states.
    void reset() noexcept;
};

// Two cascaded one-pole stages per channel. The coefficient is
// min (1, base + k x |s1 - s2|): large jumps move fast, small ones glide at the
// base rate; with k = 0 it is the fixed coefficient min (1, base).
struct SmoothTwoPoleAdaptiveState
{
    float k = 0.0f;
    float base = 1.0f;
    float s1[2] {};
    float s2[2] {};
};

// In place on channels 0 and 1.
void smoothTwoPoleAdaptive (SmoothTwoPoleAdaptiveState& state, const juce::dsp::AudioBlock<float>& block) noexcept;

// First three formants of five vowels for three voices, and each vowel's formant gains.
struct FormantTable
{
    static constexpr int numVowels = 5;
    static constexpr int numVoices = 3;
    static const float rows[numVowels * 4][3];

    // A vowel outside 0..4 reads vowel 0; a voice outside 0..2 reads voice 0.
    static void getFormants (int vowel, int voice, float frequencies[3], float gains[3]) noexcept;
};
