// First/last-step range of a 16-step sequence: band over the selected cells, handle squares
// and inner edge lines. Cells are 52 pixels wide above 300 pixels of width, else 14.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_RangeSlider : public ZvCLAF_Base
{
public:
    static float cellWidth (int width) noexcept { return width > 300 ? 52.0f : 14.0f; }

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
