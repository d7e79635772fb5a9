// The modulation rack's model: the parsed unit list and the flags that tell the
// modulation driver and the editor that it changed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Debouncer.h"
#include "model/LockFreeMaps.h"
#include "model/ZvDataModelBase.h"

#include <juce_events/juce_events.h>

#include <functional>

class ModSrcData : public ZvDataModelBase
{
public:
    static constexpr int maxUnits = 128;
    using IdList = zv::SeqLockRecord<int, maxUnits>;

    static constexpr double debounceMs = 100.0;

    // Message thread: re-reads "Z_b", publishes the list and (re)starts the 100 ms debounce.
    void readModUnitList();
    // True while a list change waits for its debounce.
    bool isListChangePending() const { return listDebounce.isPending(); }

    // Message thread: every unit re-reads its properties (after a host-state load); the
    // modulation driver's builder re-binds its engines, then both flags rise.
    void requestReload();

    bool readUnitIds (int* dest, int& count) const { return unitIds.read (dest, count); }

    // Message-thread hooks of the modulation driver's builder: the debounced list change
    // (called just before unitsChanged rises) and the reload.
    std::function<void()> onUnitsChanged, onReload;

    std::atomic<bool> unitsChanged { false };
    std::atomic<bool> unitsChangedForGui { false };
    std::atomic<bool> reload { false };
    std::atomic<bool> bipolarChanged { true };
    juce::ValueTree masterTree;

private:
    void unitListSettled();

    IdList unitIds;
    Debouncer listDebounce { debounceMs, [this] { unitListSettled(); } };
};
