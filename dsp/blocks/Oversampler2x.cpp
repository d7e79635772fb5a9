// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/Oversampler2x.h"

#include <algorithm>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The non-zero even taps h[2j] of a half-band low-pass of 4 n + 3 taps: a Kaiser-windowed
// sinc with its zero at a quarter of the oversampled rate, scaled so that they add up to
// 0.5 (with the centre tap's 0.5 the gain at DC is exactly 1).
template <int taps>
std::array<float, (size_t) taps> halfBand (double beta)
{
    const int n = (taps - 2) / 2, centre = 2 * n + 1;
    std::array<double, (size_t) taps> h {};
    double total = 0.0;
    for (int j = 0; j < taps; ++j)
    {
        const int m = 2 * j - centre; // odd
        const double r = (double) m / (double) (centre + 1);
        const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
        h[(size_t) j] = std::sin (juce::MathConstants<double>::halfPi * m) / (juce::MathConstants<double>::pi * m) * window;
        total += h[(size_t) j];
    }
    std::array<float, (size_t) taps> out {};
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = (float) (0.5 * h[j] / total);
    return out;
}

// Built once, before any audio runs.
const auto upFilter = halfBand<Oversampler2x::upTaps> (7.0);
const auto downFilter = halfBand<Oversampler2x::downTaps> (6.0);

// sum[i] += c (x[i - j] + x[i - (taps - 1 - j)]) for the symmetric pairs of taps, in
// the order of the taps; x points at the first sample of the block, with taps - 1
// samples of history before it. With SSE, eight outputs at a time stay in registers
// through all the taps; each output still adds its taps in the same order, so the sums
// are the same to the bit.
template <size_t taps>
void convolveEven (const std::array<float, taps>& h, const float* x, float* sum, int n) noexcept
{
    constexpr int pairs = (int) taps / 2, last = (int) taps - 1;
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
    {
        __m128 s0 = _mm_loadu_ps (sum + i), s1 = _mm_loadu_ps (sum + i + 4);
        for (int j = 0; j < pairs; ++j)
        {
            const __m128 c = _mm_set1_ps (h[(size_t) j]);
            const float* a = x + i - j;
            const float* b = x + i - (last - j);
            s0 = _mm_add_ps (s0, _mm_mul_ps (c, _mm_add_ps (_mm_loadu_ps (a), _mm_loadu_ps (b))));
            s1 = _mm_add_ps (s1, _mm_mul_ps (c, _mm_add_ps (_mm_loadu_ps (a + 4), _mm_loadu_ps (b + 4))));
        }
        _mm_storeu_ps (sum + i, s0);
        _mm_storeu_ps (sum + i + 4, s1);
    }
#endif
    for (; i < n; ++i)
    {
        float acc = sum[i];
        for (int j = 0; j < pairs; ++j)
            acc += h[(size_t) j] * (x[i - j] + x[i - (last - j)]);
        sum[i] = acc;
    }
}
} // namespace

void Oversampler2x::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    oversampling = spec.sampleRate < nativeFromRate;
    if (oversampling)
    {
        input.setSize (numChannels, inHistory + maxBlock, false, true, true);
        even.setSize (numChannels, evenHistory + maxBlock, false, true, true);
        odd.setSize (numChannels, oddHistory + maxBlock, false, true, true);
        upBuffer.setSize (numChannels, 2 * maxBlock, false, true, true);
        sum.assign ((size_t) maxBlock, 0.0f);
    }
    reset();
}

void Oversampler2x::reset() noexcept
{
    input.clear();
    even.clear();
    odd.clear();
    upBuffer.clear();
}

void Oversampler2x::upsample (int ch, const float* in, int n) noexcept
{
    float* x = input.getWritePointer (ch);
    std::copy (in, in + n, x + inHistory);
    // Even outputs through the filter's even taps (doubled: the zeros stuffed in between
    // carry no energy); odd outputs are the centre tap's, the input n samples ago.
    float* s = sum.data();
    std::fill (s, s + n, 0.0f);
    convolveEven (upFilter, x + inHistory, s, n);
    float* up = upBuffer.getWritePointer (ch);
    const float* centre = x + inHistory - upHalfOrder;
    for (int i = 0; i < n; ++i)
    {
        up[2 * i] = 2.0f * s[i];
        up[2 * i + 1] = centre[i];
    }
    std::copy (x + n, x + n + inHistory, x);
}

void Oversampler2x::downsample (int ch, float* out, int n) noexcept
{
    const float* up = upBuffer.getReadPointer (ch);
    float* e = even.getWritePointer (ch);
    float* o = odd.getWritePointer (ch);
    for (int i = 0; i < n; ++i)
    {
        e[evenHistory + i] = up[2 * i];
        o[oddHistory + i] = up[2 * i + 1];
    }
    // Every second output of the filter: the even samples through its even taps, the odd
    // ones through the centre tap alone.
    for (int i = 0; i < n; ++i)
        out[i] = 0.5f * o[i];
    convolveEven (downFilter, e + evenHistory, out, n);
    std::copy (e + n, e + n + evenHistory, e);
    std::copy (o + n, o + n + oddHistory, o);
}
