// One of the seven step-shape icons; the button text is the shape index.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_ShapeButton : public ZvCLAF_Base
{
public:
    ZvCLAF_ShapeButton();

    static constexpr int numShapes = 7;
    static const char* const shapeNames[numShapes];

    // Centre line of a step shape in a 100 x 100 box, stroked 3 units wide into an outline.
    static juce::Path makeShapePath (int index);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    juce::Path shapes[numShapes];
};
