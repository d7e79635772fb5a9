// Test signals and measurements shared by the DSP tests: sines, impulses, noise, the
// strongest frequency in a range, the peak position, the largest step and the energy
// outside given frequency ranges.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zvtest
{
inline void fillSine (juce::AudioBuffer<float>& b, double rate, double hz, float amplitude, int from = 0, int to = -1)
{
    if (to < 0)
        to = b.getNumSamples();
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            b.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
}

inline juce::AudioBuffer<float> noiseBuffer (int channels, int n, juce::int64 seed, float amplitude = 1.0f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return b;
}

// Hann-windowed DFT magnitude of x[from .. to) at hz.
inline double magnitudeAt (const float* x, int from, int to, double rate, double hz)
{
    double re = 0.0, im = 0.0;
    const int n = to - from;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
        const double ph = juce::MathConstants<double>::twoPi * hz * i / rate;
        re += w * x[from + i] * std::cos (ph);
        im -= w * x[from + i] * std::sin (ph);
    }
    return std::sqrt (re * re + im * im) / n;
}

// The frequency between lo and hi with the largest magnitude, to about step / 10.
inline double strongestFrequency (const float* x, int from, int to, double rate, double lo, double hi, double step)
{
    auto search = [&] (double a, double b, double s)
    {
        double best = a, bestMag = -1.0;
        for (double f = a; f <= b; f += s)
            if (const double m = magnitudeAt (x, from, to, rate, f); m > bestMag)
            {
                bestMag = m;
                best = f;
            }
        return best;
    };
    const double coarse = search (lo, hi, step);
    return search (coarse - step, coarse + step, step / 10.0);
}

inline int argMaxAbs (const float* x, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

inline float peakAbs (const float* x, int from, int to)
{
    float p = 0.0f;
    for (int i = from; i < to; ++i)
        p = juce::jmax (p, std::abs (x[i]));
    return p;
}

inline double rms (const float* x, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += (double) x[i] * x[i];
    return to > from ? std::sqrt (s / (to - from)) : 0.0;
}

// Largest sample-to-sample step in x[from .. to): a click shows as a step above the
// signal's own.
inline float largestStep (const float* x, int from, int to)
{
    float worst = 0.0f;
    for (int i = juce::jmax (from, 0) + 1; i < to; ++i)
        worst = juce::jmax (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}

// Energy of x[from .. to) outside the given frequency ranges, relative to all of it, in
// dB. One FFT over the whole stretch under a 7-term Blackman-Harris window (side lobes
// below -180 dB), so a pure tone leaks nothing measurable beyond its neighbourhood.
inline double energyOutsideDb (const float* x, int from, int to, double rate,
                               std::initializer_list<std::pair<double, double>> keptHz)
{
    const int n = to - from;
    int order = 1;
    while ((1 << order) < n)
        ++order;
    const int size = 1 << order;
    std::vector<float> data ((size_t) size * 2, 0.0f);
    static constexpr double terms[] = { 0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
                                        0.01081174209837, -0.00077658482522, 0.00001388721735 };
    for (int i = 0; i < n; ++i)
    {
        double w = 0.0;
        for (int k = 0; k < 7; ++k)
            w += terms[k] * std::cos (juce::MathConstants<double>::twoPi * k * i / (n - 1));
        data[(size_t) i] = (float) (w * x[from + i]);
    }
    juce::dsp::FFT fft (order);
    fft.performRealOnlyForwardTransform (data.data(), true);

    double inside = 0.0, outside = 0.0;
    for (int bin = 1; bin <= size / 2; ++bin)
    {
        const double re = data[(size_t) bin * 2], im = data[(size_t) bin * 2 + 1];
        const double hz = bin * rate / size;
        bool kept = false;
        for (const auto& [lo, hi] : keptHz)
            kept = kept || (hz >= lo && hz <= hi);
        (kept ? inside : outside) += re * re + im * im;
    }
    return 10.0 * std::log10 (juce::jmax (outside, 1.0e-30) / juce::jmax (inside + outside, 1.0e-30));
}

// Anything with process (const ProcessContextReplacing<float>&).
template <typename Processor>
void runInBlocks (Processor& p, juce::AudioBuffer<float>& buffer, int blockSize, int from = 0, int to = -1)
{
    if (to < 0)
        to = buffer.getNumSamples();
    juce::dsp::AudioBlock<float> whole (buffer);
    for (int start = from; start < to; start += blockSize)
    {
        auto sub = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (blockSize, to - start));
        juce::dsp::ProcessContextReplacing<float> context (sub);
        p.process (context);
    }
}
} // namespace zvtest
