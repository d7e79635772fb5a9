// First-order crossovers whose bands add up to an all-pass of the input, so the
// lanes' bands recombine with a flat magnitude response. The low band is the
// square of a one-pole low-pass, the high band the all-pass minus the low band.
// A change of cutoff glides linearly in Hz over a fixed time, the same at every block
// size; while it glides the coefficients are worked out every 32 samples at most and
// move linearly from sample to sample in between, so automation sounds the same at
// any block size and does not zipper at large ones.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

class BandCrossover
{
public:
    // How long a change of cutoff takes, the same at every block size.
    static constexpr double glideSeconds = 0.05;

    BandCrossover() noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;

    // Low band into `low`, high band into `high`, for the channels present in all
    // three blocks (two at most). `low` or `high` may be the same block as `in`.
    void split (const juce::dsp::AudioBlock<const float>& in,
                const juce::dsp::AudioBlock<float>& low,
                const juce::dsp::AudioBlock<float>& high,
                float cutoffHz, int numSamples) noexcept;

    // Jumps to a cutoff with no glide (for a restart from silence).
    void snapCutoff (float hz) noexcept;

    // Where the glide towards the caller's cutoff stands, and its target.
    float getCurrentCutoff() const noexcept { return cutoff.getCurrentValue(); }
    float getTargetCutoff() const noexcept { return cutoff.getTargetValue(); }
    // The cutoff the filter runs at: in three bands the higher (crossover A) or the
    // lower (B) of the two glides.
    float getSplitCutoff() const noexcept { return coefficientsAt; }
    int getGlideSamples() const noexcept { return glideSamples; }
    float getAllPassCoefficient() const noexcept { return a; }
    float getLowPassGain() const noexcept { return h; }
    float getState (int channel, int index) const noexcept { return state[channel & 1][index % 3]; }

    // Highest cutoff the crossover accepts: above about half the sample rate the
    // coefficient approximations stop describing a stable filter.
    float getMaxCutoff() const noexcept { return 0.45f * sampleRate; }

private:
    friend class BandSplitter;

    // The all-pass coefficient over one stretch of samples: a0 + da x (i + 1) at its
    // sample i, so the stretch ends on the coefficient worked out for its end.
    struct Ramp
    {
        float a0 = 0.0f, da = 0.0f;
    };

    // The next stretch of at most `remaining` samples and the coefficients over it: the
    // whole rest while the cutoffs stand still, at most 32 samples while they glide. With
    // `lower` (three bands) the split cutoffs are the two glides in order.
    static size_t nextStretch (BandCrossover& upper, BandCrossover* lower, size_t remaining,
                               Ramp& upperRamp, Ramp& lowerRamp) noexcept;
    Ramp rampTo (float hz, size_t numSamples) noexcept;
    Ramp holdAt (float hz) noexcept;

    float clampCutoff (float hz) const noexcept;
    void updateCoefficients (float hz) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    float sampleRate = 44100.0f;
    float inverseRate = 1.0f / 44100.0f;
    float omegaScale = juce::MathConstants<float>::twoPi / 44100.0f;
    float omega = 0.0f;
    float a = 0.0f;
    float h = 0.0f;
    float coefficientsAt = 0.0f; // the cutoff a and h stand for
    float state[2][3] {};
    int glideSamples = (int) (glideSeconds * 44100.0);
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

    // Three bands: A splits at the higher cutoff, B splits A's low part at the lower
    // one, and the high band runs through B's all-pass so all three share the same
    // phase. Automation may put the lower crossover above the upper one: the split then
    // takes the two in order, so Lo always gets what lies below both, Mid what lies
    // between and Hi what lies above (where the analyser's two dividers stand). The
    // stored values stay as they are, and the glides pass through the crossing smoothly.
    void split3 (const juce::dsp::ProcessContextReplacing<float>& context,
                 const juce::dsp::AudioBlock<float>& low,
                 const juce::dsp::AudioBlock<float>& mid,
                 const juce::dsp::AudioBlock<float>& high,
                 float lowerCutoffHz, float upperCutoffHz, int numSamples) noexcept;

    // Only the sum of the bands: the input through the all-passes that the bands of
    // split3 (both crossovers) or split2 (crossover A) add up to, in place, with the same
    // cutoff glide. Three multiply-adds a sample instead of a split and a sum; the states
    // are its own, so a splitter serves either the bands or their sum. Each sample is
    // multiplied by gain as it is written (the caller's make-up, without a pass of its own).
    void allPassSum3 (const juce::dsp::AudioBlock<float>& block, float lowerCutoffHz, float upperCutoffHz, int numSamples,
                      float gain) noexcept;
    void allPassSum2 (const juce::dsp::AudioBlock<float>& block, float cutoffHz, int numSamples, float gain) noexcept;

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
