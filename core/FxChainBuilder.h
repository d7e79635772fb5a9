// The message-thread side of a lane's effect chain. Engines are made, bound to their
// unit, given their properties and prepared here, never on the audio thread; the lane
// receives each complete chain through a lock-free hand-over and swaps it in while it
// is faded to silence. Engines that leave every chain the audio thread may still hold
// are deleted here too.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FxData.h"
#include "core/ZvFxEngineBase.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

// One complete chain as handed to the audio thread.
struct FxChainList
{
    std::array<ZvFxEngineBase*, FxData::maxUnits> engines {};
    int size = 0;
    bool resetOnSwap = false;
    juce::uint64 serial = 0;
};

class FxChainBuilder : private juce::Timer
{
public:
    using Factory = std::function<std::unique_ptr<ZvFxEngineBase> (int fxId, juce::ValueTree& masterTree, MasterData&)>;

    FxChainBuilder (int lane, juce::ValueTree& masterTree, MasterData& data);
    ~FxChainBuilder() override;

    void setFactory (Factory f);

    // Message thread: builds the chain for the lane's current id list and publishes it.
    void rebuild();
    // Message thread: re-binds every engine to the tree's current unit children, applies
    // all their properties and publishes the chain to be reset when it is swapped in.
    void reload();
    // Prepares every engine alive (message thread, audio stopped) and keeps the spec for new ones.
    void prepareAll (const juce::dsp::ProcessSpec& spec);

    // Audio thread: the newest published chain, or nullptr. The caller copies it at once
    // and then reports the serial it took.
    FxChainList* takePending() noexcept { return pending.exchange (nullptr, std::memory_order_acq_rel); }
    void markTaken (juce::uint64 serial) noexcept { activeSerial.store (serial, std::memory_order_release); }

    // Message thread: frees engines and lists the audio thread can no longer hold.
    void collectGarbage();

    int numEnginesAlive() const;

private:
    void timerCallback() override { collectGarbage(); }
    void buildAndPublish (bool resetOnSwap);
    void publish (std::unique_ptr<FxChainList> list);
    std::vector<int> currentIds() const;

    const int lane;
    juce::ValueTree masterTree;
    MasterData& masterData;
    Factory factory;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    bool prepared = false;

    juce::CriticalSection lock; // message-side only; the audio thread never takes it
    std::vector<std::unique_ptr<ZvFxEngineBase>> owned;
    std::vector<std::unique_ptr<FxChainList>> history; // published lists the audio thread may hold
    juce::uint64 nextSerial = 1;
    std::atomic<FxChainList*> pending { nullptr };
    std::atomic<juce::uint64> activeSerial { 0 };
};
