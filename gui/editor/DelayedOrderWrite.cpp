// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/editor/DelayedOrderWrite.h"

// Holds a write back on a timer that further edits restart, and makes it only if the tree's order
// still equals the one read at the first schedule(); otherwise an expired timer calls
// followTree().
DelayedOrderWrite::DelayedOrderWrite (std::function<juce::String()> read, std::function<void()> write,
                                      std::function<void()> follow)
    : readOrder (std::move (read)), writeOrder (std::move (write)), followTree (std::move (follow))
{
}

DelayedOrderWrite::~DelayedOrderWrite() { stopTimer(); }

void DelayedOrderWrite::schedule (int delayMs)
{
    if (! isTimerRunning())
        orderBeforeEdit = readOrder();
    startTimer (delayMs);
}

bool DelayedOrderWrite::flush()
{
    if (! isTimerRunning())
        return true;
    // Stopping first makes the timer one-shot and leaves nothing pending while writeOrder() runs.
    stopTimer();
    if (readOrder() != orderBeforeEdit)
        return false;
    writeOrder();
    return true;
}

void DelayedOrderWrite::cancel() { stopTimer(); }

void DelayedOrderWrite::timerCallback()
{
    if (! flush())
        followTree();
}
