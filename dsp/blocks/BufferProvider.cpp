// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BufferProvider.h"

#include <new>

namespace
{
// How often the worker looks at the mailboxes: the audio thread cannot wake it without a
// lock, and a few milliseconds are far below what a musician changes by hand or a tempo
// ramp needs.
constexpr int pollMs = 4;
} // namespace

BufferRequest::BufferRequest() { provider->add (this); }

BufferRequest::~BufferRequest()
{
    provider->remove (this);
    delete made.exchange (nullptr);
    delete retired.exchange (nullptr);
}

void BufferRequest::ask (std::size_t floats) noexcept
{
    if (floats == 0 || made.load (std::memory_order_acquire) != nullptr)
        return;
    std::size_t none = 0;
    asked.compare_exchange_strong (none, floats, std::memory_order_acq_rel);
}

FloatStore* BufferRequest::take() noexcept
{
    if (made.load (std::memory_order_relaxed) == nullptr)
        return nullptr;
    return made.exchange (nullptr, std::memory_order_acq_rel);
}

bool BufferRequest::retire (FloatStore* store) noexcept
{
    FloatStore* none = nullptr;
    return store == nullptr || retired.compare_exchange_strong (none, store, std::memory_order_acq_rel);
}

void BufferRequest::serve()
{
    delete retired.exchange (nullptr, std::memory_order_acq_rel);
    const auto n = asked.load (std::memory_order_acquire);
    if (n == 0 || made.load (std::memory_order_acquire) != nullptr)
        return;
    try
    {
        made.store (makeNow (n), std::memory_order_release);
    }
    catch (const std::bad_alloc&)
    {
        // Nothing made: the client keeps its store and may ask again.
    }
    asked.store (0, std::memory_order_release);
}

bool BufferRequest::waitUntilServed (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (asked.load() != 0 || retired.load() != nullptr)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

BufferProvider::BufferProvider() : juce::Thread ("KALDO3_Buffers") {}

BufferProvider::~BufferProvider() { stopThread (2000); }

void BufferProvider::add (BufferRequest* r)
{
    {
        const juce::ScopedLock sl (lock);
        clients.addIfNotAlreadyThere (r);
    }
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);
}

void BufferProvider::remove (BufferRequest* r)
{
    const juce::ScopedLock sl (lock); // once it is out, the worker no longer touches it
    clients.removeFirstMatchingValue (r);
}

void BufferProvider::run()
{
    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock sl (lock);
            for (auto* r : clients)
                r->serve();
        }
        wait (pollMs);
    }
}
