// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BandSplitter.h"

#include <cmath>

namespace
{
constexpr float flushLevel = 1.0e-8f;
constexpr float minCutoffHz = 1.0f;

// Tiny values flush to exact zero; a non-finite state (an overload that slipped
// through) restarts from silence instead of keeping the channel dead.
inline void flush (float& v) noexcept
{
    if (! (std::abs (v) > flushLevel) || ! std::isfinite (v))
        v = 0.0f;
}

inline size_t commonLength (size_t a, size_t b, size_t c, int n) noexcept
{
    return juce::jmin (a, b, c, static_cast<size_t> (juce::jmax (0, n)));
}
} // namespace

BandCrossover::BandCrossover() noexcept
{
    cutoff.reset (glideSteps);
    updateCoefficients (cutoff.getCurrentValue());
}

void BandCrossover::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    const auto rate = static_cast<float> (spec.sampleRate);
    sampleRate = rate > 1000.0f ? rate : 1000.0f;
    inverseRate = 1.0f / sampleRate;
    omegaScale = juce::MathConstants<float>::twoPi * inverseRate;

    glideSteps = static_cast<int> (std::floor (static_cast<double> (sampleRate) * 0.0008));
    cutoff.reset (glideSteps);
    // A cutoff kept from a higher rate may lie beyond this rate's limit.
    cutoff.setCurrentAndTargetValue (clampCutoff (cutoff.getTargetValue()));
    updateCoefficients (cutoff.getCurrentValue());
    reset();
}

void BandCrossover::reset() noexcept
{
    for (auto& channel : state)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
}

float BandCrossover::clampCutoff (float hz) const noexcept
{
    const float top = getMaxCutoff();
    if (! (hz > minCutoffHz)) // also NaN
        return minCutoffHz;
    return hz < top ? hz : top;
}

void BandCrossover::updateCoefficients (float hz) noexcept
{
    // Rational approximations of sin and cos ([7/6] and [6/6] Pade), good to a
    // few 1e-5 in the coefficient up to 0.45 of the sample rate.
    const float w = hz * omegaScale;
    omega = w;
    const float x2 = w * w;
    const float x4 = x2 * x2;
    const float x6 = x4 * x2;

    const float s = w * (11511339840.0f - 1640635920.0f * x2 + 52785432.0f * x4 - 479249.0f * x6)
                  / (11511339840.0f + 277920720.0f * x2 + 3177720.0f * x4 + 18361.0f * x6);
    const float c = (39251520.0f - 18471600.0f * x2 + 1075032.0f * x4 - 14615.0f * x6)
                  / (39251520.0f + 1154160.0f * x2 + 16632.0f * x4 + 127.0f * x6);

    // (sin - 1) / cos = (tan (w/2) - 1) / (tan (w/2) + 1)
    a = (s - 1.0f) / c;
    h = (a + 1.0f) * 0.5f;
}

void BandCrossover::split (const juce::dsp::AudioBlock<const float>& in,
                           const juce::dsp::AudioBlock<float>& low,
                           const juce::dsp::AudioBlock<float>& high,
                           float cutoffHz, int numSamples) noexcept
{
    cutoff.setTargetValue (clampCutoff (cutoffHz));
    updateCoefficients (cutoff.getNextValue());

    const auto channels = juce::jmin (in.getNumChannels(), low.getNumChannels(), high.getNumChannels(), size_t { 2 });
    const auto n = commonLength (in.getNumSamples(), low.getNumSamples(), high.getNumSamples(), numSamples);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        const float* x = in.getChannelPointer (ch);
        float* lo = low.getChannelPointer (ch);
        float* hi = high.getChannelPointer (ch);
        float s1 = state[ch][0], s2 = state[ch][1], s3 = state[ch][2];

        for (size_t i = 0; i < n; ++i)
        {
            const float in0 = x[i];

            const float u = in0 - a * s1;
            const float ap = a * u + s1;
            s1 = u;

            float v = (in0 - s2) * h;
            const float y1 = s2 + v;
            s2 = y1 + v;

            v = (y1 - s3) * h;
            const float y2 = s3 + v;
            s3 = y2 + v;

            lo[i] = y2;
            hi[i] = ap - y2;
        }

        flush (s1);
        flush (s2);
        flush (s3);
        state[ch][0] = s1;
        state[ch][1] = s2;
        state[ch][2] = s3;
    }
}

void BandCrossover::allPass (const juce::dsp::AudioBlock<float>& block, float (&apState)[2], int numSamples) const noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), size_t { 2 });
    const auto n = juce::jmin (block.getNumSamples(), static_cast<size_t> (juce::jmax (0, numSamples)));

    for (size_t ch = 0; ch < channels; ++ch)
    {
        float* x = block.getChannelPointer (ch);
        float s = apState[ch];
        for (size_t i = 0; i < n; ++i)
        {
            const float u = x[i] - a * s;
            x[i] = a * u + s;
            s = u;
        }
        flush (s);
        apState[ch] = s;
    }
}

//==============================================================================
void BandSplitter::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    upper.prepare (spec);
    lower.prepare (spec);
    reset();
}

void BandSplitter::reset() noexcept
{
    upper.reset();
    lower.reset();
    allPassState[0] = allPassState[1] = 0.0f;
}

void BandCrossover::snapCutoff (float hz) noexcept
{
    cutoff.setCurrentAndTargetValue (clampCutoff (hz));
    updateCoefficients (cutoff.getCurrentValue());
}

void BandSplitter::resetAt (float lowerCutoffHz, float upperCutoffHz) noexcept
{
    reset();
    upper.snapCutoff (upperCutoffHz);
    lower.snapCutoff (lowerCutoffHz);
}

void BandSplitter::split2 (const juce::dsp::ProcessContextReplacing<float>& context,
                           const juce::dsp::AudioBlock<float>& low,
                           const juce::dsp::AudioBlock<float>& high,
                           float cutoffHz, int numSamples) noexcept
{
    upper.split (context.getInputBlock(), low, high, cutoffHz, numSamples);
}

void BandSplitter::split3 (const juce::dsp::ProcessContextReplacing<float>& context,
                           const juce::dsp::AudioBlock<float>& low,
                           const juce::dsp::AudioBlock<float>& mid,
                           const juce::dsp::AudioBlock<float>& high,
                           float lowerCutoffHz, float upperCutoffHz, int numSamples) noexcept
{
    const auto& in = context.getInputBlock();
    upper.split (in, low, high, upperCutoffHz, numSamples);
    lower.split (low, low, mid, lowerCutoffHz, numSamples);

    // Only the channels the splits wrote; the high band gets B's phase too.
    const auto channels = juce::jmin (in.getNumChannels(), low.getNumChannels(), high.getNumChannels(), size_t { 2 });
    const auto n = commonLength (in.getNumSamples(), low.getNumSamples(), high.getNumSamples(), numSamples);
    if (channels > 0)
        lower.allPass (high.getSubsetChannelBlock (0, channels), allPassState, static_cast<int> (n));
}
