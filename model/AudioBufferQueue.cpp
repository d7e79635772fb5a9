// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/AudioBufferQueue.h"

#include <algorithm>

// Hands out and takes back scope queues by compare-and-swap on one word per queue, so owner and
// claim count change together. ScopeQueueClaim pairs a successful acquire() with one release(),
// and a move passes that duty on.
int ScopeQueuePool::acquire (int unitId) noexcept
{
    if (unitId <= 0)
        return -1;

    // A unit that already holds a queue takes one more claim on it.
    for (int i = 0; i < numQueues; ++i)
    {
        auto& claim = claims[(size_t) i];
        auto word = claim.load (std::memory_order_acquire);
        while ((int) (word >> 32) == unitId && (word & 0xffffffffu) != 0)
        {
            // A failed exchange reloads word, so the loop checks owner and count again before it
            // retries.
            if (claim.compare_exchange_weak (word, word + 1, std::memory_order_acq_rel))
                return i;
        }
    }

    // Else the first free queue, starting with the one of its instance number.
    const int preferred = std::clamp (unitId % 100, 0, numQueues - 1);
    for (int k = 0; k < numQueues; ++k)
    {
        const int i = (preferred + k) % numQueues;
        std::uint64_t expected = 0;
        if (claims[(size_t) i].compare_exchange_strong (expected, pack (unitId, 1), std::memory_order_acq_rel))
        {
            // Blocks a former owner left behind are not this unit's.
            queues[(size_t) i].clear();
            return i;
        }
    }
    return -1;
}

void ScopeQueuePool::release (int unitId, int index) noexcept
{
    if (index < 0 || index >= numQueues)
        return;
    auto& claim = claims[(size_t) index];
    auto word = claim.load (std::memory_order_acquire);
    while ((int) (word >> 32) == unitId && (word & 0xffffffffu) != 0)
    {
        // The last claim clears the owner too: word - 1 would leave the id with count 0, which
        // acquire() would not match as free.
        const auto next = (word & 0xffffffffu) == 1 ? std::uint64_t { 0 } : word - 1;
        if (claim.compare_exchange_weak (word, next, std::memory_order_acq_rel))
            return;
    }
}

ScopeQueueClaim::ScopeQueueClaim (ScopeQueuePool& p, int id) noexcept
    : pool (&p), unitId (id), index (p.acquire (id))
{
}

ScopeQueueClaim::ScopeQueueClaim (ScopeQueueClaim&& other) noexcept
    : pool (other.pool), unitId (other.unitId), index (other.index)
{
    other.index = -1;
}

ScopeQueueClaim& ScopeQueueClaim::operator= (ScopeQueueClaim&& other) noexcept
{
    if (this != &other)
    {
        // Must run before the members are overwritten, as release() needs the old pool, unit id
        // and index.
        reset();
        pool = other.pool;
        unitId = other.unitId;
        index = other.index;
        other.index = -1;
    }
    return *this;
}

void ScopeQueueClaim::reset() noexcept
{
    if (pool != nullptr && index >= 0)
        pool->release (unitId, index);
    index = -1;
}
