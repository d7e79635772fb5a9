// Large buffers made and freed off the audio thread. A client (a delay line that grows
// with the tempo, say) holds a BufferRequest: from the audio thread it asks for a zeroed
// store of some size, takes the store once it is made, and retires stores it no longer
// reads; a worker shared by every client of the process makes and frees them. The audio
// side only ever touches atomics. Offline, where the audio thread may allocate, a client
// makes the store itself (makeNow) rather than wait for the worker.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <vector>

using FloatStore = std::vector<float>;

class BufferProvider;

class BufferRequest
{
public:
    // Message thread: registers with the shared worker, which starts with its first client.
    BufferRequest();
    // Message thread: unregisters, then frees whatever is still in the mailbox.
    ~BufferRequest();

    BufferRequest (const BufferRequest&) = delete;
    BufferRequest& operator= (const BufferRequest&) = delete;

    // Audio thread: asks for a zeroed store of `floats` floats. Ignored while an earlier
    // ask is being made or its store has not been taken.
    void ask (std::size_t floats) noexcept;
    // Audio thread: the store made for the last ask, or nullptr. The caller owns it.
    FloatStore* take() noexcept;
    // Audio thread: hands a store over to be freed by the worker; false (the caller keeps
    // it) while the one retired before is not freed yet.
    bool retire (FloatStore* store) noexcept;

    // Any thread that may allocate (offline rendering, the message thread): a zeroed store.
    static FloatStore* makeNow (std::size_t floats) { return new FloatStore (floats, 0.0f); }

    // Waits (bounded) until the worker has served this client: no ask pending and nothing
    // retired left to free. For tests and offline callers; never the audio thread.
    bool waitUntilServed (int timeoutMs) const;

private:
    friend class BufferProvider;
    // Worker side: makes what was asked and frees what was retired.
    void serve();

    std::atomic<std::size_t> asked { 0 };
    std::atomic<FloatStore*> made { nullptr };
    std::atomic<FloatStore*> retired { nullptr };
    juce::SharedResourcePointer<BufferProvider> provider;
};

// The process's worker, held through juce::SharedResourcePointer: it lives while any
// client does, so no thread outlives the plug-in's code.
class BufferProvider : private juce::Thread
{
public:
    BufferProvider();
    ~BufferProvider() override;

private:
    friend class BufferRequest;
    void add (BufferRequest* r);
    void remove (BufferRequest* r);
    void run() override;

    juce::CriticalSection lock; // the worker and the message thread only
    juce::Array<BufferRequest*> clients;
};
