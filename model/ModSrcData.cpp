// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModSrcData.h"
#include "model/FxData.h"

#include <cmath>

void ModSrcData::readModUnitList()
{
    int ids[maxUnits];
    const auto text = masterTree.isValid() ? masterTree.getProperty ("Z_b").toString() : juce::String();
    unitIds.write (ids, parseIdList (text, 4, ids, maxUnits));
    lastListChangeMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (0, (int) debounceMs);
}

void ModSrcData::timerCallback (int timerID)
{
    if (timerID != 0)
        return;
    // JUCE's timer thread can call a timer early (a new or restarted timer is charged the
    // time the thread slept before it), and restarting it with the same interval does not
    // push it back: the quiet time is measured here, not trusted to the timer.
    const double quiet = juce::Time::getMillisecondCounterHiRes() - lastListChangeMs;
    if (quiet < debounceMs)
    {
        startTimer (0, juce::jmax (1, (int) std::ceil (debounceMs - quiet)));
        return;
    }
    stopTimer (0);
    if (onUnitsChanged != nullptr)
        onUnitsChanged();
    unitsChanged.store (true, std::memory_order_release);
    unitsChangedForGui.store (true, std::memory_order_release);
}

void ModSrcData::requestReload()
{
    if (onReload != nullptr)
        onReload();
    unitsChanged.store (true, std::memory_order_release);
    reload.store (true, std::memory_order_release);
}
