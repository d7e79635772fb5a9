// A master tree, MasterData and helpers to run one filter unit and measure it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/FxEngines.h"
#include "tests/unit/engines/EngineRig.h"

#include <complex>
#include <memory>
#include <vector>

namespace filtertest
{
using Props = enginerig::Props;
// Drives one filter engine with test audio and turns what comes out into levels. Silence and
// impulses both go through the same block loop, which processes in place, so the engine's state
// carries over from one call to the next and a test can settle an engine before measuring it. The
// measuring functions keep no state.
constexpr int modSource = 10001;

using Rig = enginerig::Rig;

template <typename Engine>
void run (Engine& e, juce::AudioBuffer<float>& buffer, int blockSize = 256)
{
    juce::dsp::AudioBlock<float> all (buffer);
    // The last block may be shorter. A blockSize of 0 would never advance.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        auto sub = all.getSubBlock ((size_t) start, (size_t) n);
        e.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }
}

template <typename Engine>
void runSilence (Engine& e, double rate, double seconds, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, juce::jmax (1, (int) (rate * seconds)));
    b.clear();
    run (e, b);
}

// Channel 0's response to an impulse of the given height on both channels.
template <typename Engine>
std::vector<float> impulseResponse (Engine& e, int n, float height = 1.0f)
{
    // The result isn't divided by height, so a height of 0.1 gives a response 20 dB lower for a
    // linear unit.
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    b.setSample (0, 0, height);
    b.setSample (1, 0, height);
    run (e, b);
    return { b.getReadPointer (0), b.getReadPointer (0) + n };
}

// Sums the Fourier transform directly at one frequency, so hz need not fall on an FFT bin.
inline double magnitudeAt (const std::vector<float>& h, double hz, double rate, size_t from = 0)
{
    std::complex<double> acc {};
    const double w = -2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (size_t i = from; i < h.size(); ++i)
        acc += (double) h[i] * std::polar (1.0, w * (double) (i - from));
    return std::abs (acc);
}

// The floor turns a magnitude of 0 into -240 dB instead of minus infinity.
inline double db (double x) { return 20.0 * std::log10 (juce::jmax (x, 1.0e-12)); }

inline double sineRms (const float* x, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += (double) x[i] * x[i];
    return std::sqrt (s / juce::jmax (1, to - from));
}
} // namespace filtertest
