// Calls a display's frame function once per display refresh while started, through the
// display's own v-blank signal, or at a fixed interval for displays whose values change
// more slowly than the screen. A display starts it while it is showing and enabled and
// stops it otherwise; tests and displays without a window drive it with tick().
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ZvFrameTicker
{
public:
    // owner must outlive the ticker (a member of owner, declared after what onFrame uses).
    ZvFrameTicker (juce::Component& owner, std::function<void()> onFrame);
    ~ZvFrameTicker();

    // Idempotent: a second start keeps the running attachment.
    void start();
    void stop();
    bool isRunning() const noexcept { return attachment != nullptr || interval.isTimerRunning(); }

    // Frames every ms milliseconds instead of on the v-blank (0: the v-blank again); takes
    // effect at the next start.
    void setInterval (int ms) noexcept { intervalMs = juce::jmax (0, ms); }
    int getInterval() const noexcept { return intervalMs; }

    // Runs the frame function once, whether started or not.
    void tick();

    // Frames run since construction (v-blank and by hand).
    juce::int64 getFrameCount() const noexcept { return frames; }

private:
    juce::Component& owner;
    std::function<void()> onFrame;
    struct Interval : juce::Timer
    {
        std::function<void()> run;
        void timerCallback() override { run(); }
    };

    std::unique_ptr<juce::VBlankAttachment> attachment;
    Interval interval;
    int intervalMs = 0;
    juce::int64 frames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvFrameTicker)
};
