// The scope queues: the ring of 512-sample blocks, its writer and reader on two threads,
// and the claims that give every scope unit a queue of its own.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MasterData.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using Queue = AudioBufferQueue<float>;
constexpr int N = Queue::bufferSize;

std::vector<float> blockOf (float v) { return std::vector<float> ((size_t) N, v); }
} // namespace

TEST (ScopeQueue, HoldsFourBlocksInOrderAndDropsTheRest)
{
    auto q = std::make_unique<Queue>();
    std::vector<float> out ((size_t) N, -7.0f);
    EXPECT_FALSE (q->readBlock (out.data()));
    EXPECT_EQ (out[0], -7.0f) << "an empty ring leaves the output alone";

    for (int k = 1; k <= 6; ++k)
        q->writeBlock (blockOf ((float) k).data());
    EXPECT_EQ (q->getNumReady(), 4);

    // Interleaved use wraps the indices round the ring several times.
    for (int k = 1; k <= 4; ++k)
    {
        ASSERT_TRUE (q->readBlock (out.data()));
        EXPECT_EQ (out[0], (float) k);
        EXPECT_EQ (out[(size_t) N - 1], (float) k);
    }
    EXPECT_FALSE (q->readBlock (out.data()));
    for (int round = 0; round < 12; ++round)
    {
        q->writeBlock (blockOf (100.0f + (float) round).data());
        q->writeBlock (blockOf (200.0f + (float) round).data());
        ASSERT_TRUE (q->readBlock (out.data()));
        EXPECT_EQ (out[3], 100.0f + (float) round);
        ASSERT_TRUE (q->readBlock (out.data()));
        EXPECT_EQ (out[3], 200.0f + (float) round);
        EXPECT_EQ (q->getNumReady(), 0);
    }
}

// One writer and one reader at full speed: every block read is whole (never half old and
// half new) and blocks come out in the order they went in. Also run under ThreadSanitizer.
TEST (ScopeQueueThreading, WriterAndReaderOnTwoThreads)
{
    auto q = std::make_unique<Queue>();
    constexpr int blocks = 20000;
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        std::vector<float> b ((size_t) N);
        for (int k = 1; k <= blocks; ++k)
        {
            std::fill (b.begin(), b.end(), (float) k);
            q->writeBlock (b.data());
            if ((k & 63) == 0)
                std::this_thread::yield();
        }
        done = true;
    });

    std::vector<float> out ((size_t) N);
    int last = 0, taken = 0, torn = 0, backwards = 0;
    auto drain = [&]
    {
        while (q->readBlock (out.data()))
        {
            const int k = (int) out[0];
            for (int i = 1; i < N; ++i)
                if (out[(size_t) i] != out[0])
                {
                    ++torn;
                    break;
                }
            if (k <= last)
                ++backwards;
            last = k;
            ++taken;
        }
    };
    while (! done)
        drain();
    writer.join();
    drain();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
    EXPECT_GT (taken, 0);
    EXPECT_LE (taken, blocks);
}

TEST (ScopeQueuePool, EveryScopeUnitGetsAQueueOfItsOwn)
{
    auto pool = std::make_unique<ScopeQueuePool>();

    struct Case
    {
        int unitId;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        { 51100, 0, "instance 100 prefers queue 0" },
        { 51115, 15, "instance 115 prefers queue 15" },
        { 51116, 1, "116 also maps to 15: the next free one after it, wrapping round" },
        { 51200, 2, "200 maps to 0, taken: the next free one" },
        { 51103, 3, "a free preferred queue" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (pool->acquire (c.unitId), c.expected);
    }
    // The unit's second holder (engine and panel) shares its queue.
    EXPECT_EQ (pool->acquire (51116), 1);
    EXPECT_EQ (pool->getClaimCount (1), 2);
    EXPECT_EQ (pool->getOwner (1), 51116);

    // Freed only when both holders let go; a stranger's release changes nothing.
    pool->release (51100, 1);
    EXPECT_EQ (pool->getClaimCount (1), 2);
    pool->release (51116, 1);
    EXPECT_EQ (pool->getOwner (1), 51116);
    pool->release (51116, 1);
    EXPECT_EQ (pool->getOwner (1), 0);
    EXPECT_EQ (pool->getClaimCount (1), 0);

    // Blocks a former owner left behind are not shown to the next one.
    const int q = pool->acquire (51203);
    EXPECT_EQ (q, 4);
    pool->getQueue (q).writeBlock (blockOf (1.0f).data());
    pool->release (51203, q);
    EXPECT_EQ (pool->acquire (51104), 4);
    EXPECT_EQ (pool->getQueue (4).getNumReady(), 0);

    // Sixteen units hold every queue: a seventeenth gets none; bad ids never get one.
    auto full = std::make_unique<ScopeQueuePool>();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (full->acquire (51100 + i), i);
    EXPECT_EQ (full->acquire (51300), -1);
    EXPECT_EQ (full->acquire (0), -1);
    EXPECT_EQ (full->acquire (-51100), -1);
    full->release (51107, 7);
    EXPECT_EQ (full->acquire (51300), 7);
}

TEST (ScopeQueuePool, ClaimsLetGoWithTheirHolders)
{
    auto data = std::make_unique<MasterData>();
    auto& pool = data->scopeQueues;
    {
        ScopeQueueClaim engineSide (pool, 51105);
        EXPECT_EQ (engineSide.getIndex(), 5);
        ASSERT_NE (engineSide.get(), nullptr);
        {
            ScopeQueueClaim panelSide (pool, 51105);
            EXPECT_EQ (panelSide.get(), engineSide.get());
            ScopeQueueClaim moved (std::move (panelSide));
            EXPECT_EQ (panelSide.get(), nullptr);
            EXPECT_EQ (pool.getClaimCount (5), 2);
        }
        EXPECT_EQ (pool.getClaimCount (5), 1);
    }
    EXPECT_EQ (pool.getOwner (5), 0);
    ScopeQueueClaim none;
    EXPECT_EQ (none.get(), nullptr);
    EXPECT_EQ (none.getIndex(), -1);
}
