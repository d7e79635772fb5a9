// The four inward-spiral traversal orders of the 4 x 4 gate grid (cells numbered row by
// row 0..15), shared by the gate sequencer and the gate-direction icons, and the
// process-wide holder that hands out one instance.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <thread>

class GateSeqDirShapeHelper
{
public:
    static constexpr int numOrders = 4;
    static constexpr int numCells = 16;

    GateSeqDirShapeHelper() = default;

    // Cell of step `step` in order `order`; both are limited to their tables.
    int cell (int order, int step) const noexcept
    {
        return orders[clampTo (order, numOrders)][clampTo (step, numCells)];
    }

    const int (&order (int index) const noexcept)[numCells] { return orders[clampTo (index, numOrders)]; }

private:
    static int clampTo (int i, int size) noexcept { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

    const int orders[numOrders][numCells] {
        { 0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9 },
        { 3, 2, 1, 0, 4, 8, 12, 13, 14, 15, 11, 7, 6, 5, 9, 10 },
        { 0, 4, 8, 12, 13, 14, 15, 11, 7, 3, 2, 1, 5, 9, 10, 6 },
        { 3, 7, 11, 15, 14, 13, 12, 8, 4, 0, 1, 2, 6, 10, 9, 5 },
    };
};

// The process-wide instance: made on first use, and again after the last holder let go.
// Taken on the message thread when an engine is made; the short spin lock only guards
// the weak reference.
inline std::shared_ptr<const GateSeqDirShapeHelper> getSharedGateSeqDirShapeHelper()
{
    static std::atomic<int> lock { 0 };
    static std::weak_ptr<const GateSeqDirShapeHelper> instance;

    for (int tries = 0;; ++tries)
    {
        int expected = 0;
        if (lock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            break;
        if (tries >= 19)
            std::this_thread::yield();
    }

    struct Unlock
    {
        ~Unlock() { lock.store (0, std::memory_order_release); }
    } unlock; // also when making the instance throws

    auto p = instance.lock();
    if (p == nullptr)
    {
        p = std::make_shared<const GateSeqDirShapeHelper>();
        instance = p;
    }
    return p;
}
