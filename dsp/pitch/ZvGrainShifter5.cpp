// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/pitch/ZvGrainShifter5.h"
#include "dsp/blocks/TableLerpFour.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// How far back a tap at phase ph of a window of ws samples reads, held inside the line
// (a NaN reads the newest sample).
inline float tapDelay (float ph, float ws, float furthest) noexcept
{
    float d = (1.0f - ph) * ws;
    d = d >= 0.0f ? d : 0.0f;
    return d > furthest ? furthest : d;
}
} // namespace

ZvGrainShifter5::ZvGrainShifter5()
{
    // The points a JUCE lookup-table transform of the function over 0..1 holds.
    for (int i = 0; i < windowPoints; ++i)
    {
        const float x =
            juce::jlimit (0.0f, 1.0f, juce::jmap ((float) i, 0.0f, (float) (windowPoints - 1), 0.0f, 1.0f));
        window[(size_t) i] = std::abs (std::sin (juce::MathConstants<float>::pi * x));
    }
    window[windowPoints] = window[windowPoints - 1];
}

void ZvGrainShifter5::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRateF = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);
    maxDelaySamples = juce::jmax (sampleRateF / 44100.0f * 8000.0f, 8000.0f);
    // The longest window and the sample after it, with room to spare.
    length = juce::jmax (8, (int) std::ceil (longestWindowSeconds * juce::jmax (sampleRateF, 0.0f)) + 4);
    reach = (float) (length - 2);
    ringStore.assign ((size_t) numChannels * 2 * (size_t) length, 0.0f);
    capacity = juce::jmax (1, (int) spec.maximumBlockSize);
    points.assign ((size_t) capacity, Point {});
    planned = 0;
    phase.factor = 1.0f / juce::jmax (sampleRateF, 8000.0f);
    const int steps = (int) std::floor ((250.0 / (double) sampleRateF) * spec.sampleRate);
    for (auto* r : { &grainRamp, &ratioRamp })
        r->reset (steps);
    prepared = true;
    reset();
}

void ZvGrainShifter5::reset()
{
    updateCounter = 0;
    held = false;
    phase.phase = 0.0f;
    phase.increment = 0.0f;
    speed = 0.0f;
    writePos.fill (0);
    filledSince.fill (0);
    planned = 0;
    grainRamp.setCurrentAndTargetValue (grainRamp.getTargetValue());
    ratioRamp.setCurrentAndTargetValue (ratioRamp.getTargetValue());
    windowSeconds = juce::jlimit (0.0f, 1.0f, grainRamp.getTargetValue()) * (longestWindowSeconds - shortestWindowSeconds)
                  + shortestWindowSeconds;
    windowSamples = windowSeconds * sampleRateF;
}

// Both are set every block: a value that stands leaves the control values held.
void ZvGrainShifter5::setGrainSize (float x) noexcept
{
    const float target = std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f;
    if (target == grainRamp.getTargetValue())
        return;
    held = false;
    grainRamp.setTargetValue (target);
}

void ZvGrainShifter5::setSemitones (float s) noexcept
{
    const float semis = std::isfinite (s) ? juce::jlimit (-48.0f, 48.0f, s) : 0.0f;
    if (semis == semitones)
        return;
    semitones = semis;
    held = false;
    ratioRamp.setTargetValue (std::pow (2.0f, semis * 0.083333f) - 1.0f);
}

inline void ZvGrainShifter5::controlUpdate() noexcept
{
    // Once neither glide moves, every update gives the values the last one gave.
    if (held)
        return;
    held = ! grainRamp.isSmoothing() && ! ratioRamp.isSmoothing();
    const float g = grainRamp.getNextValue();
    windowSeconds = juce::jlimit (0.0f, 1.0f, g) * (longestWindowSeconds - shortestWindowSeconds) + shortestWindowSeconds;
    windowSamples = windowSeconds * sampleRateF;
    speed = (1.0f / windowSeconds) * ratioRamp.getNextValue();
}

inline void ZvGrainShifter5::planOne (Point& out, int at) noexcept
{
    if (updateCounter == 0)
        controlUpdate();
    updateCounter = (updateCounter + 1) & 3;
    place (phase.advance (speed), windowSamples, at, out);
}

int ZvGrainShifter5::plan (int n) noexcept
{
    if (! prepared)
        return 0;
    n = juce::jlimit (0, capacity, n);
    Point* const out = points.data();
    // Where each sample is written, in floats of the line, from channel 0's position.
    const int stride = numChannels, lineFloats = length * stride;
    int at = writePos[0];
    plannedAt = at;
    auto next = [&] (int k) noexcept
    {
        at += k * stride;
        at -= at >= lineFloats ? lineFloats : 0;
    };
    int i = 0;
    // Sample by sample up to the next control update.
    for (; i < n && updateCounter != 0; ++i, next (1))
        planOne (out[i], at);
#if defined(__SSE2__)
    // Then four samples at a time, which share one control update: the phase takes the
    // very adds of WrappedPhase::advance, and where none of the four leaves 0..1 (nothing
    // to wrap, nothing non-finite) they are its results; otherwise advance runs them.
    const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), zero = _mm_setzero_ps();
    const __m128 furthest = _mm_set1_ps (reach), scale = _mm_set1_ps ((float) (windowPoints - 1));
    const __m128i shift = _mm_cvtsi32_si128 (stride - 1);
    const __m128i steps = _mm_setr_epi32 (0, stride, 2 * stride, 3 * stride);
    const __m128i lastFloat = _mm_set1_epi32 (lineFloats - 1), lineV = _mm_set1_epi32 (lineFloats);
    const __m128i toPair = _mm_set1_epi32 (lineFloats - stride), fourSteps = _mm_set1_epi32 (4 * stride);
    // Where the next four samples are written, each held inside the line.
    auto wrap = [&] (__m128i w) noexcept { return _mm_sub_epi32 (w, _mm_and_si128 (_mm_cmpgt_epi32 (w, lastFloat), lineV)); };
    __m128i write = wrap (_mm_add_epi32 (_mm_set1_epi32 (at), steps));
    const float* table = window.data();
    // How far back a tap reads (max and min give their second operand for a NaN or a tie,
    // as the scalar tests in tapDelay do), and its window weight.
    auto delay = [&] (__m128 ph, __m128 ws) noexcept
    { return _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_sub_ps (one, ph), ws), zero), furthest); };
    auto weight = [&] (__m128 ph) noexcept { return tableLerpFour (table, _mm_mul_ps (ph, scale)); };
    // The phase in lane 0; the control values in locals, for the stores to the plan may
    // not touch them.
    __m128 now = _mm_set_ss (phase.phase);
    __m128 inc = _mm_set_ss (speed * phase.factor), ws = _mm_set1_ps (windowSamples);
    const bool any = i + 4 <= n;
    for (; i + 4 <= n; i += 4, write = wrap (_mm_add_epi32 (write, fourSteps)))
    {
        if (! held)
        {
            controlUpdate();
            inc = _mm_set_ss (speed * phase.factor);
            ws = _mm_set1_ps (windowSamples);
        }
        const __m128 p1 = _mm_add_ss (now, inc), p2 = _mm_add_ss (p1, inc), p3 = _mm_add_ss (p2, inc),
                     p4 = _mm_add_ss (p3, inc);
        __m128 ph = _mm_movelh_ps (_mm_unpacklo_ps (p1, p2), _mm_unpacklo_ps (p3, p4));
        if (_mm_movemask_ps (_mm_and_ps (_mm_cmple_ps (zero, ph), _mm_cmple_ps (ph, one))) == 15)
            now = p4;
        else
        {
            phase.phase = _mm_cvtss_f32 (now);
            alignas (16) float wrapped[4];
            for (auto& w : wrapped)
                w = phase.advance (speed);
            ph = _mm_load_ps (wrapped);
            now = _mm_set_ss (phase.phase);
        }

        // The same operations as place, four samples in the lanes.
        const __m128 phA = _mm_andnot_ps (_mm_cmpge_ps (ph, one), ph);
        __m128 phB = _mm_add_ps (phA, half);
        phB = _mm_sub_ps (phB, _mm_and_ps (_mm_cmpge_ps (phB, one), one));
        const __m128 dA = delay (phA, ws), dB = delay (phB, ws);
        const __m128i wholeA = _mm_cvttps_epi32 (dA), wholeB = _mm_cvttps_epi32 (dB);
        const __m128 fracA = _mm_sub_ps (dA, _mm_cvtepi32_ps (wholeA));
        const __m128 fracB = _mm_sub_ps (dB, _mm_cvtepi32_ps (wholeB));
        const __m128 gainA = weight (phA), gainB = weight (phB);

        const __m128i zeroI = _mm_setzero_si128();
        const __m128i backA = _mm_sll_epi32 (_mm_sub_epi32 (zeroI, wholeA), shift);
        const __m128i backB = _mm_sll_epi32 (_mm_sub_epi32 (zeroI, wholeB), shift);
        const __m128i pair = _mm_add_epi32 (write, toPair);
        const __m128i readA = _mm_add_epi32 (pair, backA), readB = _mm_add_epi32 (pair, backB);
        const __m128i wrLo = _mm_unpacklo_epi32 (write, readA), wrHi = _mm_unpackhi_epi32 (write, readA);
        const __m128i rbLo = _mm_unpacklo_epi32 (readB, zeroI), rbHi = _mm_unpackhi_epi32 (readB, zeroI);
        Point* const p = out + i;
        // Sample k's [A A B B] straight from lane k of each: one shuffle a store.
        _mm_store_ps (p[0].frac, _mm_shuffle_ps (fracA, fracB, _MM_SHUFFLE (0, 0, 0, 0)));
        _mm_store_ps (p[1].frac, _mm_shuffle_ps (fracA, fracB, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ps (p[2].frac, _mm_shuffle_ps (fracA, fracB, _MM_SHUFFLE (2, 2, 2, 2)));
        _mm_store_ps (p[3].frac, _mm_shuffle_ps (fracA, fracB, _MM_SHUFFLE (3, 3, 3, 3)));
        _mm_store_ps (p[0].gain, _mm_shuffle_ps (gainA, gainB, _MM_SHUFFLE (0, 0, 0, 0)));
        _mm_store_ps (p[1].gain, _mm_shuffle_ps (gainA, gainB, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ps (p[2].gain, _mm_shuffle_ps (gainA, gainB, _MM_SHUFFLE (2, 2, 2, 2)));
        _mm_store_ps (p[3].gain, _mm_shuffle_ps (gainA, gainB, _MM_SHUFFLE (3, 3, 3, 3)));
        _mm_store_si128 (reinterpret_cast<__m128i*> (&p[0].write), _mm_unpacklo_epi64 (wrLo, rbLo));
        _mm_store_si128 (reinterpret_cast<__m128i*> (&p[1].write), _mm_unpackhi_epi64 (wrLo, rbLo));
        _mm_store_si128 (reinterpret_cast<__m128i*> (&p[2].write), _mm_unpacklo_epi64 (wrHi, rbHi));
        _mm_store_si128 (reinterpret_cast<__m128i*> (&p[3].write), _mm_unpackhi_epi64 (wrHi, rbHi));
    }
    if (any)
    {
        at = _mm_cvtsi128_si32 (write);
        phase.phase = _mm_cvtss_f32 (now);
        phase.increment = _mm_cvtss_f32 (inc);
    }
#endif
    for (; i < n; ++i, next (1))
        planOne (out[i], at);
    planned = n;
    return n;
}

void ZvGrainShifter5::place (float ph, float ws, int at, Point& p) const noexcept
{
    // Both taps stay inside the window, which the line always holds; the window weight
    // is the table read at phase x 255 (the phase lies in 0..1, so no clamping).
    const float phA = ph >= 1.0f ? 0.0f : ph;
    float phB = phA + 0.5f;
    if (phB >= 1.0f)
        phB -= 1.0f;
    const float dA = tapDelay (phA, ws, reach), dB = tapDelay (phB, ws, reach);
    const int wholeA = (int) dA, wholeB = (int) dB;
    // The newest frame lies a line's length past the write position, each pair starts a
    // frame before the tap's.
    const int pair = at + (length - 1) * numChannels;
    p.write = at;
    p.readA = pair - wholeA * numChannels;
    p.readB = pair - wholeB * numChannels;
    p.unused = 0;
    p.frac[0] = p.frac[1] = dA - (float) wholeA;
    p.frac[2] = p.frac[3] = dB - (float) wholeB;
    const float* table = window.data();
    auto weight = [table] (float x) noexcept
    {
        x *= (float) (windowPoints - 1);
        const int k = (int) x;
        const float f = x - (float) k;
        return table[k] + f * (table[k + 1] - table[k]);
    };
    p.gain[0] = p.gain[1] = weight (phA);
    p.gain[2] = p.gain[3] = weight (phB);
}

float ZvGrainShifter5::processSample (float x, int channel) noexcept
{
    if (! prepared || channel < 0 || channel >= numChannels)
        return x;
    if (channel == 0)
        plan (1);
    auto t = tap (channel);
    return t (x);
}

void ZvGrainShifter5::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (context.isBypassed || ! prepared)
        return;
    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    const int channels = juce::jmin (numChannels, (int) block.getNumChannels());
    if (channels <= 0)
        return;
    for (int start = 0; start < n;)
    {
        const int m = plan (n - start);
        if (channels == 2)
        {
            // Both channels side by side: one pass over the plan.
            auto t = stereoTap();
            float* x0 = block.getChannelPointer (0) + start;
            float* x1 = block.getChannelPointer (1) + start;
            for (int i = 0; i < m; ++i)
                t (x0[i], x1[i]);
            start += m;
            continue;
        }
        for (int c = 0; c < channels; ++c)
        {
            auto t = tap (c);
            float* x = block.getChannelPointer ((size_t) c) + start;
            for (int i = 0; i < m; ++i)
                x[i] = t (x[i]);
        }
        start += m;
    }
}
