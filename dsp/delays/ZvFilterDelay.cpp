// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvFilterDelay.h"

#include <cmath>

// Turns the echo engine in ZvDelayCore into a filter delay by running a band-pass inside its loop.
// The setters only move targets; the first callback in process steps centre and Q and designs one
// set of coefficients for both channels. That design has to come before the steps are built,
// because each Step copies the coefficients when constructed.
void BandpassBiquad::setFrequency (float hz) noexcept
{
    const float Q = juce::jmax (0.01f, q.getNextValue());
    const float f = dspcore::safeCutoff (juce::jmax (20.0f, hz), (double) sampleRate);
    const float K = 1.0f / std::tan (juce::MathConstants<float>::pi * f * inverseRate);
    const float d = 1.0f / Q;
    const float e = 1.0f / (d * K + 1.0f + K * K);
    b0 = e * K * d;
    // With b1 at zero and b2 = -b0 the zeros lie at 0 Hz and half the sample rate, so a constant
    // offset cannot build up through the repeats.
    b1 = 0.0f;
    b2 = -e * K * d;
    a1 = 2.0f * e * (1.0f - K * K);
    a2 = (1.0f - d * K + K * K) * e;
}

float ZvFilterDelay::centreHz (float x) noexcept
{
    const float c = std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f;
    // Interpolating logarithms makes equal knob steps equal frequency ratios: 0.5 gives sqrt (50 *
    // 12000), about 775 Hz.
    return std::exp (std::log (50.0f) + c * (std::log (12000.0f) - std::log (50.0f)));
}

float ZvFilterDelay::qForWidth (float x) noexcept
{
    return (std::pow (128.0f, 1.0f - x) - 1.0f) / 127.0f * 1.55f + 0.05f;
}

ZvFilterDelay::ZvFilterDelay()
{
    widthCurve.initialise ([] (float x) { return qForWidth (x); }, 0.0f, 1.0f);
}

void ZvFilterDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    ZvDelayCore::prepare (spec);
    band.sampleRate = juce::jmax (sampleRate, 1000.0f);
    band.inverseRate = 1.0f / band.sampleRate;
    band.q.reset ((int) std::floor (band.sampleRate * 0.01f));
    band.glide = 0.01f;
    reset();
}

void ZvFilterDelay::reset()
{
    ZvDelayCore::reset();
    band.q.setCurrentAndTargetValue (band.q.getTargetValue());
    // The band restarts from its lowest centre and glides up.
    band.smoothedFrequency = 0.0f;
    for (int c = 0; c < 2; ++c)
        band.s1[c] = band.s2[c] = 0.0f;
}

void ZvFilterDelay::setFrequency (float x) noexcept { band.targetFrequency = centreHz (x); }

void ZvFilterDelay::setWidth (float x) noexcept
{
    band.q.setTargetValue (widthCurve (std::isfinite (x) ? x : 0.0f));
}

void ZvFilterDelay::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto pre = [this] (juce::dsp::AudioBlock<float>&, int) noexcept
    {
        // From 0 towards 500 Hz the first calls give 5 and 9.95 Hz, which setFrequency raises to
        // 20 Hz.
        band.smoothedFrequency += (band.targetFrequency - band.smoothedFrequency) * band.glide;
        band.setFrequency (band.smoothedFrequency);
    };
    processWith (context, pre, [this] (int c) noexcept { return BandpassBiquad::Step (band, c); },
                 [] (juce::dsp::AudioBlock<float>&, int) noexcept {});
}
