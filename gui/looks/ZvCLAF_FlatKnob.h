// Rotary knob with a thick value arc, a hover-lit centre disc and its caption below
// (lane-strip Gain and Mix). Properties: "center" 1 = centre-detented, "fade" 0..1 hover.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvValueBubble.h"

class ZvCLAF_FlatKnob : public ZvValueBubbleLook
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
