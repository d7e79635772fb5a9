// The scope unit's engine: the trigger collector on a rising edge through 1e-4, the
// 512-sample blocks it hands to its queue, and the channel it watches.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ScopeEngine.h"
#include "tests/unit/engines/EngineRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Blocks = std::vector<std::vector<float>>;

// Feeds the blocks to a fresh collector and returns the first sample of every block that
// reached the queue, with the whole blocks.
struct Fed
{
    std::vector<std::vector<float>> out;
};

Fed feed (const Blocks& blocks)
{
    auto queue = std::make_unique<AudioBufferQueue<float>>();
    auto collector = std::make_unique<ScopeTriggerCollector> (queue.get());
    Fed fed;
    for (const auto& b : blocks)
    {
        collector->process (b.data(), b.size());
        std::vector<float> out (512);
        while (queue->readBlock (out.data()))
            fed.out.push_back (out);
    }
    return fed;
}

// Samples k .. k + n - 1 as values offset + k (a ramp that identifies every sample).
std::vector<float> ramp (int n, float offset) 
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = offset + (float) i;
    return v;
}
std::vector<float> level (int n, float v) { return std::vector<float> ((size_t) n, v); }
std::vector<float> join (std::vector<float> a, const std::vector<float>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST (ScopeTriggerCollector, CollectsTheBlockAfterEachRisingEdge)
{
    struct Case
    {
        const char* what;
        Blocks blocks;
        std::vector<float> firstSamples; // out[0] of each queued block
        std::vector<float> lastSamples;  // out[511]
    };
    const Case cases[] = {
        { "silence never triggers", { level (2048, 0.0f), level (2048, 0.0f) }, {}, {} },
        { "a level just below the threshold never triggers", { level (4096, 0.99e-4f) }, {}, {} },
        { "a signal that starts above the level waits for a dip and a new rise",
          { join (join (level (300, 0.5f), level (10, 0.0f)), ramp (600, 1000.0f)) },
          { 1001.0f }, { 1512.0f } },
        { "exactly the level triggers; the triggering sample is not stored",
          { join (join (level (5, 0.0f), level (1, 1.0e-4f)), ramp (600, 2.0f)) }, { 2.0f }, { 513.0f } },
        { "a trigger on a block's last sample collects from the next block's first",
          { join (level (99, 0.0f), level (1, 0.25f)), ramp (512, 10.0f) }, { 10.0f }, { 521.0f } },
        { "collecting runs across blocks of any size",
          { join (level (3, 0.0f), ramp (200, 1.0f)), ramp (100, 300.0f), ramp (7, 400.0f), ramp (400, 500.0f) },
          { 2.0f }, { 500.0f + 512.0f - 199.0f - 100.0f - 7.0f - 1.0f } },
        { "the rest of a finished block is not searched, and the next block's first sample "
          "cannot trigger",
          { join (join (level (1, 0.0f), ramp (513, 1.0f)), join (level (5, 0.0f), ramp (5, 1.0f))),
            join (ramp (600, 1.0f), level (1, 0.0f)) },
          { 2.0f }, { 513.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fed = feed (c.blocks);
        ASSERT_EQ (fed.out.size(), c.firstSamples.size());
        for (size_t k = 0; k < fed.out.size(); ++k)
        {
            EXPECT_EQ (fed.out[k][0], c.firstSamples[k]);
            EXPECT_EQ (fed.out[k][511], c.lastSamples[k]);
        }
    }
}

TEST (ScopeTriggerCollector, RetriggersOnTheFollowingBlocksAndTheRingStopsAtFour)
{
    // A steady square wave: a rising edge every 100 samples, 2048-sample blocks. Each block
    // finishes at most one collected block, so ten blocks give ten, of which four stay.
    std::vector<float> square (2048);
    for (int i = 0; i < 2048; ++i)
        square[(size_t) i] = (i / 50) % 2 == 0 ? -0.5f : 0.5f;
    auto queue = std::make_unique<AudioBufferQueue<float>>();
    ScopeTriggerCollector collector (queue.get());
    collector.process (square.data(), square.size());
    EXPECT_EQ (queue->getNumReady(), 1);
    for (int k = 0; k < 9; ++k)
        collector.process (square.data(), square.size());
    EXPECT_EQ (queue->getNumReady(), 4);
    // Each block starts just after a rising edge.
    std::vector<float> out (512);
    while (queue->readBlock (out.data()))
    {
        EXPECT_EQ (out[0], 0.5f);
        EXPECT_EQ (out[48], 0.5f);
        EXPECT_EQ (out[49], -0.5f);
    }

    // Without a queue (a unit that got none) nothing breaks.
    ScopeTriggerCollector orphan (nullptr);
    orphan.process (square.data(), square.size());
    EXPECT_FALSE (orphan.isCollecting());
}

TEST (ScopeEngine, WatchesTheSelectedChannelAndKeepsTheAudio)
{
    using namespace enginerig;
    struct Case
    {
        const char* what;
        int source;  // "b"
        int channels;
        float firstExpected;
    };
    // Left rises at 10 (values 1..), right at 20 (values 1000..).
    const Case cases[] = {
        { "L on a stereo lane", 0, 2, 11.0f },
        { "R on a stereo lane", 1, 2, 1021.0f },
        { "R on a mono lane reads channel 0", 1, 1, 11.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        auto engine = rig.make<ScopeEngine> (51107, { { "b", c.source } }, 48000.0, 512, c.channels);
        juce::AudioBuffer<float> buffer (c.channels, 1024);
        for (int i = 0; i < 1024; ++i)
        {
            buffer.setSample (0, i, i < 10 ? 0.0f : (float) i);
            if (c.channels > 1)
                buffer.setSample (1, i, i < 20 ? 0.0f : 1000.0f + (float) i);
        }
        const auto before = buffer;
        run (*engine, buffer, 256);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), before.getSample (ch, i));

        std::vector<float> out (512);
        ASSERT_TRUE (rig.data.scopeQueues.getQueue (engine->getScopeQueue()).readBlock (out.data()));
        EXPECT_EQ (out[0], c.firstExpected);
    }

    // The channel follows the unit's "b" (clamped), whatever the power; other keys are ignored.
    Rig rig;
    auto engine = rig.make<ScopeEngine> (51108, { { "a", 0 } }, 48000.0);
    EXPECT_EQ (engine->getChannel(), 0);
    const std::pair<int, int> values[] = { { 1, 1 }, { 7, 1 }, { -3, 0 }, { 0, 0 } };
    for (auto [value, expected] : values)
    {
        rig.set (51108, "b", value);
        EXPECT_EQ (engine->getChannel(), expected) << value;
    }
    rig.set (51108, "c", 0.9f);
    EXPECT_EQ (engine->getChannel(), 0);
}

TEST (ScopeEngine, CollidingInstancesFeedSeparateQueuesAndFreeThemWhenGone)
{
    using namespace enginerig;
    Rig rig;
    auto first = rig.make<ScopeEngine> (51115, {}, 48000.0);
    auto second = rig.make<ScopeEngine> (51116, {}, 48000.0);
    EXPECT_EQ (first->getScopeQueue(), 15);
    EXPECT_NE (second->getScopeQueue(), 15);
    EXPECT_GE (second->getScopeQueue(), 0);
    const int q = second->getScopeQueue();
    second.reset();
    EXPECT_EQ (rig.data.scopeQueues.getOwner (q), 0);
    EXPECT_EQ (rig.data.scopeQueues.getOwner (15), 51115);
}
