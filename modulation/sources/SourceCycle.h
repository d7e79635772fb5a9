// Helpers of the per-block cycle that the LFO and random sources share: knob clamping,
// the output-level ramp and small block helpers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/LinearRamp.h"
#include "dsp/tables/TempoSync.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace zvsrc
{
// The one linear ramp of the project (juce::SmoothedValue's values, its step in the open).
using ::LinearRamp;

constexpr float knobLow = 1.0e-7f;
constexpr float knobHigh = 0.9999999f;

inline float clampKnob (float x) noexcept
{
    return juce::jlimit (knobLow, knobHigh, std::isnan (x) ? knobLow : x);
}

// Output-level ramp length: 512 samples at every rate of 8 kHz and above.
inline int levelRampSamples (double sampleRate) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 0.0;
    return (int) std::floor (512.0 / juce::jmax (sr, 8000.0) * sr);
}

// o[0..n-1] = v, eight samples a step (the library's fill takes four).
inline void fillWith (float* o, int n, float v) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 vv = _mm_set1_ps (v);
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_ps (o + i, vv);
        _mm_storeu_ps (o + i + 4, vv);
    }
#endif
    for (; i < n; ++i)
        o[i] = v;
}

// Multiplies the block by the level: per sample while the ramp moves, else at once
// (skipped when the level is exactly 1).
inline void applyLevel (float* x, int n, LinearRamp& level) noexcept
{
    if (level.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            x[i] *= level.getNextValue();
        return;
    }
    const float g = level.getCurrentValue();
    if (g == 1.0f)
        return;
    // The library's product, inline and eight at a time: its own call sorts out alignment
    // for every block, which costs a quarter of a 128-sample block again.
    int i = 0;
#if defined(__SSE2__)
    const __m128 vg = _mm_set1_ps (g);
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_ps (x + i, _mm_mul_ps (_mm_loadu_ps (x + i), vg));
        _mm_storeu_ps (x + i + 4, _mm_mul_ps (_mm_loadu_ps (x + i + 4), vg));
    }
#endif
    for (; i < n; ++i)
        x[i] *= g;
}

// The last steps of a unipolar 0..1 signal: shifted down by 0.5 when bipolar, the level
// applied, then clipped to its range.
inline void finishOutput (float* o, int n, bool bipolar, LinearRamp& level) noexcept
{
    if (bipolar)
        juce::FloatVectorOperations::add (o, -0.5f, n);

    applyLevel (o, n, level);

    if (bipolar)
        juce::FloatVectorOperations::clip (o, o, -0.5f, 0.5f, n);
    else
        juce::FloatVectorOperations::clip (o, o, 0.0f, 1.0f, n);
}

namespace detail
{
// finishOutput's steps on one value: the shift, the level when it is not 1, the clip. The
// vector library clips four at a time with min and max instructions and the last n % 4
// one by one with jmin and jmax; the two differ for a NaN and for a zero of the other sign
// than the bound, so each part here clips as its counterpart does.
template <bool bipolar, bool scaled, typename Value>
inline void finishSteady (float* o, int n, float g, Value value) noexcept
{
    constexpr float lo = bipolar ? -0.5f : 0.0f, hi = bipolar ? 0.5f : 1.0f;
    const auto ready = [&] (int i) noexcept
    {
        float v = value (i);
        if constexpr (bipolar)
            v += -0.5f;
        if constexpr (scaled)
            v *= g;
        return v;
    };
    const int body = n & ~3;
    for (int i = 0; i < body; ++i)
    {
        const float v = ready (i);
        const float upper = v < hi ? v : hi; // minps
        o[i] = upper > lo ? upper : lo;      // maxps
    }
    for (int i = body; i < n; ++i)
        o[i] = juce::jmax (juce::jmin (ready (i), hi), lo);
}
} // namespace detail

// finishOutput of the values value (i), i = 0..n-1, written to o in one pass (value may read
// o[i]). Same bits as storing the values and calling finishOutput.
template <typename Value>
inline void finishOutputOf (float* o, int n, bool bipolar, LinearRamp& level, Value value) noexcept
{
#if JUCE_USE_SSE_INTRINSICS
    if (! level.isSmoothing())
    {
        const float g = level.getCurrentValue();
        if (bipolar)
            g != 1.0f ? detail::finishSteady<true, true> (o, n, g, value) : detail::finishSteady<true, false> (o, n, g, value);
        else
            g != 1.0f ? detail::finishSteady<false, true> (o, n, g, value) : detail::finishSteady<false, false> (o, n, g, value);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        o[i] = value (i);
    finishOutput (o, n, bipolar, level);
}

#if JUCE_USE_SSE_INTRINSICS && defined(__SSE2__)
namespace detail
{
// finishSteady with the body's values given four at a time, fours (i) = value (i .. i + 3):
// the same operations per lane, and the clip as the min and max instructions it compiles to.
template <bool bipolar, bool scaled, typename Fours, typename Value>
inline void finishSteadyFours (float* o, int n, float g, Fours fours, Value value) noexcept
{
    constexpr float lo = bipolar ? -0.5f : 0.0f, hi = bipolar ? 0.5f : 1.0f;
    const int body = n & ~3;
    for (int i = 0; i < body; i += 4)
    {
        __m128 v = fours (i);
        if constexpr (bipolar)
            v = _mm_add_ps (v, _mm_set1_ps (-0.5f));
        if constexpr (scaled)
            v = _mm_mul_ps (v, _mm_set1_ps (g));
        _mm_storeu_ps (o + i, _mm_max_ps (_mm_min_ps (v, _mm_set1_ps (hi)), _mm_set1_ps (lo)));
    }
    finishSteady<bipolar, scaled> (o + body, n - body, g, [&value, body] (int i) { return value (body + i); });
}
} // namespace detail

// finishOutputOf where the values also come four at a time, fours (i) giving value (i .. i + 3)
// with the same bits: a value that is itself a four-lane computation (a table read) is then
// finished in the same pass. Same bits as finishOutputOf (o, n, bipolar, level, value).
template <typename Fours, typename Value>
inline void finishOutputOfFours (float* o, int n, bool bipolar, LinearRamp& level, Fours fours, Value value) noexcept
{
    if (level.isSmoothing())
    {
        finishOutputOf (o, n, bipolar, level, value);
        return;
    }
    const float g = level.getCurrentValue();
    if (bipolar)
        g != 1.0f ? detail::finishSteadyFours<true, true> (o, n, g, fours, value)
                  : detail::finishSteadyFours<true, false> (o, n, g, fours, value);
    else
        g != 1.0f ? detail::finishSteadyFours<false, true> (o, n, g, fours, value)
                  : detail::finishSteadyFours<false, false> (o, n, g, fours, value);
}
#endif

// The first i in 0..n-1 at which the phases fall back (p[i] below the one before it, or
// below before for p[0]) or pass end; n when none does. Four at a time where SSE2 is there.
inline int firstBreak (const float* p, int n, float before, float end) noexcept
{
    if (n <= 0 || p[0] < before || p[0] > end)
        return 0;
    int i = 1;
#if defined(__SSE2__)
    const __m128 e = _mm_set1_ps (end);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 now = _mm_loadu_ps (p + i), previous = _mm_loadu_ps (p + i - 1);
        const int keep = _mm_movemask_ps (_mm_and_ps (_mm_cmpnlt_ps (now, previous), _mm_cmpngt_ps (now, e)));
        if (keep != 0xf)
        {
            int k = 0;
            while ((keep >> k) & 1)
                ++k;
            return i + k;
        }
    }
#endif
    for (; i < n; ++i)
        if (p[i] < p[i - 1] || p[i] > end)
            return i;
    return n;
}

// True when n phases that a phasor rendered with increments of at most maxStep never fall
// (p[i] >= p[i - 1] throughout), found without reading them all. They fall only where they
// wrap, by a cycle less a step, and rise by the steps elsewhere; with less than half a cycle
// of steps in the block a wrap would leave the last phase below the first.
inline bool neverFalls (const float* p, int n, float maxStep) noexcept
{
    return n > 0 && (float) n * maxStep < 0.5f && p[n - 1] >= p[0];
}

// The largest increment the phasor's next render adds per sample (its ramp runs between the two).
template <typename Phasor>
inline float largestStep (const Phasor& phasor) noexcept
{
    return juce::jmax (phasor.increment.getCurrentValue(), phasor.increment.getTargetValue());
}

// The increment of the phasor's last steady block, which re-aligns a synced phase. Right
// after a reset there was no such block yet; the target increment stands in, so a
// transport start at any position is aligned from its first block.
template <typename Phasor>
inline float steadyIncrement (const Phasor& phasor) noexcept
{
    const float lane = phasor.laneIncrement[0];
    return lane > 0.0f ? lane : phasor.increment.getTargetValue();
}

inline float fracToward0 (float x) noexcept
{
    return x - std::trunc (x);
}

inline double fracToward0 (double x) noexcept
{
    return x - std::trunc (x);
}
// Puts a source's phase where the host position says: a synced cycle follows the beats
// exactly; a free one, when asked, starts where it would stand had it run since beat 0
// (plus a lead in beats). A non-finite position changes nothing.
template <typename Phasor>
inline void alignPhaseToHost (Phasor& phasor, bool synced, float ppq, bool alignFree, double leadBeats) noexcept
{
    if (! std::isfinite (ppq))
        return;
    // Beats times cycles per beat can be large; double keeps the fraction exact enough.
    const double a = std::abs ((double) ppq);
    if (synced)
        phasor.phase = (float) fracToward0 (a * (double) steadyIncrement (phasor) * (double) phasor.samplesPerBeat);
    else if (alignFree && ppq >= 0.0f)
        phasor.phase = (float) fracToward0 ((a + leadBeats) * (double) phasor.increment.getTargetValue()
                                            * (double) phasor.samplesPerBeat);
}

// Tempo and increment of a periodic source from its rate knob (base + modulation sum): a
// synced cycle runs at the knob's note division of the tempo (floored at 10 BPM), a free
// one at the free-rate curve's frequency within 0.01..20 Hz.
template <typename Phasor, typename Curve>
inline void setCycleRate (Phasor& phasor, float sampleRate, const Curve& freeCurve, bool synced, float knob,
                          float bpm) noexcept
{
    phasor.synced = synced;
    phasor.bpm = juce::jmax (std::isfinite (bpm) ? bpm : 120.0f, 10.0f);
    phasor.samplesPerBeat = sampleRate * 60.0f / phasor.bpm;
    const float hz = synced ? syncDivisionRate (juce::jlimit (0.0f, 1.0f, std::isnan (knob) ? 0.0f : knob), phasor.bpm)
                            : juce::jlimit (0.01f, 20.0f, freeCurve.processSample (clampKnob (knob)));
    phasor.increment.setTargetValue (std::abs (hz) / sampleRate);
}

// Host alignment of such a cycle: when recomputing, the increment of the unmodulated rate
// first, then the phase (a free cycle leads by 0.05 beats).
template <typename Phasor, typename Curve>
inline void alignCycle (Phasor& phasor, float sampleRate, const Curve& freeCurve, bool synced, float rateBase,
                        float ppq, bool recompute) noexcept
{
    if (recompute)
    {
        const float hz = synced ? syncDivisionRate (rateBase, phasor.bpm) : freeCurve.processSample (rateBase);
        phasor.increment.setTargetValue (std::abs (hz) / sampleRate);
    }
    alignPhaseToHost (phasor, synced, ppq, recompute, 0.05);
}

inline int blockLength (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    return (int) context.getOutputBlock().getNumSamples();
}

// Copies a source's block into one channel of its output buffer (nothing past either end).
inline void copyToOutput (juce::dsp::AudioBlock<float>& output, size_t channel, const float* src, int n) noexcept
{
    if (channel >= output.getNumChannels())
        return;
    n = juce::jmin (n, (int) output.getNumSamples());
    float* dst = output.getChannelPointer (channel);
    if (n > 0 && dst != src)
        std::copy (src, src + n, dst);
}

} // namespace zvsrc
