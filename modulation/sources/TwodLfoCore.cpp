// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/TwodLfoCore.h"

#include "dsp/blocks/FastSine.h"

#include <algorithm>
#include <cmath>

using namespace zvsrc;

// Turns a running phase into two channels that trace a closed figure. process writes phases into
// the X buffer and deformation angles into the Y buffer, then traceBlock overwrites both in place
// with the figure's halved coordinates, so no further buffers are needed. figurePoint and the path
// drawing evaluate the same Figure formulas one point at a time, which keeps the drawn shape in
// step with the rendered one. prepare has to come before process, because it sizes the buffers
// that limit each block.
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
// Four samples at a time in one register; each lane takes the same float steps.
#if defined(__SSE2__)
struct V4
{
    __m128 v;
    // The one-argument constructors stay implicit so that intrinsics can return straight into a V4
    // and plain floats can mix with V4s in the figure formulas.
    V4 (__m128 x) noexcept : v (x) {}
    V4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    // Unaligned access is required: the callers pass positions inside vectors, which carry no
    // 16-byte promise.
    static V4 load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
};
inline V4 operator+ (V4 a, V4 b) noexcept { return _mm_add_ps (a.v, b.v); }
inline V4 operator- (V4 a, V4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
inline V4 operator* (V4 a, V4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
struct SinCosV4
{
    V4 sin, cos;
};
// The compiler drops whichever of the two a figure does not use.
inline SinCosV4 sinCos (V4 a) noexcept
{
    const auto r = sinCos4 (a.v);
    return { r.sin, r.cos };
}
#else
// Offers the same operations as the register version, so the figures compile unchanged. Sines come
// from the standard library here, so the two builds need not agree to the last bit.
struct V4
{
    float v[4];
    V4 (float x = 0.0f) noexcept : v { x, x, x, x } {}
    static V4 load (const float* p) noexcept { V4 r; std::copy (p, p + 4, r.v); return r; }
    void store (float* p) const noexcept { std::copy (v, v + 4, p); }
};
template <typename Op>
inline V4 lanes (V4 a, V4 b, Op op) noexcept
{
    // a is a by-value copy, so it can hold the result without touching the caller's operand.
    for (int j = 0; j < 4; ++j)
        a.v[j] = op (a.v[j], b.v[j]);
    return a;
}
inline V4 operator+ (V4 a, V4 b) noexcept { return lanes (a, b, [] (float p, float q) { return p + q; }); }
inline V4 operator- (V4 a, V4 b) noexcept { return lanes (a, b, [] (float p, float q) { return p - q; }); }
inline V4 operator* (V4 a, V4 b) noexcept { return lanes (a, b, [] (float p, float q) { return p * q; }); }
struct SinCosV4
{
    V4 sin, cos;
};
inline SinCosV4 sinCos (V4 a) noexcept
{
    SinCosV4 r;
    for (int j = 0; j < 4; ++j)
        r.sin.v[j] = std::sin (a.v[j]), r.cos.v[j] = std::cos (a.v[j]);
    return r;
}
#endif
inline V4 sin (V4 a) noexcept { return sinCos (a).sin; }
inline V4 cos (V4 a) noexcept { return sinCos (a).cos; }

// Figure F as a few sines and cosines of angles made from t and s, then a sum of them.
template <int F>
struct Figure;

// Only X takes the deformation; Y depends on t alone. With s = 0 and t = pi/4 the point is (0.707,
// 1).
template <>
struct Figure<0>
{
    static void point (V4 t, V4 s, V4& x, V4& y) noexcept { x = sin (t + s), y = sin (2.0f * t); }
};

template <>
struct Figure<1>
{
    static void point (V4 t, V4 s, V4& x, V4& y) noexcept
    {
        // s enters the two angles with opposite signs, so it skews the figure instead of just
        // moving the start point along it. The later figures do the same.
        const V4 c = cos (t + s), d = sin (t - s);
        x = c * c * c;
        y = d * d * d;
    }
};

template <>
struct Figure<2>
{
    static void point (V4 t, V4 s, V4& x, V4& y) noexcept
    {
        // The turning part ignores s. The weights 0.666667 and 0.333333 add up to 1, which keeps
        // each coordinate within -1..1.
        const auto turn = sinCos (-2.000003f * t);
        x = 0.666667f * cos (t + s) + 0.333333f * turn.cos;
        y = 0.666667f * sin (t - s) + 0.333333f * turn.sin;
    }
};

template <>
struct Figure<3>
{
    static void point (V4 t, V4 s, V4& x, V4& y) noexcept
    {
        // The radius runs from 1 at t = 0 to -0.4 at t = pi. Where it is negative the point flips
        // through the centre: at t = pi with s = 0, X is -1 x -0.4 = 0.4.
        const V4 r = 0.7f * cos (t) + 0.3f;
        x = cos (t + s) * r;
        y = sin (t - s) * r;
    }
};

template <>
struct Figure<4>
{
    static void point (V4 t, V4 s, V4& x, V4& y) noexcept { x = cos (t + s), y = sin (t - s); }
};

template <>
struct Figure<5>
{
    static void point (V4 t, V4 s, V4& x, V4& y) noexcept
    {
        // The lobes run four times per turn and ignore s. At t = 0 and s = 0, X is 0.8 - 0.2 =
        // 0.6.
        const auto lobes = sinCos (4.0f * t);
        x = 0.8f * cos (t + s) - 0.2f * lobes.cos;
        y = 0.8f * sin (t - s) - 0.2f * lobes.sin;
    }
};

// x holds phases 0..1 and y the deformations; both become the figure's coordinates times
// size (when scaled) and halved. last gets the block's last point before halving. A tail
// of fewer than four samples runs padded, so every sample takes the same steps.
template <int F, bool scaled>
void traceBlock (float* x, float* y, int n, float size, TwodLfoCore::Published& last) noexcept
{
    const float twoPi = juce::MathConstants<float>::twoPi;
    const auto four = [&] (const float* px, const float* py, V4& outX, V4& outY) noexcept
    {
        // Only the phase is multiplied by 2 pi; the deformation already arrives in radians.
        Figure<F>::point (twoPi * V4::load (px), V4::load (py), outX, outY);
        if constexpr (scaled)
        {
            outX = outX * size;
            outY = outY * size;
        }
    };

    int i = 0;
    V4 px = 0.0f, py = 0.0f;
    // Working in place is sound because each group of four is loaded from both channels before
    // either is stored.
    for (; i + 4 <= n; i += 4)
    {
        four (x + i, y + i, px, py);
        (px * 0.5f).store (x + i);
        (py * 0.5f).store (y + i);
    }
    // Reading or writing four lanes here would run past n. With n = 6 the loop handles samples 0
    // to 3, then samples 4 and 5 go through the zero-padded arrays and only those two are copied
    // back.
    if (i < n)
    {
        alignas (16) float tx[4] = {}, ty[4] = {};
        std::copy (x + i, x + n, tx);
        std::copy (y + i, y + n, ty);
        four (tx, ty, px, py);
        (px * 0.5f).store (tx);
        (py * 0.5f).store (ty);
        std::copy (tx, tx + (n - i), x + i);
        std::copy (ty, ty + (n - i), y + i);
    }

    // The last group, in the loop or padded, starts at the multiple of four below n.
    alignas (16) float lastX[4], lastY[4];
    px.store (lastX);
    py.store (lastY);
    // Picks the lane of sample n - 1: lane 1 for n = 6, lane 3 for n = 8.
    last = { lastX[(n - 1) & 3], lastY[(n - 1) & 3] };
}

template <int F>
void traceBlock (float* x, float* y, int n, float size, TwodLfoCore::Published& last) noexcept
{
    // Multiplying by exactly 1 changes nothing, so that case takes the version without the scaling
    // step.
    if (size != 1.0f)
        traceBlock<F, true> (x, y, n, size, last);
    else
        traceBlock<F, false> (x, y, n, size, last);
}

// t is an angle in radians here, not a 0..1 phase. It fills all four lanes and lane 0 is read
// back.
template <int F>
void tracePoint (float t, float s, float& x, float& y) noexcept
{
    V4 px = 0.0f, py = 0.0f;
    Figure<F>::point (t, s, px, py);
    alignas (16) float lx[4], ly[4];
    px.store (lx);
    py.store (ly);
    x = lx[0];
    y = ly[0];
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
    // A NaN passes through jmax, since its comparison is false, and infinity is larger than the
    // floor, so both need this separate test.
    if (! std::isfinite (sampleRateF))
        sampleRateF = 1000.0f;

    juce::dsp::ProcessSpec spec { (double) sampleRateF, (juce::uint32) juce::jmax (maxBlock, 1), 1 };
    phasor.prepare (spec);

    shapeRampSamples = levelRampSamples (sampleRateF);
    shapeRamp.reset (shapeRampSamples);

    // At least one sample is allocated, so the output pointers are valid even for a block size of
    // 0.
    xs.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    ys.assign (xs.size(), 0.0f);
    reset();
}

// alignPending is left alone, so a reset before the first block does not cancel the pending
// alignment.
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
    // A pending alignment counts as forced. Clearing the flag afterwards means whichever comes
    // first, a host sync or a rendered block, uses it up.
    alignCycle (phasor, sampleRateF, sharedTable->curve (0), synced, rateBase, ppq, force || alignPending);
    alignPending = false;
}

TwodLfoCore::Published TwodLfoCore::process (const TwodLfoParams& params, const TwodLfoModSums& sums, float bpm,
                                             float ppq, bool isPlaying, int n) noexcept
{
    // Before prepare the buffers are empty, so n becomes 0 and the call returns zeros.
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

    // align knows only the base rate, so a modulated rate is left to run freely; realigning it
    // would pull the phase back to where the unmodulated rate puts it. The pending alignment
    // ignores these conditions.
    if ((phasor.synced && ! rateModulated && isPlaying) || alignPending)
        align (phasor.synced, rateBase, ppq, false);

    // The block is a view of the X buffer, so the phases land where traceBlock reads them.
    juce::dsp::AudioBlock<float> block (&x, 1, (size_t) n);
    phasor.render (block, n);

    // The figure stored in params counts from 1, while this index counts from 0. A settled Shape
    // of 0.5 on index 5 gives 0.5 x pi/2 = 0.785 radians for the whole block.
    const float w = shapeReach (figure);
    if (shapeRamp.isSmoothing())
        for (int i = 0; i < n; ++i)
            y[i] = w * shapeRamp.getNextValue();
    else
        std::fill (y, y + n, w * shapeRamp.getTargetValue());

    Published last;
    switch (figure)
    {
        case 0: traceBlock<0> (x, y, n, size, last); break;
        case 1: traceBlock<1> (x, y, n, size, last); break;
        case 2: traceBlock<2> (x, y, n, size, last); break;
        case 3: traceBlock<3> (x, y, n, size, last); break;
        case 4: traceBlock<4> (x, y, n, size, last); break;
        default: traceBlock<5> (x, y, n, size, last); break;
    }
    // These include Size but not the halving: a coordinate of 1 at Size 0.5 displays 0.5 while the
    // buffer holds 0.25.
    displayX = last.x;
    displayY = last.y;

    // Blocks shorter than 36 samples publish their last sample: n = 16 reads index 15, n = 512
    // reads index 35.
    const int k = juce::jmin (n - 1, 35);
    return { x[k], y[k] };
}

void addTwodLfoShapeToPath (juce::Path& path, int figure, juce::Rectangle<float> bounds, float offset, float shape,
                            float amount)
{
    // The figure counts from 0 here, unlike the one in the params record.
    const int v = juce::jlimit (0, TwodLfoCore::numFigures - 1, figure);
    const float s = shape * TwodLfoCore::shapeReach (v);
    for (int i = 0; i <= 100; ++i)
    {
        // Step 100 lands on a full turn, so the last line leads back to the start without closing
        // the sub-path.
        const float theta = juce::MathConstants<float>::twoPi * (float) i * 0.01f;
        float x = 0.0f, y = 0.0f;
        TwodLfoCore::figurePoint (v, theta, s, x, y);
        const float px = (x * amount * 0.5f + 0.5f) * bounds.getWidth() + offset;
        // Y is flipped because screen coordinates grow downwards: with amount 1, y = 1 lands at
        // offset and y = -1 at height + offset.
        const float py = (1.0f - (y * amount * 0.5f + 0.5f)) * bounds.getHeight() + offset;
        if (i == 0)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }
}
