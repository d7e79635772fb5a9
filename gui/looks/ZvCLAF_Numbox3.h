// Row of segments lit like a bar graph by the value 0..1. Properties: "numlines" segment
// count (20), "bi" > 0 = segments lit from the middle.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_Numbox3 : public ZvCLAF_Base
{
public:
    // Whether segment i of n is lit at value v (single precision, as drawn).
    static bool isSegmentLit (int i, int n, float v, bool bipolar) noexcept;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
