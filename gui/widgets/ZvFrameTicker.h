// Calls a display's frame function once per display refresh while started, through the
// display's own v-blank signal. A display starts it while it is showing and enabled and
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
    bool isRunning() const noexcept { return attachment != nullptr; }

    // Runs the frame function once, whether started or not.
    void tick();

    // Frames run since construction (v-blank and by hand).
    juce::int64 getFrameCount() const noexcept { return frames; }

private:
    juce::Component& owner;
    std::function<void()> onFrame;
    std::unique_ptr<juce::VBlankAttachment> attachment;
    juce::int64 frames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZvFrameTicker)
};
