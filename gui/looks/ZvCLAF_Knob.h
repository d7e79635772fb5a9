// The modulatable knob's pointer and optional centre mark; the knob widget paints its body,
// track and modulation arc itself. Property "cent" (0): not 0 draws the mark at the top.
// A knob named "----", or a disabled one, draws no pointer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvValueBubble.h"

class ZvCLAF_Knob : public ZvValueBubbleLook
{
public:
    // The pointer of a knob W x H at proportional position pos, in the slider's coordinates.
    static juce::Path pointerPath (float W, float H, float angle);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
