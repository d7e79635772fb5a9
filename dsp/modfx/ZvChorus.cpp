// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvChorus.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace modfx
{
float chorusRateHz (float v) noexcept
{
    return (std::pow (64.0f, v) - 1.0f) / 63.0f * 2.9f + 0.1f;
}

} // namespace modfx

namespace
{
// A setting that is no number would reach the delay line's index arithmetic.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

int roundUpToFour (int n) noexcept { return (juce::jmax (1, n) + 3) & ~3; }
} // namespace

ZvChorus::ZvChorus()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;
    // Raised sine starting at its minimum; a peaked curve with a flat start.
    shapes[0].initialise ([] (float p) { return 0.5f * std::sin (twoPi * (p - 0.25f)) + 0.5f; }, 0.0f, 1.0f);
    shapes[1].initialise ([] (float p) { return 1.0f - std::abs (std::sin (pi * (p + 0.5f))); }, 0.0f, 1.0f);

    phasor.rampSeconds = 0.04f;
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
}

void ZvChorus::setRate (float hz) noexcept
{
    rate = finiteOr (hz, 0.1f);
    updateParameters();
}

void ZvChorus::setDelay (float ms) noexcept { baseDelayMs = juce::jlimit (1.0f, 100.0f, finiteOr (ms, 1.0f)); }

void ZvChorus::setDepth (float x) noexcept
{
    depth = 0.98f * juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f)) + 0.01f;
    updateParameters();
}

void ZvChorus::setFeedback (float x) noexcept
{
    const float v = juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f));
    feedbackGain = 0.9f * v * v;
    updateParameters();
}

void ZvChorus::setStereo (float x) noexcept
{
    phasor.stereoOffset.setTargetValue (0.5f * juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f)));
}

void ZvChorus::setMix (float x) noexcept
{
    wetProportion = juce::jlimit (0.0f, 0.5f, 0.5f * finiteOr (x, 0.0f));
    updateParameters();
}

void ZvChorus::setShape (int index) noexcept { shape = juce::jlimit (0, (int) shapes.size() - 1, index); }

void ZvChorus::setHighPass (float x) noexcept
{
    hpCutoff = sharedTable->curve (modfx::hpCutoffCurveIndex) (x);
    applyCutoffs();
}

void ZvChorus::setLowPass (float x) noexcept
{
    lpCutoff = sharedTable->curve (modfx::lpCutoffCurveIndex) (x);
    applyCutoffs();
}

void ZvChorus::applyCutoffs() noexcept
{
    highPass.setCutoffFrequency (dspcore::safeCutoff (hpCutoff, sampleRate));
    lowPass.setCutoffFrequency (dspcore::safeCutoff (lpCutoff, sampleRate));
}

void ZvChorus::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

void ZvChorus::updateParameters() noexcept
{
    phasor.setRate (finiteOr (rate, 0.1f));
    depthRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (depth, 0.0f)) * 0.99999f);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, finiteOr (wetProportion, 0.0f)));
    const float delayMs = juce::jlimit (1.0f, 100.0f, finiteOr (baseDelayMs, 1.0f));
    const float fb = juce::jlimit (0.0f, 0.9f, finiteOr (feedbackGain, 0.0f));
    for (size_t ch = 0; ch < 2; ++ch)
    {
        baseDelayRamp[ch].setTargetValue (delayMs);
        feedbackRamp[ch].setTargetValue (fb);
    }
}

void ZvChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    samplesPerMs = sampleRate / 1000.0f;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    phasor.rampSeconds = 0.04f;
    phasor.prepare (spec);
    phasor.increment.reset ((int) std::floor (0.04 * spec.sampleRate));

    const juce::dsp::ProcessSpec own { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };
    highPass.prepare (own);
    lowPass.prepare (own);
    hpCutoff = 20.0f;
    lpCutoff = 20000.0f;
    applyCutoffs();

    delayLine.prepare (own);
    mixer.prepare (own);
    dryStore.setSize (numChannels, juce::jmax (1, maxBlock), false, false, true);
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));

    const int modLength = roundUpToFour (maxBlock);
    if (modBuffer.getNumSamples() != modLength)
        modBuffer.setSize (2, modLength);

    prepared = true;
    updateParameters();
    reset();
}

void ZvChorus::reset()
{
    feedbackMemory.fill (0.0f);
    delayLine.reset();
    mixer.reset();
    phasor.reset();

    const int steps = (int) std::floor (0.05 * (double) sampleRate);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        baseDelayRamp[ch].reset (steps);
        feedbackRamp[ch].reset (steps);
    }
    depthRamp.reset (steps);

    highPass.reset();
    lowPass.reset();
}

void ZvChorus::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (context.isBypassed || ! prepared)
        return;

    auto& whole = context.getOutputBlock();
    const int n = juce::jmin ((int) whole.getNumSamples(), maxBlock);
    const int channels = juce::jmin ((int) whole.getNumChannels(), numChannels);
    if (n <= 0 || channels <= 0)
        return;

    auto block = whole.getSubsetChannelBlock (0, (size_t) channels).getSubBlock (0, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> own (block);

    mixer.pushDrySamples (block);

    TptOnePole::processCascade (highPass, lowPass, own);

    juce::dsp::AudioBlock<float> mod (modBuffer);
    phasor.render (mod, n);

    const auto& curve = shapes[(size_t) shape];
    for (int ch = 0; ch < channels; ++ch)
    {
        float* m = modBuffer.getWritePointer (ch);
        curve.process (m, m, (size_t) n);
    }

    if (depthRamp.isSmoothing())
        for (int i = 0; i < n; ++i)
        {
            const float d = depthRamp.getNextValue();
            for (int ch = 0; ch < channels; ++ch)
                modBuffer.getWritePointer (ch)[i] *= d;
        }
    else
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::multiply (modBuffer.getWritePointer (ch), depthRamp.getTargetValue(), n);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* m = modBuffer.getReadPointer (ch);
        float* x = block.getChannelPointer ((size_t) ch);
        // Ramps, ring and echo in locals for the loop.
        auto baseRamp = baseDelayRamp[(size_t) ch];
        auto fbRamp = feedbackRamp[(size_t) ch];
        auto ring = delayLine.ring (ch);
        float memory = feedbackMemory[(size_t) ch];
        const float perMs = samplesPerMs;

        const auto step = [&] (int i, float base, float feedback)
        {
            const float delayMs = juce::jmax (sweepMs * m[i] + base, 1.0f);
            const float in = x[i];
            ring.push (in - memory);
            // Past about 200 kHz the longest delays exceed the line; clamp here as the line would.
            const float delay = juce::jmin (delayMs * perMs, (float) maxDelaySamples);
            const float y = ring.pop (delay);
            x[i] = 1.15f * y + 0.15f * in;
            memory = y * feedback;
        };
        if (baseRamp.isSmoothing() || fbRamp.isSmoothing())
            for (int i = 0; i < n; ++i)
            {
                const float base = baseRamp.getNextValue();
                step (i, base, fbRamp.getNextValue());
            }
        else
        {
            // Steady ramps: the same values without two ramp steps per sample.
            const float base = baseRamp.getTargetValue(), feedback = fbRamp.getTargetValue();
#if defined(__SSE2__)
            // The delays four at a time first (step's clamps: max (c, v) and min (c, v) in
            // this operand order pick as jmax (v, c) and jmin (v, c) do, a NaN included),
            // then the line.
            float* delays = modBuffer.getWritePointer (ch);
            const float top = (float) maxDelaySamples;
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const __m128 ms = _mm_max_ps (_mm_set1_ps (1.0f),
                                              _mm_add_ps (_mm_mul_ps (_mm_set1_ps (sweepMs), _mm_loadu_ps (delays + i)), _mm_set1_ps (base)));
                _mm_storeu_ps (delays + i, _mm_min_ps (_mm_set1_ps (top), _mm_mul_ps (ms, _mm_set1_ps (perMs))));
            }
            for (; i < n; ++i)
                delays[i] = juce::jmin (juce::jmax (sweepMs * delays[i] + base, 1.0f) * perMs, top);
            for (i = 0; i < n; ++i)
            {
                const float in = x[i];
                ring.push (in - memory);
                const float y = ring.pop (delays[i]);
                x[i] = 1.15f * y + 0.15f * in;
                memory = y * feedback;
            }
#else
            for (int i = 0; i < n; ++i)
                step (i, base, feedback);
#endif
        }

        delayLine.commit (ch, ring);
        baseDelayRamp[(size_t) ch] = baseRamp;
        feedbackRamp[(size_t) ch] = fbRamp;
        feedbackMemory[(size_t) ch] = dspcore::flushTiny (memory);
    }

    block.multiplyBy (1.1f);
    mixer.mixWetSamples (block);

    highPass.snapToZero();
    lowPass.snapToZero();
}
