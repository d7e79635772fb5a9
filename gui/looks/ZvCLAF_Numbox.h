// Flat value box with a value bar and the value text. Properties: "preval" prefix text,
// "outline" 1 = outlined, "biflag" > 0 = bar grows from the centre, "fnth" points (11).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_Numbox : public ZvCLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
