// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/DelayRing.h"

#include <new>

DelayRing::~DelayRing()
{
    request.reset(); // nothing is made for this line any more
    for (int i = 0; i < numOlder; ++i)
        delete older[(size_t) i].store;
    delete spare;
    delete current;
}

void DelayRing::enableGrowth()
{
    if (request == nullptr)
        request = std::make_unique<BufferRequest>();
}

void DelayRing::prepare (int numChannels, int maxDelaySamples, int ceilingSamples)
{
    const int newChannels = juce::jlimit (1, maxChannels, numChannels);
    const int wanted = juce::jmax (1, maxDelaySamples);
    ceiling = request != nullptr ? juce::jmax (wanted, ceilingSamples) : wanted;

    for (int i = 0; i < numOlder; ++i)
        delete older[(size_t) i].store;
    numOlder = 0;
    delete spare;
    spare = nullptr;
    // A store asked for before may still arrive; it is zeroed, so any longer one serves.
    if (request != nullptr)
        delete request->take();

    // A line grown for a slower tempo is kept unless it is far longer than asked.
    const int newLength = wanted + 2;
    if (current == nullptr || newChannels != channels || length < newLength || length > 2 * newLength)
    {
        delete current;
        current = nullptr;
        current = BufferRequest::makeNow ((size_t) newChannels * (size_t) newLength);
        length = newLength;
    }
    channels = newChannels;
    maxDelay = juce::jmin (length - 2, ceiling);
    point();
    reset();
}

void DelayRing::point() noexcept
{
    for (int c = 0; c < maxChannels; ++c)
        data[(size_t) c] = current->data() + (size_t) juce::jmin (c, channels - 1) * (size_t) length;
}

void DelayRing::reset() noexcept
{
    write.fill (0);
    filled.fill (0);
    // Nothing older is read any more; the stores go back as the mailbox takes them.
    for (int i = 0; i < numOlder; ++i)
        older[(size_t) i].filled.fill (0);
    retireOlder (false);
}

std::size_t DelayRing::getNumBytes() const noexcept
{
    std::size_t n = current != nullptr ? current->size() : 0;
    for (int i = 0; i < numOlder; ++i)
        n += older[(size_t) i].store->size();
    if (spare != nullptr)
        n += spare->size();
    return n * sizeof (float);
}

bool DelayRing::drop (FloatStore* s, bool now) noexcept
{
    if (now)
    {
        delete s;
        return true;
    }
    return request == nullptr || request->retire (s);
}

void DelayRing::retireOlder (bool now) noexcept
{
    if (spare != nullptr && drop (spare, now))
        spare = nullptr;

    auto leastFilled = [this] (const std::array<int, maxChannels>& f)
    {
        int m = f[0];
        for (int c = 1; c < channels; ++c)
            m = juce::jmin (m, f[(size_t) c]);
        return m;
    };
    // The oldest goes first, once the newer stores hold every delay the line can read
    // (or a reset left it unread).
    while (numOlder > 0)
    {
        auto& o = older[(size_t) numOlder - 1];
        int covered = leastFilled (filled);
        for (int i = 0; i < numOlder - 1; ++i)
            covered += leastFilled (older[(size_t) i].filled);
        bool unread = covered >= maxDelay + 2;
        if (! unread)
        {
            unread = true;
            for (int c = 0; c < channels; ++c)
                unread = unread && o.filled[(size_t) c] == 0;
        }
        if (! unread || ! drop (o.store, now))
            return;
        o = {};
        --numOlder;
    }
}

void DelayRing::adopt (FloatStore* s, bool now) noexcept
{
    const int newLength = (int) (s->size() / (size_t) channels);
    if (newLength <= length || numOlder == maxOlder)
    {
        // Of no use (asked for before a prepare, or no room to keep the current store);
        // reserve only adopts while nothing spare is held.
        if (! drop (s, now))
            spare = s;
        return;
    }
    for (int i = numOlder; i > 0; --i)
        older[(size_t) i] = older[(size_t) i - 1];
    older[0] = { current, length, write, filled };
    ++numOlder;

    current = s;
    length = newLength;
    write.fill (0);
    filled.fill (0);
    maxDelay = juce::jmin (length - 2, ceiling);
    point();
}

void DelayRing::reserve (int delaySamples, bool now) noexcept
{
    if (request == nullptr)
        return;
    retireOlder (now);
    if (spare != nullptr)
        return; // one thing at a time until the mailbox is free again
    if (auto* s = request->take())
        adopt (s, now);

    if (delaySamples <= maxDelay || maxDelay >= ceiling || numOlder == maxOlder)
        return;
    const int target = juce::jmin (ceiling, delaySamples + delaySamples / 4);
    const auto floats = (std::size_t) channels * (std::size_t) (target + 2);
    if (now)
    {
        // Offline the host waits for the block: grow here rather than render a held echo.
        FloatStore* s = nullptr;
        try
        {
            s = BufferRequest::makeNow (floats);
        }
        catch (const std::bad_alloc&)
        {
            return; // the line stays as it is, the times held to it
        }
        adopt (s, true);
        return;
    }
    request->ask (floats);
}
