// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ShaperCore.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using namespace zvsrc;

namespace
{
// One segment of the shape with its curve constants worked out once, so a sample costs
// one exponential. Gives the same values as shaperCurveValue.
struct Segment
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 1000.0f, y1 = 0.0f;
    float curve = 0.0f, k = 0.0f, inverseDenom = 0.0f;
    float endPhase = 1.0f;

    void set (const ShaperPoint& start, float endX, float endY) noexcept
    {
        x0 = start.x * 1000.0f;
        y0 = start.y;
        endPhase = endX;
        x1 = endX * 1000.0f;
        y1 = endY;
        // Softens the curvature near 0 and keeps its sign.
        const float c = std::abs (start.curve);
        const float soft = 3.0f * c * c - 2.0f * c * c * c;
        curve = start.curve < 0.0f ? -soft : soft;
        const float a = std::abs (curve);
        if (a >= 0.001f)
        {
            const double k0 = 0.91 * std::pow (((double) a + 1.0e-20) * 1.2, 0.41);
            k = (float) (k0 / (1.0 - k0));
            inverseDenom = 1.0f / (std::exp (k) - 1.0f);
        }
    }

    bool straight() const noexcept { return std::abs (curve) < 0.001f; }

    // A straight segment's level at x (thousandths of a cycle).
    static float straightValue (float x, float x0, float x1, float y0, float height) noexcept
    {
        const float width = juce::jmax (juce::jmax (x1, x) - x0, 1.0f);
        return y0 + (x - x0) / width * height;
    }

    float value (float t) const noexcept
    {
        const float x = t * 1000.0f;
        const float end = juce::jmax (x1, x);
        const float width = juce::jmax (end - x0, 1.0f);
        const float height = y1 - y0;
        if (straight())
            return straightValue (x, x0, x1, y0, height);
        if (curve > 0.0f)
            return y0 + (std::exp (k * (x - x0) / width) - 1.0f) * inverseDenom * height;
        return y1 - (std::exp (k * (end - x) / width) - 1.0f) * inverseDenom * height;
    }

    // The clipped levels of phases that all stay on this segment, in place. A straight
    // segment takes a loop without calls, which the compiler vectorises.
    void render (float* t, int n) const noexcept
    {
        // Locals: the stores to t cannot change them, so they stay in registers.
        const Segment s = *this;
        if (s.straight())
        {
            const float x0v = s.x0, x1v = s.x1, y0v = s.y0, height = s.y1 - s.y0;
            int i = 0;
#if defined(__SSE2__)
            // Four at a time, each jmax, jmin and jlimit as the one min or max instruction
            // that picks the same operand (a NaN included), so the bits are those below.
            const __m128 thousand = _mm_set1_ps (1000.0f), one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps();
            const __m128 vx0 = _mm_set1_ps (x0v), vx1 = _mm_set1_ps (x1v), vy0 = _mm_set1_ps (y0v),
                         vh = _mm_set1_ps (height);
            for (; i + 4 <= n; i += 4)
            {
                const __m128 x = _mm_mul_ps (_mm_loadu_ps (t + i), thousand);
                const __m128 width = _mm_max_ps (one, _mm_sub_ps (_mm_max_ps (x, vx1), vx0));
                const __m128 y = _mm_add_ps (vy0, _mm_mul_ps (_mm_div_ps (_mm_sub_ps (x, vx0), width), vh));
                _mm_storeu_ps (t + i, _mm_min_ps (one, _mm_max_ps (zero, y)));
            }
#endif
            for (; i < n; ++i)
                t[i] = juce::jlimit (0.0f, 1.0f, straightValue (t[i] * 1000.0f, x0v, x1v, y0v, height));
            return;
        }
        for (int i = 0; i < n; ++i)
            t[i] = juce::jlimit (0.0f, 1.0f, s.value (t[i]));
    }
};
} // namespace

ShaperCore::ShaperCore() : sharedTable (getSharedTable()) {}

void ShaperCore::prepare (double sampleRate, int maxBlock)
{
    sampleRateF = juce::jmax ((float) sampleRate, 1000.0f);
    if (! std::isfinite (sampleRateF))
        sampleRateF = 1000.0f;
    phasor.prepare ({ (double) sampleRateF, (juce::uint32) juce::jmax (maxBlock, 1), 1 });
    phasor.samplesPerBeat = sampleRateF * 60.0f / phasor.bpm;
    smoother.setSampleRate (sampleRateF);
    level.reset (levelRampSamples (sampleRate));
    level.setCurrentAndTargetValue (0.0f); // a fresh source fades in
    out.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
}

void ShaperCore::reset() noexcept
{
    phasor.reset();
    smoother.clear();
    level.setCurrentAndTargetValue (level.getTargetValue());
    std::fill (out.begin(), out.end(), 0.0f);
    displayPhase = 0.0f;
}

float ShaperCore::freeRate (float x) const noexcept
{
    return sharedTable->curve (1).processSample (x);
}

void ShaperCore::syncToHost (const ShaperParams& params, float ppq, bool force) noexcept
{
    const bool synced = params.synced;
    const bool recompute = force || alignPending;
    if (recompute)
    {
        const float base = params.rate.value;
        const float hz = synced ? syncDivisionRate (base, phasor.bpm) : freeRate (base);
        phasor.increment.setTargetValue (std::abs (hz) / sampleRateF);
    }

    alignPhaseToHost (phasor, synced, ppq, recompute, 0.05);
    alignPending = false;
}

void ShaperCore::shapeBlock (const ShaperParams& params, float* x, int n, bool rising) const noexcept
{
    const int count = juce::jlimit (0, ShaperParams::maxPoints, params.numPoints);
    if (count < 2)
        return; // the phases stay as they are
    const auto* pts = params.points.data();

    if (count == 2 && pts[0].y == pts[1].y)
    {
        juce::FloatVectorOperations::fill (x, juce::jlimit (0.0f, 1.0f, pts[0].y), n);
        return;
    }

    const int last = count - 1;
    Segment seg;
    int k = -1;
    auto choose = [&] (int index) noexcept
    {
        k = index;
        if (k == last)
            seg.set (pts[k], 1.0f, pts[0].y); // the shape wraps to the first level
        else
            seg.set (pts[k], pts[k + 1].x, pts[k + 1].y);
    };
    auto search = [&] (float t) noexcept
    {
        int found = 0; // a phase before the first point uses the first segment
        for (int i = last; i >= 0; --i)
            if (pts[i].x <= t)
            {
                found = i;
                break;
            }
        choose (found);
    };

    float previous = 2.0f;
    for (int i = 0; i < n;)
    {
        const float t = x[i];
        if (k < 0)
            search (t);
        else if (t < previous)
        {
            choose (0); // the cycle wrapped
            if (t > seg.endPhase || t < pts[0].x)
                search (t);
        }
        else if (t > seg.endPhase)
            search (t);
        previous = t;

        // The samples after it that neither fall back nor pass the segment's end keep it; in
        // phases that never fall, those before the first one past the end.
        const int end = rising ? (int) (std::upper_bound (x + i + 1, x + n, seg.endPhase) - x)
                               : i + 1 + firstBreak (x + i + 1, n - i - 1, previous, seg.endPhase);
        previous = x[end - 1];
        seg.render (x + i, end - i);
        i = end;
    }
}

void ShaperCore::process (const ShaperParams& params, const ShaperModSums& sums, float bpm, float ppq,
                          bool isPlaying, int n) noexcept
{
    n = juce::jmin (n, (int) out.size());
    if (n <= 0)
        return;
    const bool bipolar = params.bipolar;

    // Rate.
    const bool synced = params.synced;
    phasor.synced = synced;
    phasor.bpm = juce::jmax (std::isfinite (bpm) ? bpm : 120.0f, 10.0f);
    phasor.samplesPerBeat = sampleRateF * 60.0f / phasor.bpm;
    const float rx = params.rate.value + sums.rate;
    const float hz = synced ? syncDivisionRate (juce::jlimit (0.0f, 1.0f, std::isnan (rx) ? 0.0f : rx), phasor.bpm)
                            : juce::jlimit (0.01f, 10.0f, freeRate (clampKnob (rx)));
    phasor.increment.setTargetValue (std::abs (hz) / sampleRateF);

    // Jitter, smoothing, level.
    const float j = clampKnob (params.jitter.value + sums.jitter);
    const float sx = params.smooth.value + sums.smooth;
    const float smooth = juce::jlimit (0.0f, 0.9999999f, std::isnan (sx) ? 0.0f : sx);
    if (smooth > 1.0e-5f)
        smoother.setTime (sharedTable->curve (20).processSample (smooth));
    else
        smoother.setOff();
    const float l = params.level.value + sums.level;
    level.setTargetValue (juce::jlimit (1.0e-7f, 0.9999999f, std::isfinite (l) ? l : 0.0f));

    if ((synced && ! params.rate.modulated && isPlaying) || alignPending)
        syncToHost (params, ppq, false);

    float* o = out.data();
    const float maxStep = largestStep (phasor);
    juce::dsp::AudioBlock<float> block (&o, 1, (size_t) n);
    phasor.render (block, n);
    displayPhase = o[n - 1];

    shapeBlock (params, o, n, neverFalls (o, n, maxStep));

    const float offset = (juce::jmin (random.nextFloat(), 0.9999999f) - 0.5f) * j * j;
    if (smoother.isActive())
    {
        juce::FloatVectorOperations::add (o, offset, n);
        smoother.process (o, n);
        finishOutput (o, n, bipolar, level);
    }
    else
    {
        const auto value = [o, offset] (int i) noexcept { return o[i] + offset; };
#if JUCE_USE_SSE_INTRINSICS && defined(__SSE2__)
        const __m128 shift = _mm_set1_ps (offset);
        finishOutputOfFours (o, n, bipolar, level, [o, shift] (int i) noexcept
        { return _mm_add_ps (_mm_loadu_ps (o + i), shift); }, value);
#else
        finishOutputOf (o, n, bipolar, level, value);
#endif
    }
}
