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
// Figure F as a few sines and cosines of angles made from t and s, then a sum of them. A
// block takes it in three passes: the angles and the sums in loops the compiler
// vectorises, the library calls in a loop of their own that holds nothing else across
// them. A point alone runs the same steps, so both give the same bits.
template <int F>
struct Figure;

template <>
struct Figure<0>
{
    static constexpr int angles = 2, waves = 2;
    static void angle (float t, float s, float* a) noexcept { a[0] = t + s, a[1] = 2.0f * t; }
    static void wave (const float* a, float* w) noexcept { w[0] = std::sin (a[0]), w[1] = std::sin (a[1]); }
    static void point (const float* w, float& x, float& y) noexcept { x = w[0], y = w[1]; }
};

template <>
struct Figure<1>
{
    static constexpr int angles = 2, waves = 2;
    static void angle (float t, float s, float* a) noexcept { a[0] = t + s, a[1] = t - s; }
    static void wave (const float* a, float* w) noexcept { w[0] = std::cos (a[0]), w[1] = std::sin (a[1]); }
    static void point (const float* w, float& x, float& y) noexcept
    {
        x = w[0] * w[0] * w[0];
        y = w[1] * w[1] * w[1];
    }
};

template <>
struct Figure<2>
{
    static constexpr int angles = 3, waves = 4;
    static void angle (float t, float s, float* a) noexcept { a[0] = t + s, a[1] = t - s, a[2] = -2.000003f * t; }
    static void wave (const float* a, float* w) noexcept
    {
        w[0] = std::cos (a[0]), w[1] = std::sin (a[1]), w[2] = std::cos (a[2]), w[3] = std::sin (a[2]);
    }
    static void point (const float* w, float& x, float& y) noexcept
    {
        x = 0.666667f * w[0] + 0.333333f * w[2];
        y = 0.666667f * w[1] + 0.333333f * w[3];
    }
};

template <>
struct Figure<3>
{
    static constexpr int angles = 3, waves = 3;
    static void angle (float t, float s, float* a) noexcept { a[0] = t, a[1] = t + s, a[2] = t - s; }
    static void wave (const float* a, float* w) noexcept
    {
        w[0] = std::cos (a[0]), w[1] = std::cos (a[1]), w[2] = std::sin (a[2]);
    }
    static void point (const float* w, float& x, float& y) noexcept
    {
        const float r = 0.7f * w[0] + 0.3f;
        x = w[1] * r;
        y = w[2] * r;
    }
};

template <>
struct Figure<4>
{
    static constexpr int angles = 2, waves = 2;
    static void angle (float t, float s, float* a) noexcept { a[0] = t + s, a[1] = t - s; }
    static void wave (const float* a, float* w) noexcept { w[0] = std::cos (a[0]), w[1] = std::sin (a[1]); }
    static void point (const float* w, float& x, float& y) noexcept { x = w[0], y = w[1]; }
};

template <>
struct Figure<5>
{
    static constexpr int angles = 3, waves = 4;
    static void angle (float t, float s, float* a) noexcept { a[0] = t + s, a[1] = t - s, a[2] = 4.0f * t; }
    static void wave (const float* a, float* w) noexcept
    {
        w[0] = std::cos (a[0]), w[1] = std::sin (a[1]), w[2] = std::cos (a[2]), w[3] = std::sin (a[2]);
    }
    static void point (const float* w, float& x, float& y) noexcept
    {
        x = 0.8f * w[0] - 0.2f * w[2];
        y = 0.8f * w[1] - 0.2f * w[3];
    }
};

template <int F>
inline void tracePoint (float t, float s, float& x, float& y) noexcept
{
    float a[Figure<F>::angles], w[Figure<F>::waves];
    Figure<F>::angle (t, s, a);
    Figure<F>::wave (a, w);
    Figure<F>::point (w, x, y);
}

// x holds phases 0..1 and y the deformations; both become the figure's coordinates times
// size (when scaled) and halved. lanes: seven blocks of stride floats of scratch. last
// gets the block's last point before halving.
template <int F, bool scaled>
void traceBlock (float* x, float* y, int n, float* lanes, size_t stride, float size,
                 TwodLfoCore::Published& last) noexcept
{
    using Fig = Figure<F>;
    float* const angleLanes = lanes;
    float* const waveLanes = lanes + 3 * stride;
    const float twoPi = juce::MathConstants<float>::twoPi;

    for (int i = 0; i < n; ++i)
    {
        float a[Fig::angles];
        Fig::angle (twoPi * x[i], y[i], a);
        for (int k = 0; k < Fig::angles; ++k)
            angleLanes[(size_t) k * stride + (size_t) i] = a[k];
    }

    for (int i = 0; i < n; ++i)
    {
        float a[Fig::angles], w[Fig::waves];
        for (int k = 0; k < Fig::angles; ++k)
            a[k] = angleLanes[(size_t) k * stride + (size_t) i];
        Fig::wave (a, w);
        for (int k = 0; k < Fig::waves; ++k)
            waveLanes[(size_t) k * stride + (size_t) i] = w[k];
    }

    const auto pointAt = [&] (int i, float& px, float& py) noexcept
    {
        float w[Fig::waves];
        for (int k = 0; k < Fig::waves; ++k)
            w[k] = waveLanes[(size_t) k * stride + (size_t) i];
        Fig::point (w, px, py);
        if constexpr (scaled)
        {
            px *= size;
            py *= size;
        }
    };

    for (int i = 0; i < n; ++i)
    {
        float px, py;
        pointAt (i, px, py);
        x[i] = px * 0.5f;
        y[i] = py * 0.5f;
    }
    pointAt (n - 1, last.x, last.y);
}

template <int F>
void traceBlock (float* x, float* y, int n, float* lanes, size_t stride, float size,
                 TwodLfoCore::Published& last) noexcept
{
    if (size != 1.0f)
        traceBlock<F, true> (x, y, n, lanes, stride, size, last);
    else
        traceBlock<F, false> (x, y, n, lanes, stride, size, last);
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
    scratch.assign (7 * xs.size(), 0.0f);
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
    if (shapeRamp.isSmoothing())
        for (int i = 0; i < n; ++i)
            y[i] = w * shapeRamp.getNextValue();
    else
        std::fill (y, y + n, w * shapeRamp.getTargetValue());

    float* lanes = scratch.data();
    const size_t stride = xs.size();
    Published last;
    switch (figure)
    {
        case 0: traceBlock<0> (x, y, n, lanes, stride, size, last); break;
        case 1: traceBlock<1> (x, y, n, lanes, stride, size, last); break;
        case 2: traceBlock<2> (x, y, n, lanes, stride, size, last); break;
        case 3: traceBlock<3> (x, y, n, lanes, stride, size, last); break;
        case 4: traceBlock<4> (x, y, n, lanes, stride, size, last); break;
        default: traceBlock<5> (x, y, n, lanes, stride, size, last); break;
    }
    displayX = last.x;
    displayY = last.y;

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
