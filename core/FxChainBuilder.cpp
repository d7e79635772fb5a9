// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FxChainBuilder.h"

#include <algorithm>

FxChainBuilder::FxChainBuilder (int laneIndex, juce::ValueTree& tree, MasterData& data)
    : lane (laneIndex), masterTree (tree), masterData (data)
{
    auto empty = std::make_unique<FxChainList>();
    history.push_back (std::move (empty)); // serial 0: the empty chain the lane starts with
}

FxChainBuilder::~FxChainBuilder()
{
    stopTimer();
    pending.store (nullptr);
    history.clear();
    owned.clear();
}

void FxChainBuilder::setFactory (Factory f)
{
    const juce::ScopedLock sl (lock);
    factory = std::move (f);
}

std::vector<int> FxChainBuilder::currentIds() const
{
    int ids[FxData::maxUnits];
    int n = 0;
    // The list is written on this thread, so a read never meets a write in progress.
    masterData.lanes[(size_t) lane]->readFxIds (ids, n);
    return { ids, ids + n };
}

void FxChainBuilder::rebuild() { buildAndPublish (false); }

void FxChainBuilder::buildAndPublish (bool resetOnSwap)
{
    const juce::ScopedLock sl (lock);
    auto list = std::make_unique<FxChainList>();
    list->resetOnSwap = resetOnSwap;

    for (int id : currentIds())
    {
        if (list->size >= FxData::maxUnits)
            break;
        auto it = std::find_if (owned.begin(), owned.end(), [&] (auto& e) { return e->getFxId() == id; });
        ZvFxEngineBase* engine = nullptr;
        if (it != owned.end())
            engine = it->get();
        else if (factory != nullptr)
            if (auto made = factory (id, masterTree, masterData))
            {
                if (prepared)
                    made->prepare (spec);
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

void FxChainBuilder::reload()
{
    const juce::ScopedLock sl (lock);
    for (auto& e : owned)
        ZvFxEngineBase::rebindToTree (*e, masterTree);
    buildAndPublish (true);
}

void FxChainBuilder::publish (std::unique_ptr<FxChainList> list)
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

void FxChainBuilder::collectGarbage()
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

void FxChainBuilder::prepareAll (const juce::dsp::ProcessSpec& s)
{
    const juce::ScopedLock sl (lock);
    spec = s;
    prepared = true;
    for (auto& e : owned)
        e->prepare (spec);
}

int FxChainBuilder::numEnginesAlive() const
{
    const juce::ScopedLock sl (lock);
    return (int) owned.size();
}
