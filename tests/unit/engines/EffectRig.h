// A master tree with MasterData for one effect unit, and helpers that run an engine
// or core over buffers in blocks.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/FxEngines.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace fxrig
{
// Gives a test the tree and MasterData an engine needs, plus buffers to feed it and measures for
// the result. Units are added as "F" children of master before an engine is built on them, and
// later changes go through the same tree. The engine runs over a buffer in place, so a test that
// needs the input afterwards must keep a copy.
struct Rig
{
    MasterData data;
    juce::ValueTree master { "mastertree" };

    // The returned tree is a handle to the same node that now sits in master, so setting a
    // property on it changes the unit an engine sees.
    juce::ValueTree addUnit (int fxId, std::initializer_list<std::pair<const char*, juce::var>> props = {})
    {
        juce::ValueTree unit ("F" + juce::String (fxId));
        for (auto& [name, value] : props)
            unit.setProperty (name, value, nullptr);
        master.appendChild (unit, nullptr);
        return unit;
    }

    // The unit is added first because the engine reads its stored settings when it is constructed.
    // The rig must outlive the returned engine.
    template <typename Engine>
    std::unique_ptr<Engine> make (int fxId, std::initializer_list<std::pair<const char*, juce::var>> props, double rate,
                                  int block = 512, int channels = 2)
    {
        addUnit (fxId, props);
        auto e = std::make_unique<Engine> (fxId, master, data);
        e->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
        return e;
    }

    // Acts on the first child of that name, so a rig should hold one unit per fxId.
    void set (int fxId, const char* prop, juce::var v)
    {
        master.getChildWithName ("F" + juce::String (fxId)).setProperty (prop, v, nullptr);
    }
};

// The whole buffer through p in blocks of blockSize (the last one shorter).
inline void runInBlocks (juce::dsp::ProcessorBase& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::dsp::AudioBlock<float> block (buffer);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // 1000 samples at a block size of 256 run as 256, 256, 256 and 232.
        auto sub = block.getSubBlock ((size_t) start, (size_t) juce::jmin (blockSize, buffer.getNumSamples() - start));
        juce::dsp::ProcessContextReplacing<float> context (sub);
        p.process (context);
    }
}

// A buffer filled per sample by f (channel, sample index).
inline juce::AudioBuffer<float> signal (int channels, int n, const std::function<float (int, int)>& f)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, f (c, i));
    return b;
}

// The same seed gives the same buffer again. Channels are filled one after the other from one
// generator, so they differ. Values lie from -amplitude up to amplitude.
inline juce::AudioBuffer<float> noise (int channels, int n, juce::int64 seed, float amplitude = 1.0f)
{
    juce::Random random (seed);
    return signal (channels, n, [&] (int, int) { return amplitude * (random.nextFloat() * 2.0f - 1.0f); });
}

// A negative channel takes the largest magnitude over the whole buffer's channels; to is
// exclusive.
inline float peak (const juce::AudioBuffer<float>& b, int from, int to, int channel = -1)
{
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        if (channel < 0 || c == channel)
            for (int i = from; i < to; ++i)
                m = juce::jmax (m, std::abs (b.getSample (c, i)));
    return m;
}

// Sums in double to keep precision over long ranges. An empty range gives 0, as the divisor is
// held at 1 or more.
inline float rms (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return (float) std::sqrt (s / juce::jmax (1, to - from));
}

// The first of several equal peaks wins, and an empty range returns from without reading x.
inline int argMaxAbs (const float* x, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}
} // namespace fxrig
