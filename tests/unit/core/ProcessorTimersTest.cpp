// The processor's message-thread timers that signal the editor: one-shot signals fire
// once after what starts them and then stop, so an open editor is not re-laid out for
// nothing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

// The slot-outline signal is started by the start-up timer and by a source drag handle
// (at 10 ms); each start gives one change of the value, and the timer is then idle.
TEST (ProcessorTimers, SlotOutlineSignalFiresOnceAfterEachStart)
{
    AudioPluginAudioProcessor p;
    auto& outline = p.slotOutlineRefresh;

    p.timerCallback (1); // start-up (stops its own timer): the display signals begin
    EXPECT_TRUE (p.isTimerRunning (3));
    const double before = (double) outline.getValue();
    p.timerCallback (3);
    EXPECT_NE ((double) outline.getValue(), before);
    EXPECT_FALSE (p.isTimerRunning (3)) << "the outline signal keeps firing with nothing changed";
    EXPECT_TRUE (p.isTimerRunning (0)) << "the polling timers stay";
    EXPECT_TRUE (p.isTimerRunning (2));

    for (bool dragging : { true, false }) // a drag starts, then ends
    {
        p.modulationDragFlag = dragging;
        p.startTimer (3, 10);
        const double last = (double) outline.getValue();
        for (int waited = 0; waited < 5000 && (double) outline.getValue() == last; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_NE ((double) outline.getValue(), last);
        EXPECT_FALSE (p.isTimerRunning (3));
    }
}
