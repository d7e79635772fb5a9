// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvVibrato.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// The fallback must come before a clamp: jlimit compares, and a NaN fails both comparisons and
// would pass through into the ramp.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

ZvVibrato::ZvVibrato()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // The sine is first raised to 0..1, so pow with a fractional exponent gets no negative base.
    // Phase 0.25 gives 1, phase 0.75 gives 0 and phase 0 gives 0.5^0.7, about 0.62.
    shapes[0].initialise ([] (float p) { return std::pow (0.5f * std::sin (twoPi * p) + 0.5f, 0.7f); }, 0.0f, 1.0f);
    // A triangle peaking at phase 0.5, its flanks bent by the exponent: phase 0.25 gives 0.5^1.5,
    // about 0.35.
    shapes[1].initialise ([] (float p) { return std::pow (p <= 0.5f ? 2.0f * p : 2.0f - 2.0f * p, 1.5f); }, 0.0f, 1.0f);
    phasor.rampSeconds = 0.05f;
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
}

void ZvVibrato::setCutoffs (float highPassHz, float lowPassHz) noexcept
{
    highPass.setCutoffFrequency (dspcore::safeCutoff (highPassHz, sampleRate));
    lowPass.setCutoffFrequency (dspcore::safeCutoff (lowPassHz, sampleRate));
}

void ZvVibrato::updateParameters() noexcept
{
    phasor.setRate (finiteOr (rate, 0.1f));
    depthRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (depth, minDepth)) * 0.99999f);
}

// The sample rate is stored first because setCutoffs reads it. Cutoffs go back to 20 Hz and 20 kHz
// here, so a caller sets its own after this call. updateParameters comes before reset, which snaps
// the depth ramp to the target just set.
void ZvVibrato::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    samplesPerMs = sampleRate * 0.001f;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    phasor.rampSeconds = 0.05f;
    phasor.prepare (spec);

    const juce::dsp::ProcessSpec own { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };
    highPass.prepare (own);
    lowPass.prepare (own);
    setCutoffs (20.0f, 20000.0f);
    delayLine.prepare (own);
    // Two channels even for mono, since the delay loops in process write both.
    modBuffer.setSize (2, juce::jmax (1, maxBlock), false, true, true);

    prepared = true;
    updateParameters();
    reset();
}

void ZvVibrato::reset()
{
    delayLine.reset();
    phasor.reset();
    // Resetting with a step count also jumps to the target, so no old glide survives. At 48 kHz
    // the ramp takes 2400 steps.
    depthRamp.reset ((int) std::floor (0.05 * (double) sampleRate));
    highPass.reset();
    lowPass.reset();
}

void ZvVibrato::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;

    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        const int channels = (int) block.getNumChannels();
        juce::dsp::ProcessContextReplacing<float> own (block);
        TptOnePole::processCascade (highPass, lowPass, own);

        // The phasor fills channel 1 only for a two-channel buffer, which this one is.
        juce::dsp::AudioBlock<float> mod (modBuffer);
        phasor.render (mod, n);

        // Read once per piece, so a new shape starts at a piece boundary. setShape keeps the index
        // within the array.
        const auto& curve = shapes[(size_t) shape];
        float* m0 = modBuffer.getWritePointer (0);
        float* m1 = modBuffer.getWritePointer (1);
        curve.process (m0, m0, (size_t) n);
        if (channels > 1)
            curve.process (m1, m1, (size_t) n);

        // Delay in samples: max (7 m, 1) ms, m the shaped LFO times the depth.
        const float limit = (float) maxDelaySamples, perMs = samplesPerMs;
        auto depth = depthRamp; // a local copy for the loop
        int i = 0;
#if defined(__SSE2__)
        // A steady depth: four at a time, max (c, v) and min (c, v) in this operand order
        // picking as jmax (v, c) and jmin (v, c) do, a NaN included.
        if (! depth.isSmoothing())
        {
            // With 44.1 samples per ms, a depth of 0.25 and a curve value of 1 give 1.75 ms, about
            // 77.2 samples. A curve value of 0.5 gives 0.875 ms, which is raised to 1 ms, 44.1
            // samples.
            const __m128 scale = _mm_set1_ps (7.0f * depth.getTargetValue());
            const auto delays = [&] (float* m)
            {
                const __m128 ms = _mm_max_ps (_mm_set1_ps (1.0f), _mm_mul_ps (scale, _mm_loadu_ps (m + i)));
                _mm_storeu_ps (m + i, _mm_min_ps (_mm_set1_ps (limit), _mm_mul_ps (ms, _mm_set1_ps (perMs))));
            };
            for (; i + 4 <= n; i += 4)
            {
                delays (m0);
                delays (m1);
            }
        }
#endif
        // Finishes what the groups of four left, samples 8 and 9 of 10, or does the whole piece
        // while the depth glides.
        for (; i < n; ++i)
        {
            // One ramp step per sample serves both channels; a step per channel would double the
            // glide's speed.
            const float d = depth.getNextValue();
            m0[i] = juce::jmin (juce::jmax (7.0f * d * m0[i], 1.0f) * perMs, limit);
            m1[i] = juce::jmin (juce::jmax (7.0f * d * m1[i], 1.0f) * perMs, limit);
        }
        // Without this copy back, the next piece would start the glide again from the old value.
        depthRamp = depth;

        for (int ch = 0; ch < channels; ++ch)
        {
            const float* m = modBuffer.getReadPointer (ch);
            float* x = block.getChannelPointer ((size_t) ch);
            auto ring = delayLine.ring (ch);
            const float g = gain;
            for (int i = 0; i < n; ++i)
            {
                // The sample is pushed before the read, so the delay counts back from the current
                // sample.
                ring.push (x[i]);
                x[i] = ring.pop (m[i]) * g;
            }
            delayLine.commit (ch, ring);
        }

        highPass.snapToZero();
        lowPass.snapToZero();
    });
}
