// The scope feed between a scope unit's engine (audio thread) and its display (message
// thread): a ring of 512-sample blocks with one writer and one reader, no lock, no
// allocation. Each index is written by one side only and published after the slot's data
// is copied (release), and read by the other side with acquire, so a slot is never read
// while it is written. One slot always stays empty: equal indices mean empty.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <typename SampleType>
class AudioBufferQueue
{
public:
    static constexpr int capacity = 5;
    static constexpr int bufferSize = 512;

    // One block in (audio thread); dropped when fewer than two slots are free, so the ring
    // holds at most four blocks.
    void writeBlock (const SampleType* block) noexcept
    {
        const int r = readIndex.load (std::memory_order_acquire);
        const int w = writeIndex.load (std::memory_order_relaxed);
        const int free = w >= r ? capacity - (w - r) : r - w;
        if (free < 2)
            return;
        auto& slot = blocks[(std::size_t) w];
        for (int i = 0; i < bufferSize; ++i)
            slot[(std::size_t) i] = block[i];
        writeIndex.store ((w + 1) % capacity, std::memory_order_release);
    }

    // The oldest block out (message thread); false and out unchanged when the ring is empty.
    bool readBlock (SampleType* out) noexcept
    {
        const int r = readIndex.load (std::memory_order_relaxed);
        const int w = writeIndex.load (std::memory_order_acquire);
        if (w == r)
            return false;
        const auto& slot = blocks[(std::size_t) r];
        for (int i = 0; i < bufferSize; ++i)
            out[i] = slot[(std::size_t) i];
        readIndex.store ((r + 1) % capacity, std::memory_order_release);
        return true;
    }

    int getNumReady() const noexcept
    {
        const int r = readIndex.load (std::memory_order_acquire);
        const int w = writeIndex.load (std::memory_order_acquire);
        return w >= r ? w - r : w - r + capacity;
    }

    // Empties the ring; only while neither side uses it (a queue just claimed by a new unit).
    void clear() noexcept
    {
        readIndex.store (0, std::memory_order_release);
        writeIndex.store (0, std::memory_order_release);
    }

private:
    std::array<std::array<SampleType, bufferSize>, capacity> blocks {};
    std::atomic<int> readIndex { 0 }, writeIndex { 0 };
};

// The sixteen scope queues of the processor and who holds them. A scope unit prefers the
// queue of its instance number (unit id mod 100, within 0..15) but claims it for itself:
// units whose instance numbers give the same number (115 and 116, 100 and 200) never share
// a queue, since one queue takes a single writer and a single reader. The unit's engine and
// its panel each hold a claim on the unit's queue; the queue is free again when both have
// let go. A unit that finds every queue taken gets none, and its scope stays blank.
// Claims are lock-free; the holders of one unit claim from one thread (engines and panels
// are made and deleted on the message thread).
class ScopeQueuePool
{
public:
    static constexpr int numQueues = 16;

    // The queue number held for unitId after one more claim on it, or -1 when none is free.
    int acquire (int unitId) noexcept;
    // Drops one claim of unitId on queue index; the last one frees the queue.
    void release (int unitId, int index) noexcept;

    AudioBufferQueue<float>& getQueue (int index) noexcept { return queues[(std::size_t) index]; }
    // The unit holding queue index (0 when free) and its number of claims.
    int getOwner (int index) const noexcept { return (int) (claims[(std::size_t) index].load() >> 32); }
    int getClaimCount (int index) const noexcept { return (int) (claims[(std::size_t) index].load() & 0xffffffffu); }

private:
    static std::uint64_t pack (int unitId, std::uint32_t count) noexcept
    {
        return ((std::uint64_t) (std::uint32_t) unitId << 32) | count;
    }

    std::array<AudioBufferQueue<float>, numQueues> queues;
    // Owner unit id in the high half, claim count in the low half; 0 = free.
    std::array<std::atomic<std::uint64_t>, numQueues> claims {};
};

// One holder's claim on a unit's scope queue, let go when the holder goes.
class ScopeQueueClaim
{
public:
    ScopeQueueClaim() = default;
    ScopeQueueClaim (ScopeQueuePool& pool, int unitId) noexcept;
    ~ScopeQueueClaim() { reset(); }
    ScopeQueueClaim (ScopeQueueClaim&& other) noexcept;
    ScopeQueueClaim& operator= (ScopeQueueClaim&& other) noexcept;
    ScopeQueueClaim (const ScopeQueueClaim&) = delete;
    ScopeQueueClaim& operator= (const ScopeQueueClaim&) = delete;

    void reset() noexcept;
    // The claimed queue, or nullptr when the unit got none.
    AudioBufferQueue<float>* get() const noexcept { return index >= 0 ? &pool->getQueue (index) : nullptr; }
    int getIndex() const noexcept { return index; }

private:
    ScopeQueuePool* pool = nullptr;
    int unitId = 0;
    int index = -1;
};
