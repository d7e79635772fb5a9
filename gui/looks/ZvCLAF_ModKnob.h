// Depth knob of a modulation slot: dark disc, source tint, a depth band from 12 o'clock
// and an outline ring, or a highlight dot. Properties: "indicator", "modsrc" ("-" = empty
// slot), "polindex" (0 unipolar).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvValueBubble.h"

class ZvCLAF_ModKnob : public ZvValueBubbleLook
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
