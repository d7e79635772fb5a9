// One effect lane's model: its parsed unit order and its band switches.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LockFreeMaps.h"
#include "model/Relaxed.h"
#include "model/ZvDataModelBase.h"

#include <functional>

class FxData : public ZvDataModelBase
{
public:
    static constexpr int maxUnits = 64;
    using IdList = zv::SeqLockRecord<int, maxUnits>;

    explicit FxData (int laneIndex) : lane (laneIndex) {}

    // Message thread: re-reads "Z_c" + lane, publishes the new list, then raises orderChanged.
    void parseFxOrder();

    // Message thread: the chain builder re-binds every engine to the tree as it is now,
    // then the lane is told to swap in the result and reset it.
    void requestReload();

    // Message-thread hooks of the lane's chain builder (set by the engine).
    std::function<void()> onOrderParsed, onReload;

    // Any thread: copies the current list; false while a new one is being written.
    bool readFxIds (int* dest, int& count) const { return fxIds.read (dest, count); }

    const int lane;
    std::atomic<bool> orderChanged { false };
    std::atomic<bool> reload { false };
    Relaxed<bool> mute { false }, solo { false }, bypass { false };
    Relaxed<float> gain { 0.0f };
    Relaxed<float> mix { 1.0f };
    juce::ValueTree masterTree;

private:
    IdList fxIds;
};

// Splits a list text after its prefix into decimal ids (a non-number gives 0).
int parseIdList (const juce::String& text, int prefixLength, int* dest, int capacity);
