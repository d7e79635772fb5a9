// First-order crossovers whose bands add up to an all-pass of the input, so the
// lanes' bands recombine with a flat magnitude response. The low band is the
// square of a one-pole low-pass, the high band the all-pass minus the low band.
// Cutoffs glide linearly, one step per call, over floor (0.0008 x rate) calls.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

class BandCrossover
{
public:
    BandCrossover() noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;

    // Low band into `low`, high band into `high`, for the channels present in all
    // three blocks (two at most). `low` or `high` may be the same block as `in`.
    void split (const juce::dsp::AudioBlock<const float>& in,
                const juce::dsp::AudioBlock<float>& low,
                const juce::dsp::AudioBlock<float>& high,
                float cutoffHz, int numSamples) noexcept;

    // First-order all-pass with this crossover's current coefficient, in place.
    void allPass (const juce::dsp::AudioBlock<float>& block, float (&state)[2], int numSamples) const noexcept;

    // One glide step towards cutoffHz and the coefficients for it: what split does
    // before it filters, for callers that run the recursions themselves.
    void advanceCutoff (float cutoffHz) noexcept;

    // Jumps to a cutoff with no glide (for a restart from silence).
    void snapCutoff (float hz) noexcept;

    float getCurrentCutoff() const noexcept { return cutoff.getCurrentValue(); }
    float getTargetCutoff() const noexcept { return cutoff.getTargetValue(); }
    int getGlideBlocks() const noexcept { return glideSteps; }
    float getAllPassCoefficient() const noexcept { return a; }
    float getLowPassGain() const noexcept { return h; }
    float getState (int channel, int index) const noexcept { return state[channel & 1][index % 3]; }

    // Highest cutoff the crossover accepts: above about half the sample rate the
    // coefficient approximations stop describing a stable filter.
    float getMaxCutoff() const noexcept { return 0.45f * sampleRate; }

private:
    friend class BandSplitter;
    float clampCutoff (float hz) const noexcept;
    void updateCoefficients (float hz) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    float sampleRate = 44100.0f;
    float inverseRate = 1.0f / 44100.0f;
    float omegaScale = juce::MathConstants<float>::twoPi / 44100.0f;
    float omega = 0.0f;
    float a = 0.0f;
    float h = 0.0f;
    float state[2][3] {};
    int glideSteps = 35;
    float coefficientsAt = -1.0f; // the settled cutoff a and h were computed for, or -1
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cutoff { 1000.0f };
};

class BandSplitter
{
public:
    BandSplitter() noexcept = default;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    // Clears the filter states; the cutoffs keep their values.
    void reset() noexcept;
    // Clears the states and jumps to the given cutoffs (in two bands only the upper,
    // crossover A, is used): a new wiring starts from silence with no glide.
    void resetAt (float lowerCutoffHz, float upperCutoffHz) noexcept;

    // Two bands from the context's block at one cutoff (crossover A).
    void split2 (const juce::dsp::ProcessContextReplacing<float>& context,
                 const juce::dsp::AudioBlock<float>& low,
                 const juce::dsp::AudioBlock<float>& high,
                 float cutoffHz, int numSamples) noexcept;

    // Three bands: A splits at the upper cutoff, B splits A's low part at the lower
    // cutoff, and the high band runs through B's all-pass so all three share the
    // same phase. The cutoffs are not reordered.
    void split3 (const juce::dsp::ProcessContextReplacing<float>& context,
                 const juce::dsp::AudioBlock<float>& low,
                 const juce::dsp::AudioBlock<float>& mid,
                 const juce::dsp::AudioBlock<float>& high,
                 float lowerCutoffHz, float upperCutoffHz, int numSamples) noexcept;

    // Only the sum of the bands: the input through the all-passes that the bands of
    // split3 (both crossovers) or split2 (crossover A) add up to, in place, with the same
    // cutoff glide. Three multiply-adds a sample instead of a split and a sum; the states
    // are its own, so a splitter serves either the bands or their sum.
    void allPassSum3 (const juce::dsp::AudioBlock<float>& block, float lowerCutoffHz, float upperCutoffHz, int numSamples) noexcept;
    void allPassSum2 (const juce::dsp::AudioBlock<float>& block, float cutoffHz, int numSamples) noexcept;

    // Takes over the sum road's states from a splitter whose bands were made from the same
    // input (the sum of the bands' all-pass states is the sum road's state), with its
    // cutoffs and glide; threeBands says whether crossover B was in use.
    void takeSumStatesFrom (const BandSplitter& bands, bool threeBands) noexcept;

    const BandCrossover& crossoverA() const noexcept { return upper; }
    const BandCrossover& crossoverB() const noexcept { return lower; }
    float getHighAllPassState (int channel) const noexcept { return allPassState[channel & 1]; }

private:
    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    BandCrossover upper;
    BandCrossover lower;
    float allPassState[2] {};
    float sumState[2][2] {}; // per channel: crossover A's and crossover B's all-pass
};
