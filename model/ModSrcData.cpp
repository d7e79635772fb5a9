// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModSrcData.h"
#include "model/FxData.h"

// Publishes the parsed unit list at once but signals the change only when the debounce ends, so a
// burst of edits leads to one rebuild.
void ModSrcData::readModUnitList()
{
    int ids[maxUnits];
    const auto text = masterTree.isValid() ? masterTree.getProperty ("Z_b").toString() : juce::String();
    unitIds.write (ids, parseIdList (text, 4, ids, maxUnits));
    listDebounce.poke();
}

void ModSrcData::unitListSettled()
{
    if (onUnitsChanged != nullptr)
        onUnitsChanged();
    unitsChanged.store (true, std::memory_order_release);
    unitsChangedForGui.store (true, std::memory_order_release);
}

void ModSrcData::requestReload()
{
    if (onReload != nullptr)
        onReload();
    // Both flags follow the hook, so a thread that acquires either sees the hook's finished work.
    unitsChanged.store (true, std::memory_order_release);
    reload.store (true, std::memory_order_release);
}
