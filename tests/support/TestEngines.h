// Effect engines with an exactly known effect, a factory for the lanes' chain builders,
// and a rig that drives EngineMain the way the processor does.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EngineMain.h"
#include "engines/ZvFxEngineBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zvtest
{
// Ids are type x 1000 + instance, like the real units; the instance sets the effect:
//   91xxx multiplies by xxx / 100      (91200: x 2)
//   92xxx adds xxx / 1000              (92100: + 0.1)
//   93xxx delays by xxx samples and reports that latency (93050: 50 samples)
// Any other type builds nothing, as an unknown real type does.
constexpr int scaleType = 91, addType = 92, delayType = 93;

class CountingEngine : public ZvFxEngineBase
{
public:
    using ZvFxEngineBase::ZvFxEngineBase;
    void reset() override { ++resets; }
    int processed = 0, resets = 0, prepares = 0;
};

class ScaleEngine : public CountingEngine
{
public:
    ScaleEngine (int id, juce::ValueTree& t, MasterData& d) : CountingEngine (id, t, d), factor ((float) (id % 1000) / 100.0f) {}
    void prepare (const juce::dsp::ProcessSpec& s) override { ZvFxEngineBase::prepare (s); ++prepares; }
    void process (const juce::dsp::ProcessContextReplacing<float>& c) override
    {
        c.getOutputBlock().multiplyBy (factor);
        ++processed;
    }
    const float factor;
};

class AddEngine : public CountingEngine
{
public:
    AddEngine (int id, juce::ValueTree& t, MasterData& d) : CountingEngine (id, t, d), offset ((float) (id % 1000) / 1000.0f) {}
    void prepare (const juce::dsp::ProcessSpec& s) override { ZvFxEngineBase::prepare (s); ++prepares; }
    void process (const juce::dsp::ProcessContextReplacing<float>& c) override
    {
        c.getOutputBlock().add (offset);
        ++processed;
    }
    const float offset;
};

class DelayEngine : public CountingEngine
{
public:
    DelayEngine (int id, juce::ValueTree& t, MasterData& d) : CountingEngine (id, t, d), length (id % 1000) { allocate (2); }

    void prepare (const juce::dsp::ProcessSpec& s) override
    {
        ZvFxEngineBase::prepare (s);
        allocate ((int) s.numChannels);
        ++prepares;
    }
    void reset() override
    {
        for (auto& line : lines)
            std::fill (line.begin(), line.end(), 0.0f);
        position = 0;
        CountingEngine::reset();
    }
    void process (const juce::dsp::ProcessContextReplacing<float>& c) override
    {
        ++processed;
        auto block = c.getOutputBlock();
        const auto n = block.getNumSamples();
        if (length == 0)
            return;
        const auto channels = juce::jmin (block.getNumChannels(), lines.size());
        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto& line = lines[ch];
            auto* x = block.getChannelPointer (ch);
            size_t p = position;
            for (size_t i = 0; i < n; ++i)
            {
                const float out = line[p];
                line[p] = x[i];
                x[i] = out;
                p = (p + 1) % (size_t) length;
            }
        }
        position = (position + n) % (size_t) length;
    }
    int getLatencySamples() override { return length; }

    const int length;

private:
    void allocate (int channels)
    {
        lines.assign ((size_t) juce::jmax (2, channels), std::vector<float> ((size_t) juce::jmax (1, length), 0.0f));
        position = 0;
    }
    std::vector<std::vector<float>> lines;
    size_t position = 0;
};

inline FxChainBuilder::Factory testFactory()
{
    return [] (int id, juce::ValueTree& tree, MasterData& data) -> std::unique_ptr<ZvFxEngineBase>
    {
        switch (id / 1000)
        {
            case scaleType: return std::make_unique<ScaleEngine> (id, tree, data);
            case addType: return std::make_unique<AddEngine> (id, tree, data);
            case delayType: return std::make_unique<DelayEngine> (id, tree, data);
            default: return nullptr;
        }
    };
}

// Lane order text as the master tree stores it: the 3-character prefix, then the ids.
inline juce::String orderText (const juce::String& ids) { return "FX: " + ids; }

inline juce::AudioPlayHead::PositionInfo playing (double ppq, double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setPpqPosition (ppq);
    info.setBpm (bpm);
    return info;
}

inline juce::AudioPlayHead::PositionInfo stopped()
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (false);
    return info;
}

// EngineMain on its own: a master tree, MasterData with scratch blocks lent the way the
// processor's prepareToPlay lends them, test factories on all three lanes, lane gains at
// 0 dB, and the processor's latency check after each block.
struct EngineRig
{
    MasterData data;
    juce::ValueTree tree { "mastertree" };
    std::array<juce::AudioBuffer<float>, MasterData::numScratch> scratch;
    std::unique_ptr<EngineMain> engine;
    juce::dsp::ProcessSpec spec;
    juce::AudioBuffer<float> io;
    int latency = 0;
    juce::int64 clock = 0; // samples processed so far
    // When set, the transport pre-pass runs before every block with this position.
    std::function<juce::Optional<juce::AudioPlayHead::PositionInfo> (juce::int64)> transport;

    explicit EngineRig (double rate = 48000.0, int block = 256, int channels = 2)
        : spec { rate, (juce::uint32) block, (juce::uint32) channels }
    {
        data.attachToMasterTree (tree);
        for (const char* gain : { "C_d", "C_h", "C_l" })
            data.setValue (gain, 0.5f); // 0 dB
        scratch[0].setSize (1, block);
        for (size_t i = 1; i < scratch.size(); ++i)
            scratch[i].setSize (channels, block);
        for (size_t i = 0; i < scratch.size(); ++i)
        {
            scratch[i].clear();
            data.scratch[i] = juce::dsp::AudioBlock<float> (scratch[i]);
        }
        io.setSize (channels, block);
        engine = std::make_unique<EngineMain> (tree, data);
        for (int i = 0; i < 3; ++i)
            engine->getLane (i).getBuilder().setFactory (testFactory());
        engine->prepare (spec);
    }

    ~EngineRig() { engine.reset(); }

    void set (const char* id, juce::var value) { tree.setProperty (id, value, nullptr); }
    void param (const char* id, float value) { data.setValue (id, value); }

    // Writes the lane's order list; the lane's builder builds it on this (the message) thread.
    void setChain (int lane, const juce::String& ids)
    {
        tree.setProperty ("Z_c" + juce::String (lane), orderText (ids), nullptr);
    }

    void processBlock (juce::dsp::AudioBlock<float> block)
    {
        if (transport)
            engine->syncTransport (transport (clock), (int) block.getNumSamples());
        engine->process (juce::dsp::ProcessContextReplacing<float> (block));
        if (data.latencyDirty.exchange (false))
            latency = engine->computeLatency();
        clock += (juce::int64) block.getNumSamples();
    }

    // Runs numSamples of fill (sample index from the rig's clock) on every channel in blocks of
    // the prepared size and returns channel 0's output; channel 1 must match it.
    std::vector<float> run (juce::int64 numSamples, const std::function<float (juce::int64)>& fill, int blockSize = 0)
    {
        const int block = blockSize > 0 ? blockSize : (int) spec.maximumBlockSize;
        std::vector<float> out;
        out.reserve ((size_t) numSamples);
        for (juce::int64 done = 0; done < numSamples;)
        {
            const int n = (int) juce::jmin ((juce::int64) block, numSamples - done);
            for (int ch = 0; ch < io.getNumChannels(); ++ch)
                for (int i = 0; i < n; ++i)
                    io.setSample (ch, i, fill (clock + i));
            processBlock (juce::dsp::AudioBlock<float> (io).getSubBlock (0, (size_t) n));
            for (int i = 0; i < n; ++i)
                out.push_back (io.getSample (0, i));
            done += n;
        }
        return out;
    }

    juce::int64 samples (double seconds) const { return (juce::int64) std::llround (seconds * spec.sampleRate); }
};

inline double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double s = 0;
    for (size_t i = from; i < to; ++i)
        s += (double) v[i] * v[i];
    return std::sqrt (s / (double) juce::jmax<size_t> (1, to - from));
}
} // namespace zvtest
