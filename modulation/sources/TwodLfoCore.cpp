// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/TwodLfoCore.h"

#include <algorithm>
#include <cmath>

using namespace zvsrc;

float TwodLfoCore::shapeReach (int figure) noexcept
{
    constexpr float pi = juce::MathConstants<float>::pi;
    switch (juce::jlimit (0, numFigures - 1, figure))
    {
        case 0: return 3.14f; // the figure-eight's reach is 3.14, not pi
        case 3: return 2.0f * pi;
        case 5: return pi * 0.5f;
        default: return pi;
    }
}

namespace
{
// Figure F's point; the figure is fixed at compile time so a block's loop carries no
// dispatch per sample.
template <int F>
inline void tracePoint (float t, float s, float& x, float& y) noexcept
{
    if constexpr (F == 0)
    {
        x = std::sin (t + s);
        y = std::sin (2.0f * t);
    }
    else if constexpr (F == 1)
    {
        const float c = std::cos (t + s), d = std::sin (t - s);
        x = c * c * c;
        y = d * d * d;
    }
    else if constexpr (F == 2)
    {
        x = 0.666667f * std::cos (t + s) + 0.333333f * std::cos (-2.000003f * t);
        y = 0.666667f * std::sin (t - s) + 0.333333f * std::sin (-2.000003f * t);
    }
    else if constexpr (F == 3)
    {
        const float r = 0.7f * std::cos (t) + 0.3f;
        x = std::cos (t + s) * r;
        y = std::sin (t - s) * r;
    }
    else if constexpr (F == 4)
    {
        x = std::cos (t + s);
        y = std::sin (t - s);
    }
    else
    {
        x = 0.8f * std::cos (t + s) - 0.2f * std::cos (4.0f * t);
        y = 0.8f * std::sin (t - s) - 0.2f * std::sin (4.0f * t);
    }
}

// In place: x holds phases 0..1, y the deformations; both become the figure's coordinates.
template <int F>
void traceBlock (float* x, float* y, int n) noexcept
{
    const float twoPi = juce::MathConstants<float>::twoPi;
    for (int i = 0; i < n; ++i)
        tracePoint<F> (twoPi * x[i], y[i], x[i], y[i]);
}
} // namespace

void TwodLfoCore::figurePoint (int figure, float t, float s, float& x, float& y) noexcept
{
    switch (juce::jlimit (0, numFigures - 1, figure))
    {
        case 0: tracePoint<0> (t, s, x, y); break;
        case 1: tracePoint<1> (t, s, x, y); break;
        case 2: tracePoint<2> (t, s, x, y); break;
        case 3: tracePoint<3> (t, s, x, y); break;
        case 4: tracePoint<4> (t, s, x, y); break;
        default: tracePoint<5> (t, s, x, y); break;
    }
}

TwodLfoCore::TwodLfoCore() : sharedTable (getSharedTable())
{
    shapeRamp.reset (levelRampSamples (48000.0));
}

void TwodLfoCore::prepare (double sampleRate, int maxBlock)
{
    sampleRateF = juce::jmax ((float) sampleRate, 1000.0f);
    if (! std::isfinite (sampleRateF))
        sampleRateF = 1000.0f;

    juce::dsp::ProcessSpec spec { (double) sampleRateF, (juce::uint32) juce::jmax (maxBlock, 1), 1 };
    phasor.prepare (spec);

    shapeRampSamples = levelRampSamples (sampleRateF);
    shapeRamp.reset (shapeRampSamples);

    xs.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    ys.assign (xs.size(), 0.0f);
    reset();
}

void TwodLfoCore::reset() noexcept
{
    phasor.reset();
    // The Shape knob ramps in again from 0.
    shapeRamp.setCurrentAndTargetValue (0.0f);
    std::fill (xs.begin(), xs.end(), 0.0f);
    std::fill (ys.begin(), ys.end(), 0.0f);
    displayX = displayY = 0.0f;
}

void TwodLfoCore::updateRate (bool synced, float rateBase, float rateSum, float bpm) noexcept
{
    setCycleRate (phasor, sampleRateF, sharedTable->curve (0), synced, rateBase + rateSum, bpm);
}

void TwodLfoCore::syncToHost (const TwodLfoParams& params, float ppq, bool force) noexcept
{
    align (params.synced, params.rate.value, ppq, force);
}

void TwodLfoCore::align (bool synced, float rateBase, float ppq, bool force) noexcept
{
    alignCycle (phasor, sampleRateF, sharedTable->curve (0), synced, rateBase, ppq, force || alignPending);
    alignPending = false;
}

TwodLfoCore::Published TwodLfoCore::process (const TwodLfoParams& params, const TwodLfoModSums& sums, float bpm,
                                             float ppq, bool isPlaying, int n) noexcept
{
    n = juce::jlimit (0, (int) xs.size(), n);
    if (n == 0)
        return {};

    float* x = xs.data();
    float* y = ys.data();

    if (! params.on)
    {
        std::fill (x, x + n, 0.0f);
        std::fill (y, y + n, 0.0f);
        return {};
    }

    // Every field is read once for the whole block.
    const int figure = juce::jlimit (0, numFigures - 1, params.figure - 1);
    const float rateBase = params.rate.value;
    const bool rateModulated = params.rate.modulated;
    updateRate (params.synced, rateBase, sums.rate, bpm);
    shapeRamp.setTargetValue (clampKnob (params.shape.value + sums.shape));
    const float size = clampKnob (params.size.value + sums.size);

    if ((phasor.synced && ! rateModulated && isPlaying) || alignPending)
        align (phasor.synced, rateBase, ppq, false);

    juce::dsp::AudioBlock<float> block (&x, 1, (size_t) n);
    phasor.render (block, n);

    const float w = shapeReach (figure);
    for (int i = 0; i < n; ++i)
        y[i] = w * shapeRamp.getNextValue();

    switch (figure)
    {
        case 0: traceBlock<0> (x, y, n); break;
        case 1: traceBlock<1> (x, y, n); break;
        case 2: traceBlock<2> (x, y, n); break;
        case 3: traceBlock<3> (x, y, n); break;
        case 4: traceBlock<4> (x, y, n); break;
        default: traceBlock<5> (x, y, n); break;
    }

    if (size != 1.0f)
    {
        juce::FloatVectorOperations::multiply (x, size, n);
        juce::FloatVectorOperations::multiply (y, size, n);
    }

    displayX = x[n - 1];
    displayY = y[n - 1];

    juce::FloatVectorOperations::multiply (x, 0.5f, n);
    juce::FloatVectorOperations::multiply (y, 0.5f, n);

    const int k = juce::jmin (n - 1, 35);
    return { x[k], y[k] };
}

void addTwodLfoShapeToPath (juce::Path& path, int figure, juce::Rectangle<float> bounds, float offset, float shape,
                            float amount)
{
    const int v = juce::jlimit (0, TwodLfoCore::numFigures - 1, figure);
    const float s = shape * TwodLfoCore::shapeReach (v);
    for (int i = 0; i <= 100; ++i)
    {
        const float theta = juce::MathConstants<float>::twoPi * (float) i * 0.01f;
        float x = 0.0f, y = 0.0f;
        TwodLfoCore::figurePoint (v, theta, s, x, y);
        const float px = (x * amount * 0.5f + 0.5f) * bounds.getWidth() + offset;
        const float py = (1.0f - (y * amount * 0.5f + 0.5f)) * bounds.getHeight() + offset;
        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }
}
