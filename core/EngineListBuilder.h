// The message-thread side of an engine list (an effect lane's chain, the modulation
// rack). Engines are made, bound to their unit, given their properties and prepared
// here, never on the audio thread; the audio thread receives each complete list through
// a lock-free hand-over. Engines that leave every list the audio thread may still hold
// are deleted here too.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MasterData.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// One complete list as handed to the audio thread.
template <typename Engine, int Capacity>
struct EngineList
{
    std::array<Engine*, Capacity> engines {};
    int size = 0;
    bool resetOnSwap = false;
    juce::uint64 serial = 0;
};

// Traits supplies: static int idOf (const Engine&); static void rebind (Engine&, juce::ValueTree& masterTree);
// static void prepare (Engine&, const juce::dsp::ProcessSpec&).
template <typename Engine, int Capacity, typename Traits>
class EngineListBuilder : private juce::Timer
{
public:
    using List = EngineList<Engine, Capacity>;
    using Factory = std::function<std::unique_ptr<Engine> (int id, juce::ValueTree& masterTree, MasterData&)>;
    // Message thread: copies the current id list into dest (room for Capacity), returns the count.
    using IdReader = std::function<int (int* dest)>;

    EngineListBuilder (juce::ValueTree& tree, MasterData& data, IdReader reader)
        : masterTree (tree), masterData (data), readIds (std::move (reader))
    {
        history.push_back (std::make_unique<List>()); // serial 0: the empty list the audio side starts with
    }

    ~EngineListBuilder() override
    {
        stopTimer();
        pending.store (nullptr);
        history.clear();
        owned.clear();
    }

    void setFactory (Factory f)
    {
        const juce::ScopedLock sl (lock);
        factory = std::move (f);
    }

    // Message thread: builds the list for the current ids and publishes it.
    void rebuild() { buildAndPublish (false); }

    // Message thread: re-binds every engine to the tree's current unit children, applies
    // all their properties and publishes the list to be reset when it is swapped in.
    void reload()
    {
        const juce::ScopedLock sl (lock);
        for (auto& e : owned)
            Traits::rebind (*e, masterTree);
        buildAndPublish (true);
    }

    // Prepares every engine alive (audio stopped) and keeps the spec for new ones. With the
    // spec unchanged every engine is prepared for it already, and the owner resets the ones
    // it runs: a host's deactivate and re-activate, which may come on its audio thread, then
    // neither waits for the lock nor allocates. (Only this caller writes spec and prepared.)
    void prepareAll (const juce::dsp::ProcessSpec& s)
    {
        if (prepared && s == spec)
            return;
        const juce::ScopedLock sl (lock);
        spec = s;
        prepared = true;
        for (auto& e : owned)
            Traits::prepare (*e, spec);
    }

    // Audio thread: the newest published list, or nullptr. The caller copies it at once
    // and then reports the serial it took.
    List* takePending() noexcept { return pending.exchange (nullptr, std::memory_order_acq_rel); }
    void markTaken (juce::uint64 serial) noexcept { activeSerial.store (serial, std::memory_order_release); }

    // Message thread: frees engines and lists the audio thread can no longer hold.
    void collectGarbage()
    {
        const juce::ScopedLock sl (lock);
        const auto active = activeSerial.load (std::memory_order_acquire);
        // Lists older than the one the audio thread runs can go; that one and newer stay.
        history.erase (std::remove_if (history.begin(), history.end(), [&] (auto& l) { return l->serial < active; }),
                       history.end());

        owned.erase (std::remove_if (owned.begin(), owned.end(),
                                     [&] (auto& e)
                                     {
                                         for (auto& l : history)
                                             if (std::find (l->engines.begin(), l->engines.begin() + l->size, e.get())
                                                 != l->engines.begin() + l->size)
                                                 return false;
                                         return true;
                                     }),
                     owned.end());

        if (history.size() <= 1)
            stopTimer();
    }

    // Message thread: calls fn with the newest list published (the one the audio thread
    // runs or will take next).
    template <typename Fn>
    void visitNewest (Fn&& fn) const
    {
        const juce::ScopedLock sl (lock);
        fn (*history.back());
    }

    int numEnginesAlive() const
    {
        const juce::ScopedLock sl (lock);
        return (int) owned.size();
    }

private:
    void timerCallback() override { collectGarbage(); }

    void buildAndPublish (bool resetOnSwap)
    {
        const juce::ScopedLock sl (lock);
        auto list = std::make_unique<List>();
        list->resetOnSwap = resetOnSwap;

        std::array<int, Capacity> ids {};
        const int count = juce::jlimit (0, Capacity, readIds != nullptr ? readIds (ids.data()) : 0);

        for (int n = 0; n < count && list->size < Capacity; ++n)
        {
            const int id = ids[(size_t) n];
            auto it = std::find_if (owned.begin(), owned.end(), [&] (auto& e) { return Traits::idOf (*e) == id; });
            Engine* engine = nullptr;
            if (it != owned.end())
                engine = it->get();
            else if (factory != nullptr)
                if (auto made = factory (id, masterTree, masterData))
                {
                    if (prepared)
                        Traits::prepare (*made, spec);
                    engine = made.get();
                    owned.push_back (std::move (made));
                }
            // An id listed twice runs once, at its first place.
            if (engine != nullptr && std::find (list->engines.begin(), list->engines.begin() + list->size, engine)
                                         == list->engines.begin() + list->size)
                list->engines[(size_t) list->size++] = engine;
        }
        publish (std::move (list));
    }

    void publish (std::unique_ptr<List> list)
    {
        list->serial = nextSerial++;
        auto* raw = list.get();
        history.push_back (std::move (list));
        if (auto* untaken = pending.exchange (raw, std::memory_order_acq_rel))
        {
            // The audio thread never saw it: drop it at once.
            history.erase (std::remove_if (history.begin(), history.end(), [&] (auto& l) { return l.get() == untaken; }),
                           history.end());
        }
        collectGarbage();
        startTimer (100);
    }

    juce::ValueTree masterTree;
    MasterData& masterData;
    IdReader readIds;
    Factory factory;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    bool prepared = false;

    juce::CriticalSection lock; // message-side only; the audio thread never takes it
    std::vector<std::unique_ptr<Engine>> owned;
    std::vector<std::unique_ptr<List>> history; // published lists the audio thread may hold
    juce::uint64 nextSerial = 1;
    std::atomic<List*> pending { nullptr };
    std::atomic<juce::uint64> activeSerial { 0 };
};
