// Linear slider with a circular thumb, horizontal or vertical by its style (master faders).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvValueBubble.h"

class ZvCLAF_VerSlider : public ZvValueBubbleLook
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
