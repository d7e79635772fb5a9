// Fixed-capacity tables that carry values from the audio thread to the editor (and a
// few the other way) without locks and without allocating after construction.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

namespace zv
{
namespace detail
{
inline uint32_t hashKey (int key) noexcept
{
    auto x = (uint32_t) key;
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Open-addressing key table. Keys are claimed with a compare-and-swap and never move;
// an erased key leaves a tombstone that a later claim may reuse. Publishing happens on
// one thread (the audio thread); erasing (when a unit goes away) on another.
class KeyTable
{
public:
    static constexpr int emptyKey = INT_MIN;
    static constexpr int deletedKey = INT_MIN + 1;

    explicit KeyTable (int capacityPowerOfTwo)
        : capacity (capacityPowerOfTwo), keys (new std::atomic<int>[(size_t) capacityPowerOfTwo])
    {
        for (int i = 0; i < capacity; ++i)
            keys[(size_t) i].store (emptyKey, std::memory_order_relaxed);
    }

    int size() const noexcept { return capacity; }

    // Index of key, or -1.
    int find (int key) const noexcept
    {
        if (key == emptyKey || key == deletedKey)
            return -1;
        const auto mask = (uint32_t) capacity - 1;
        auto i = hashKey (key) & mask;
        for (int probes = 0; probes < capacity; ++probes, i = (i + 1) & mask)
        {
            const int k = keys[i].load (std::memory_order_acquire);
            if (k == key)
                return (int) i;
            if (k == emptyKey)
                return -1;
        }
        return -1;
    }

    // Index of key, claiming a slot when it is missing; -1 when the table is full.
    int findOrClaim (int key) noexcept
    {
        if (const int found = find (key); found >= 0 || key == emptyKey || key == deletedKey)
            return found;
        const auto mask = (uint32_t) capacity - 1;
        auto i = hashKey (key) & mask;
        for (int probes = 0; probes < capacity; ++probes, i = (i + 1) & mask)
        {
            int k = keys[i].load (std::memory_order_acquire);
            if (k == emptyKey || k == deletedKey)
                if (keys[i].compare_exchange_strong (k, key, std::memory_order_acq_rel))
                    return (int) i;
            if (k == key)
                return (int) i;
        }
        return -1;
    }

    // Frees the key's slot; returns its index (so the owner can clear the value) or -1.
    int erase (int key) noexcept
    {
        const int i = find (key);
        if (i >= 0)
            keys[(size_t) i].store (deletedKey, std::memory_order_release);
        return i;
    }

    int keyAt (int index) const noexcept { return keys[(size_t) index].load (std::memory_order_acquire); }

    // Index of key where hint (a slot it was found in before) still holds it; otherwise
    // looked up or claimed again, and the hint kept for the next time.
    int findOrClaim (int key, int& hint) noexcept
    {
        if (hint >= 0 && hint < capacity && keys[(size_t) hint].load (std::memory_order_acquire) == key)
            return hint;
        hint = findOrClaim (key);
        return hint;
    }

private:
    int capacity;
    std::unique_ptr<std::atomic<int>[]> keys;
};
} // namespace detail

// int key -> atomic value. A missing key reads 0 and is never inserted by a read;
// publishing into a full table drops the value.
template <typename Value>
class AtomicValueMap
{
public:
    explicit AtomicValueMap (int capacityPowerOfTwo = 4096)
        : table (capacityPowerOfTwo), values (new std::atomic<Value>[(size_t) capacityPowerOfTwo])
    {
        for (int i = 0; i < capacityPowerOfTwo; ++i)
            values[(size_t) i].store (Value {}, std::memory_order_relaxed);
    }

    bool publish (int key, Value v) noexcept
    {
        int hint = -1;
        return publish (key, v, hint);
    }

    // The same for a writer that publishes one key again and again: hint starts at -1 and
    // remembers the key's slot, so a key that still has it skips the search.
    bool publish (int key, Value v, int& hint) noexcept
    {
        const int i = table.findOrClaim (key, hint);
        if (i < 0)
            return false;
        values[(size_t) i].store (v, std::memory_order_release);
        return true;
    }

    Value read (int key) const noexcept
    {
        const int i = table.find (key);
        return i < 0 ? Value {} : values[(size_t) i].load (std::memory_order_acquire);
    }

    bool contains (int key) const noexcept { return table.find (key) >= 0; }

    // For the editor's acknowledgement of a flag: stores without claiming a slot.
    void resetIfPresent (int key, Value v = Value {}) noexcept
    {
        if (const int i = table.find (key); i >= 0)
            values[(size_t) i].store (v, std::memory_order_release);
    }

    void erase (int key) noexcept
    {
        if (const int i = table.erase (key); i >= 0)
            values[(size_t) i].store (Value {}, std::memory_order_relaxed);
    }

    // Frees every key in [first, last].
    void eraseRange (int first, int last) noexcept
    {
        for (int i = 0; i < table.size(); ++i)
            if (const int k = table.keyAt (i); k >= first && k <= last)
                erase (k);
    }

    int capacity() const noexcept { return table.size(); }

private:
    detail::KeyTable table;
    std::unique_ptr<std::atomic<Value>[]> values;
};

// A fixed-capacity record written whole by one thread and copied whole by another,
// under a sequence counter: a reader that catches a write in progress keeps what it had.
template <typename T, int Capacity>
class SeqLockRecord
{
public:
    void write (const T* data, int count) noexcept
    {
        count = std::clamp (count, 0, Capacity);
        const auto s = seq.load (std::memory_order_relaxed);
        seq.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        for (int i = 0; i < count; ++i)
            items[i].store (data[i], std::memory_order_relaxed);
        size.store (count, std::memory_order_relaxed);
        seq.store (s + 2, std::memory_order_release);
    }

    // Copies into dest (room for Capacity items); false when a write was in progress.
    bool read (T* dest, int& count) const noexcept
    {
        const auto before = seq.load (std::memory_order_acquire);
        if (before & 1u)
            return false;
        const int n = size.load (std::memory_order_relaxed);
        for (int i = 0; i < n; ++i)
            dest[i] = items[i].load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (seq.load (std::memory_order_relaxed) != before)
            return false;
        count = n;
        return true;
    }

    uint32_t version() const noexcept { return seq.load (std::memory_order_acquire); }

    static constexpr int capacity = Capacity;

private:
    std::atomic<uint32_t> seq { 0 };
    std::atomic<int> size { 0 };
    std::atomic<T> items[Capacity] {};
};

// int key -> SeqLockRecord, slots claimed as in AtomicValueMap.
template <typename T, int RecordCapacity>
class RecordMap
{
public:
    using Record = SeqLockRecord<T, RecordCapacity>;

    explicit RecordMap (int capacityPowerOfTwo = 256)
        : table (capacityPowerOfTwo), records (new Record[(size_t) capacityPowerOfTwo]) {}

    // A list longer than the record's capacity is cut to it.
    bool publish (int key, const T* data, int count) noexcept
    {
        const int i = table.findOrClaim (key);
        if (i < 0)
            return false;
        records[(size_t) i].write (data, count);
        return true;
    }

    // False when the key is missing or a write was in progress (the caller keeps its copy).
    bool read (int key, T* dest, int& count) const noexcept
    {
        const int i = table.find (key);
        return i >= 0 && records[(size_t) i].read (dest, count);
    }

    void erase (int key) noexcept
    {
        if (const int i = table.erase (key); i >= 0)
            records[(size_t) i].write (nullptr, 0);
    }

private:
    detail::KeyTable table;
    std::unique_ptr<Record[]> records;
};
} // namespace zv
