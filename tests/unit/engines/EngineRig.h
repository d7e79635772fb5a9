// A master tree with MasterData and engines built on it, and helpers to run them and
// measure their output, for the engine tests of the later effect kinds.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/FxEngines.h"

#include <cfloat>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace enginerig
{
using Props = std::initializer_list<std::pair<const char*, juce::var>>;

struct Rig
{
    MasterData data;
    juce::ValueTree master { "mastertree" };

    template <typename Engine>
    std::unique_ptr<Engine> make (int id, Props props, double rate, int maxBlock = 512, int channels = 2)
    {
        juce::ValueTree unit ("F" + juce::String (id));
        for (auto& [name, value] : props)
            unit.setProperty (name, value, nullptr);
        master.appendChild (unit, nullptr);
        auto e = std::make_unique<Engine> (id, master, data);
        e->prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) channels });
        return e;
    }

    void set (int id, const char* name, juce::var value)
    {
        master.getChildWithName ("F" + juce::String (id)).setProperty (name, value, nullptr);
    }
};

// Runs the engine over buffer from start for n samples in blocks of blockSize, in place.
inline void run (juce::dsp::ProcessorBase& e, juce::AudioBuffer<float>& buffer, int blockSize, int start = 0, int n = -1)
{
    juce::dsp::AudioBlock<float> all (buffer);
    const int end = n < 0 ? buffer.getNumSamples() : start + n;
    for (int s = start; s < end; s += blockSize)
    {
        auto sub = all.getSubBlock ((size_t) s, (size_t) juce::jmin (blockSize, end - s));
        e.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }
}

inline juce::AudioBuffer<float> noise (int channels, int n, juce::int64 seed, float level = 1.0f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));
    return b;
}

inline juce::AudioBuffer<float> sine (int channels, int n, double hz, double rate, float level = 1.0f)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    return b;
}

// Amplitude and phase (radians) of the component at hz in x[from .. to).
inline std::complex<double> component (const float* x, int from, int to, double hz, double rate)
{
    std::complex<double> acc {};
    const double w = -2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (int i = from; i < to; ++i)
        acc += (double) x[i] * std::polar (1.0, w * (double) i);
    return acc * (2.0 / (double) (to - from));
}

inline bool finiteAndNoDenormals (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (c, i);
            if (! std::isfinite (x) || (x != 0.0f && std::abs (x) < FLT_MIN))
                return false;
        }
    return true;
}
} // namespace enginerig
