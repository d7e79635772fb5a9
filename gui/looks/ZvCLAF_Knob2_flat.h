// Flat rotary knob with a thin ring and a rounded pointer (the macro knobs).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_Knob2_flat : public ZvCLAF_Base
{
public:
    // Angular range of the drawn ring, in multiples of pi.
    static constexpr float ringStart = 1.25f, ringEnd = 2.75f;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
