// The modulation rack's model: the parsed unit list and the flags that tell the
// modulation driver and the editor that it changed.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/LockFreeMaps.h"
#include "core/ZvDataModelBase.h"

#include <juce_events/juce_events.h>

class ModSrcData : public ZvDataModelBase,
                   public juce::MultiTimer
{
public:
    static constexpr int maxUnits = 128;
    using IdList = zv::SeqLockRecord<int, maxUnits>;

    ~ModSrcData() override { stopTimer (0); }

    // Message thread: re-reads "Z_b", publishes the list and (re)starts the 100 ms debounce.
    void readModUnitList();
    void timerCallback (int timerID) override;

    bool readUnitIds (int* dest, int& count) const { return unitIds.read (dest, count); }

    std::atomic<bool> unitsChanged { false };
    std::atomic<bool> unitsChangedForGui { false };
    std::atomic<bool> reload { false };
    std::atomic<bool> bipolarChanged { true };
    juce::ValueTree masterTree;

private:
    IdList unitIds;
};
