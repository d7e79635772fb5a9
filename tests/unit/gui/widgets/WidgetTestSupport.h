// Helpers of the widget tests: message pumping and synthetic mouse events.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/PictureFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zvtest
{
inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Pumps until the condition holds or the time runs out; a loaded machine delays timers, so
// tests wait for what they expect instead of a fixed time. Returns the condition's last value.
template <typename Condition>
bool pumpUntil (Condition&& condition, int maxMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}

// Every component of type T in the tree under c, c included, depth first.
template <typename T>
void collect (juce::Component& c, std::vector<T*>& out)
{
    if (auto* t = dynamic_cast<T*> (&c))
        out.push_back (t);
    for (auto* child : c.getChildren())
        collect (*child, out);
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
