// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/ZvFrameTicker.h"

ZvFrameTicker::ZvFrameTicker (juce::Component& ownerIn, std::function<void()> onFrameIn)
    : owner (ownerIn), onFrame (std::move (onFrameIn))
{
}

ZvFrameTicker::~ZvFrameTicker() { stop(); }

void ZvFrameTicker::start()
{
    if (attachment == nullptr)
        attachment = std::make_unique<juce::VBlankAttachment> (&owner, [this] { tick(); });
}

void ZvFrameTicker::stop() { attachment.reset(); }

void ZvFrameTicker::tick()
{
    ++frames;
    if (onFrame != nullptr)
        onFrame();
}
