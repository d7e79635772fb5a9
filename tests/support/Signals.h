// Test signals and measurements shared by the DSP tests: sines, impulses, noise, the
// strongest frequency in a range, the peak position.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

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
