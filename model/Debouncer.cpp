// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Debouncer.h"

#include <cmath>

Debouncer::Debouncer (double quiet, std::function<void()> callback)
    : quietMs (quiet), onQuiet (std::move (callback))
{
}

void Debouncer::poke()
{
    lastPokeMs = juce::Time::getMillisecondCounterHiRes();
    startTimer ((int) std::ceil (quietMs));
}

void Debouncer::timerCallback()
{
    // JUCE's timer thread can call a timer early (a new or restarted timer is charged the
    // time the thread slept before it), and restarting it with the same interval does not
    // push it back: the quiet time is measured here, not trusted to the timer.
    const double quiet = juce::Time::getMillisecondCounterHiRes() - lastPokeMs;
    if (quiet < quietMs)
    {
        startTimer (juce::jmax (1, (int) std::ceil (quietMs - quiet)));
        return;
    }
    stopTimer();
    if (onQuiet != nullptr)
        onQuiet();
}
