// Calls back once on the message thread when a given quiet time has passed since the last
// poke: for work that should follow a burst of changes, not each change.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class Debouncer : private juce::Timer
{
public:
    Debouncer (double quietMs, std::function<void()> onQuiet);
    ~Debouncer() override { stopTimer(); }

    // (Re)starts the quiet time.
    void poke();
    void cancel() { stopTimer(); }
    bool isPending() const { return isTimerRunning(); }

    const double quietMs;

private:
    void timerCallback() override;

    std::function<void()> onQuiet;
    double lastPokeMs = 0.0;
};
