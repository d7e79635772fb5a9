// Helpers of the widget tests: message pumping and synthetic mouse events.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zvtest
{
inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Pumps until done() holds or maxMs have passed (a loaded machine runs the loop late);
// returns done().
template <typename Done>
bool pumpUntil (Done done, int maxMs = 3000)
{
    for (int waited = 0; waited < maxMs && ! done(); waited += 10)
        pump (10);
    return done();
}

// A mouse event at a point of a component, as the framework would deliver it.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {},
                                 int clicks = 1, juce::Point<float> downPos = { -1.0f, -1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             downPos.x < 0 ? pos : downPos, now, clicks, false);
}
} // namespace zvtest
