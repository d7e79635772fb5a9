// A delay line with linear interpolation, for the long echo lines and the short grain
// taps. Sized on the message thread; reset forgets the history in constant time (a long
// line holds megabytes, too much to clear on the audio thread), and a read further back
// than what was written since the reset gives 0, as a cleared line would.
//
// A line may grow while it runs (reserve): a longer store is made off the audio thread
// and taken at a block's start. The stores it replaced stay readable, untouched, behind
// it until the new one has filled past the longest delay, so the echoes in flight read
// on without a gap or a copy; then they go back to be freed off the audio thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BufferProvider.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

class DelayRing
{
public:
    static constexpr int maxChannels = 2;

    DelayRing() = default;
    ~DelayRing();
    DelayRing (const DelayRing&) = delete;
    DelayRing& operator= (const DelayRing&) = delete;

    // Message thread, once: lets reserve grow the line, through the shared worker (which
    // starts here, never where a host may call prepare from its audio thread).
    void enableGrowth();

    // Message thread: room for delays of 0 .. maxDelaySamples on 1 or 2 channels, emptied;
    // reserve may grow it later up to ceilingSamples (after enableGrowth). Keeps the
    // storage when it fits.
    void prepare (int numChannels, int maxDelaySamples, int ceilingSamples = 0);

    // Forgets the history; an older store still held is handed back to be freed.
    void reset() noexcept;

    // Audio thread, between blocks: makes room for delays up to delaySamples (and a
    // quarter more, within the ceiling). Takes a store the worker has made, hands back
    // older ones no longer read, and asks for a longer one when needed; with now set
    // (offline, where allocating is allowed) it grows at once instead. Until a longer
    // store arrives, getMaximumDelay stays what the line holds and reads are held to it.
    void reserve (int delaySamples, bool now = false) noexcept;

    int getMaximumDelay() const noexcept { return maxDelay; }
    int getCeiling() const noexcept { return ceiling; }
    int getNumChannels() const noexcept { return channels; }
    // Heap memory of the stores held now.
    std::size_t getNumBytes() const noexcept;
    // Waits (bounded) for the worker to make what was asked; for tests, never the audio thread.
    bool waitForWorker (int timeoutMs) const { return request == nullptr || request->waitUntilServed (timeoutMs); }

    // Where the two taps of a read `whole` samples back lie, for a ring of `length` whose
    // next write goes to w: the sample itself and the one before it.
    static std::pair<int, int> tapsBehind (int w, int length, int whole) noexcept
    {
        int i1 = w - 1 - whole;
        if (i1 < 0)
            i1 += length;
        return { i1, i1 == 0 ? length - 1 : i1 - 1 };
    }

    // Appends x to channel ch.
    void push (int ch, float x) noexcept
    {
        auto& w = write[(size_t) ch];
        data[(size_t) ch][(size_t) w] = x;
        w = (w + 1 == length) ? 0 : w + 1;
        auto& f = filled[(size_t) ch];
        if (f < length)
            ++f;
    }

    // True when what was pushed since the reset reaches `whole` samples back and the one
    // before.
    bool holds (int ch, int whole) const noexcept { return whole + 1 < filled[(size_t) ch]; }

    // One channel's pushes and reads in a sample loop over a block where holds (ch, the
    // furthest whole delay the reads ask for) and where no push passes the store's end and
    // no read crosses its start (see straight): plain pointer steps, no wrap or fill test
    // per sample, the write position in a register until finish takes it back. The same
    // values as push and readAt, fewer steps.
    class Cursor
    {
    public:
        void push (float x) noexcept { *head++ = x; }
        float readAt (int whole, float frac) const noexcept { return readAfter (0, whole, frac); }
        // What readAt gives once k more samples are pushed, for a read that lies before them.
        float readAfter (int k, int whole, float frac) const noexcept
        {
            const float* r = head + k - 1 - whole + across;
            return r[0] + frac * (r[-1] - r[0]);
        }
        // Where the next n pushes go, for the caller to write at once.
        float* take (int n) noexcept
        {
            float* at = head;
            head += n;
            return at;
        }

    private:
        friend class DelayRing;
        float* head = nullptr;
        std::ptrdiff_t across = 0; // the length where every read lies before the store's start
    };
    // A cursor for n pushes on channel ch whose reads, `whole` samples back after push i, keep
    // i - whole between farthest (the least) and nearest (the most). False where a push would
    // pass the store's end or the reads cross its start (a block or two per pass round the
    // ring): then push and readAt.
    bool straight (int ch, int n, int farthest, int nearest, Cursor& c) const noexcept
    {
        const int w = write[(size_t) ch];
        if (w + n > length)
            return false;
        if (w + farthest >= 1)
            c.across = 0;
        else if (w + nearest <= -1 && w + farthest + length >= 1)
            c.across = length;
        else
            return false;
        c.head = data[(size_t) ch] + w;
        return true;
    }
    // Takes back the write position after n pushes through the cursor.
    void finish (int ch, const Cursor& c, int n) noexcept
    {
        const int w = (int) (c.head - data[(size_t) ch]);
        write[(size_t) ch] = w == length ? 0 : w;
        auto& f = filled[(size_t) ch];
        f = (int) juce::jmin ((juce::int64) length, (juce::int64) f + n);
    }

    // The sample pushed `delay` pushes ago (0 = the newest), linearly interpolated;
    // the delay is held inside 0 .. the maximum (a NaN reads as 0).
    float read (int ch, float delay) const noexcept
    {
        float d = delay >= 0.0f ? delay : 0.0f;
        if (d > (float) maxDelay)
            d = (float) maxDelay;
        const int whole = (int) d;
        return readAt (ch, whole, d - (float) whole);
    }

    // The same read with the delay already held inside 0 .. the maximum and split into
    // whole samples and the fraction beyond.
    float readAt (int ch, int whole, float frac) const noexcept
    {
        const float* line = data[(size_t) ch];
        const auto [i1, i2] = tapsBehind (write[(size_t) ch], length, whole);
        const int f = filled[(size_t) ch];
        // Both taps written since the reset: the usual case, one test for the two.
        if (whole + 1 < f)
            return line[i1] + frac * (line[i2] - line[i1]);
        const float a = whole < f ? line[i1] : behind (ch, whole - f);
        const float b = behind (ch, whole + 1 - f);
        return a + frac * (b - a);
    }

private:
    // A store the line replaced, frozen as it was at the hand-over.
    struct Older
    {
        FloatStore* store = nullptr;
        int length = 0;
        std::array<int, maxChannels> write {}, filled {};
    };
    static constexpr int maxOlder = 3;

    // The sample k pushes before the oldest one in the current store: from the older ones.
    float behind (int ch, int k) const noexcept
    {
        for (int i = 0; i < numOlder; ++i)
        {
            const auto& o = older[(size_t) i];
            const int f = o.filled[(size_t) ch];
            if (k < f)
            {
                int j = o.write[(size_t) ch] - 1 - k;
                if (j < 0)
                    j += o.length;
                return o.store->data()[(size_t) ch * (size_t) o.length + (size_t) j];
            }
            k -= f;
        }
        return 0.0f;
    }

    void adopt (FloatStore* s, bool now) noexcept;
    void retireOlder (bool now) noexcept;
    bool drop (FloatStore* s, bool now) noexcept;
    void point() noexcept;

    FloatStore* current = nullptr;
    std::array<Older, maxOlder> older {};
    int numOlder = 0;
    FloatStore* spare = nullptr; // made but of no use, waiting to be handed back
    std::array<float*, maxChannels> data {};
    std::array<int, maxChannels> write {}, filled {};
    int channels = 1, maxDelay = 1, length = 0, ceiling = 1;
    std::unique_ptr<BufferRequest> request; // set by enableGrowth
};
