// Engines in a lane run one after another and keep their dry samples in one block-sized
// store the lane lends them. Every effect type, run block by block between all the others
// on that one store, must give exactly what it gives alone with a store of its own: with
// its mix half-way, knobs moved while it plays, ragged host blocks and its power switched
// off and on again.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 256, frames = 9000;
constexpr int sizes[] = { 128, 37, 256, 1, 200, 64, 255, 97 };

// Every knob of the unit half-way (so every mix lets the dry path through), its power on.
void halfWay (juce::ValueTree unit)
{
    unit.setProperty ("a", true, nullptr);
    for (char k = 'b'; k <= 'z'; ++k)
        unit.setProperty (juce::String::charToString ((juce::juce_wchar) k) + "0", 0.5f, nullptr);
}

// What happens to every unit before block k: knobs moved, the power off and on again.
void moveBefore (int k, juce::ValueTree unit)
{
    if (k == 20)
        for (char c : { 'b', 'c', 'd', 'e' })
            unit.setProperty (juce::String::charToString ((juce::juce_wchar) c) + "0", 0.8f, nullptr);
    if (k == 35 || k == 41)
        unit.setProperty ("a", k == 41, nullptr);
}

juce::AudioBuffer<float> input()
{
    juce::Random rng (99);
    juce::AudioBuffer<float> b (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float tone = 0.3f * std::sin (0.021f * (float) i);
        b.setSample (0, i, tone + 0.3f * (rng.nextFloat() - 0.5f));
        b.setSample (1, i, -tone + 0.3f * (rng.nextFloat() - 0.5f));
    }
    return b;
}

// The lo-fi unit's dither is seeded from the clock: two of them never sound alike.
bool reproducible (int type) { return type != 29; }

struct Unit
{
    std::unique_ptr<ZvFxEngineBase> engine;
    juce::ValueTree tree;
    juce::AudioBuffer<float> buffer;
};

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) frames) != 0)
            return false;
    return true;
}
} // namespace

TEST (SharedDryBlock, EveryTypeBetweenAllOthersSoundsAsAlone)
{
    juce::ScopedNoDenormals noDenormals;
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) maxBlock, 2 };

    // Alone: a rig without scratch blocks, so every engine keeps its own store.
    std::vector<juce::AudioBuffer<float>> alone;
    for (int type = 10; type <= 51; ++type)
    {
        fxrig::Rig rig;
        Unit u { nullptr, rig.addUnit (type * 1000 + 1), input() };
        halfWay (u.tree);
        u.engine = createFxEngine (type * 1000 + 1, rig.master, rig.data);
        u.engine->prepare (spec);
        juce::dsp::AudioBlock<float> all (u.buffer);
        for (int start = 0, k = 0; start < frames; ++k)
        {
            moveBefore (k, u.tree);
            const int n = juce::jmin (sizes[k % 8], frames - start);
            auto sub = all.getSubBlock ((size_t) start, (size_t) n);
            u.engine->process (juce::dsp::ProcessContextReplacing<float> (sub));
            start += n;
        }
        alone.push_back (std::move (u.buffer));
    }

    // Together: one master data with the lane's scratch blocks, every engine prepared as a
    // lane prepares it, each host block run through one engine after the other.
    fxrig::Rig rig;
    std::vector<juce::AudioBuffer<float>> storage (MasterData::numScratch);
    for (size_t i = 1; i < storage.size(); ++i)
    {
        storage[i].setSize (2, maxBlock);
        storage[i].clear();
        rig.data.scratch[i] = juce::dsp::AudioBlock<float> (storage[i]);
    }
    std::vector<Unit> units;
    for (int type = 10; type <= 51; ++type)
    {
        Unit u { nullptr, rig.addUnit (type * 1000 + 1), input() };
        halfWay (u.tree);
        u.engine = createFxEngine (type * 1000 + 1, rig.master, rig.data);
        u.engine->prepareInLane (spec);
        units.push_back (std::move (u));
    }
    bool lent = false;
    for (int start = 0, k = 0; start < frames; ++k)
    {
        const int n = juce::jmin (sizes[k % 8], frames - start);
        for (auto& u : units)
        {
            moveBefore (k, u.tree);
            auto sub = juce::dsp::AudioBlock<float> (u.buffer).getSubBlock ((size_t) start, (size_t) n);
            u.engine->process (juce::dsp::ProcessContextReplacing<float> (sub));
        }
        // The store lent for the dry samples is in use (a test that never shares proves nothing).
        lent = lent || storage[5].getMagnitude (0, maxBlock) > 0.0f;
        start += n;
    }
    EXPECT_TRUE (lent);

    for (size_t t = 0; t < units.size(); ++t)
    {
        const int type = 10 + (int) t;
        SCOPED_TRACE (type);
        if (reproducible (type))
            EXPECT_TRUE (sameBits (units[t].buffer, alone[t]));
    }
}
