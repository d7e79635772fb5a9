// The value bubble shown while a knob or slider is dragged: a sharp-cornered dark box
// below the control, with its popup font. The knob and slider looks derive from it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvValueBubbleLook : public ZvCLAF_Base
{
public:
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;
};
