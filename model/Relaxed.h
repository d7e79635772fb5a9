// A plain value shared between threads: each read and write is one relaxed atomic
// access of a single word, so a reader sees the old or the new value, never a torn one.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

template <typename T>
class Relaxed
{
public:
    Relaxed (T initial = T {}) noexcept : v (initial) {}
    Relaxed (const Relaxed& other) noexcept : v (other.load()) {}
    Relaxed& operator= (const Relaxed& other) noexcept
    {
        store (other.load());
        return *this;
    }
    Relaxed& operator= (T x) noexcept
    {
        store (x);
        return *this;
    }

    operator T() const noexcept { return load(); }
    T load() const noexcept { return v.load (std::memory_order_relaxed); }
    void store (T x) noexcept { v.store (x, std::memory_order_relaxed); }
    T exchange (T x) noexcept { return v.exchange (x, std::memory_order_acq_rel); }

private:
    std::atomic<T> v;
    static_assert (std::atomic<T>::is_always_lock_free);
};
