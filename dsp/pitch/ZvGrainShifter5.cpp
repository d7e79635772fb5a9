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

void ZvGrainShifter5::setGrainSize (float x) noexcept
{
    grainRamp.setTargetValue (std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f);
}

void ZvGrainShifter5::setSemitones (float s) noexcept
{
    const float semis = std::isfinite (s) ? juce::jlimit (-48.0f, 48.0f, s) : 0.0f;
    ratioRamp.setTargetValue (std::pow (2.0f, semis * 0.083333f) - 1.0f);
}

inline void ZvGrainShifter5::controlStep() noexcept
{
    if (updateCounter == 0)
    {
        const float g = grainRamp.getNextValue();
        windowSeconds = juce::jlimit (0.0f, 1.0f, g) * (longestWindowSeconds - shortestWindowSeconds)
                      + shortestWindowSeconds;
        windowSamples = windowSeconds * sampleRateF;
        speed = (1.0f / windowSeconds) * ratioRamp.getNextValue();
    }
    phase.advance (speed);
}

int ZvGrainShifter5::plan (int n) noexcept
{
    if (! prepared)
        return 0;
    n = juce::jlimit (0, capacity, n);
    // The phase runs sample by sample; the rest is worked out over a stretch at once.
    constexpr int stretch = 64;
    float phases[stretch], windows[stretch];
    for (int start = 0; start < n; start += stretch)
    {
        const int m = juce::jmin (stretch, n - start);
        for (int i = 0; i < m; ++i)
        {
            controlStep();
            phases[i] = phase.phase;
            windows[i] = windowSamples;
            updateCounter = (updateCounter + 1) & 3;
        }
        place (phases, windows, points.data() + start, m);
    }
    planned = n;
    return n;
}

void ZvGrainShifter5::place (const float* phases, const float* windows, Point* out, int n) const noexcept
{
    // Both taps stay inside the window, which the line always holds; the window weight
    // is the table read at phase x 255 (the phases lie in 0..1, so no clamping).
    const float furthest = reach;
    const float scale = (float) (windowPoints - 1);
    const float* table = window.data();
    int i = 0;
#if defined(__SSE2__)
    // Four samples at a time, with the very operations of the loop below.
    const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), zero = _mm_setzero_ps();
    const __m128 furthestV = _mm_set1_ps (furthest), scaleV = _mm_set1_ps (scale);
    auto delay = [&] (__m128 ph, __m128 ws) noexcept
    {
        // max and min give their second operand for a NaN or a tie, as the scalar tests do.
        return _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_sub_ps (one, ph), ws), zero), furthestV);
    };
    auto weight = [&] (__m128 ph) noexcept { return tableLerpFour (table, _mm_mul_ps (ph, scaleV)); };
    for (; i + 4 <= n; i += 4)
    {
        const __m128 ph = _mm_loadu_ps (phases + i);
        const __m128 ws = _mm_loadu_ps (windows + i);
        const __m128 phA = _mm_andnot_ps (_mm_cmpge_ps (ph, one), ph);
        __m128 phB = _mm_add_ps (phA, half);
        phB = _mm_sub_ps (phB, _mm_and_ps (_mm_cmpge_ps (phB, one), one));
        const __m128 dA = delay (phA, ws), dB = delay (phB, ws);
        const __m128i wholeA = _mm_cvttps_epi32 (dA), wholeB = _mm_cvttps_epi32 (dB);
        __m128 fracA = _mm_sub_ps (dA, _mm_cvtepi32_ps (wholeA));
        __m128 fracB = _mm_sub_ps (dB, _mm_cvtepi32_ps (wholeB));
        __m128 gainA = weight (phA), gainB = weight (phB);

        const __m128i zeroI = _mm_setzero_si128();
        const __m128i backA = _mm_sub_epi32 (zeroI, wholeA), backB = _mm_sub_epi32 (zeroI, wholeB);
        const __m128i lo = _mm_unpacklo_epi32 (backA, backB), hi = _mm_unpackhi_epi32 (backA, backB);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (&out[i].backA), lo);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (&out[i + 1].backA), _mm_unpackhi_epi64 (lo, lo));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (&out[i + 2].backA), hi);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (&out[i + 3].backA), _mm_unpackhi_epi64 (hi, hi));
        _MM_TRANSPOSE4_PS (fracA, fracB, gainA, gainB);
        _mm_storeu_ps (&out[i].fracA, fracA);
        _mm_storeu_ps (&out[i + 1].fracA, fracB);
        _mm_storeu_ps (&out[i + 2].fracA, gainA);
        _mm_storeu_ps (&out[i + 3].fracA, gainB);
    }
#endif
    for (; i < n; ++i)
    {
        const float phA = phases[i] >= 1.0f ? 0.0f : phases[i];
        float phB = phA + 0.5f;
        if (phB >= 1.0f)
            phB -= 1.0f;
        auto& p = out[i];
        const float dA = tapDelay (phA, windows[i], furthest), dB = tapDelay (phB, windows[i], furthest);
        const int wholeA = (int) dA, wholeB = (int) dB;
        p.backA = -wholeA;
        p.backB = -wholeB;
        p.fracA = dA - (float) wholeA;
        p.fracB = dB - (float) wholeB;
        auto weight = [table, scale] (float ph) noexcept
        {
            const float x = ph * scale;
            const int k = (int) x;
            const float f = x - (float) k;
            return table[k] + f * (table[k + 1] - table[k]);
        };
        p.gainA = weight (phA);
        p.gainB = weight (phB);
    }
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
