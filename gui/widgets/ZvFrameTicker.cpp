// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/ZvFrameTicker.h"

// Feeds two frame sources, a v-blank attachment and a timer, into tick(); start() drops one before
// it sets up the other, so both never run together.
ZvFrameTicker::ZvFrameTicker (juce::Component& ownerIn, std::function<void()> onFrameIn)
    : owner (ownerIn), onFrame (std::move (onFrameIn))
{
    interval.run = [this] { tick(); };
}

ZvFrameTicker::~ZvFrameTicker() { stop(); }

void ZvFrameTicker::start()
{
    if (intervalMs > 0)
    {
        attachment.reset();
        if (! interval.isTimerRunning())
            interval.startTimer (intervalMs);
    }
    else if (attachment == nullptr)
    {
        interval.stopTimer();
        attachment = std::make_unique<juce::VBlankAttachment> (&owner, [this] { tick(); });
    }
}

void ZvFrameTicker::stop()
{
    interval.stopTimer();
    attachment.reset();
}

void ZvFrameTicker::tick()
{
    // Counted first, so onFrame already finds its own frame in getFrameCount(): 1 in the first
    // call.
    ++frames;
    if (onFrame != nullptr)
        onFrame();
}
