// The delayed write of a rack's order list (the modulation rack's, an FX lane's). An edit of
// the rack writes the list a moment later, so that a burst of edits is one write; the write
// joins the transaction the edit began, so the edit and its list are one undo step (the
// editor starts no new transaction while a write is pending). Until then the tree still
// holds the order from before the edit: a sync in between writes the edit first instead of
// taking the old list for the truth, and a write whose list someone else replaced since the
// edit (a load, an undo) is dropped, the rack following theirs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class DelayedOrderWrite : private juce::Timer
{
public:
    // readOrder: the list as the tree holds it; writeOrder: writes the rack's list (and may
    // cancel this); followTree: brings the rack in line with the tree's list.
    DelayedOrderWrite (std::function<juce::String()> readOrder, std::function<void()> writeOrder,
                       std::function<void()> followTree);
    ~DelayedOrderWrite() override;

    // Writes in delayMs; a further edit before then moves the write, keeping the list the
    // first edit saw.
    void schedule (int delayMs);
    // A pending write made now, unless the tree's list changed since its first edit: then
    // nothing is written and false is returned. True when nothing was pending.
    bool flush();
    // Forgets a pending write: the rack was just written whole, or replaced by a load.
    void cancel();
    bool isPending() const { return isTimerRunning(); }

private:
    void timerCallback() override;

    std::function<juce::String()> readOrder;
    std::function<void()> writeOrder, followTree;
    juce::String orderBeforeEdit;
};
