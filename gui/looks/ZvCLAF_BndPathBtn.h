// Routing-diagram button of the band selection: diagram "idx" 0..5 (others draw none),
// lit when toggled on, hover backdrop from "fade". Labels fit the design sizes 208 x 63 and 101 x 79.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"
#include <vector>

class ZvCLAF_BndPathBtn : public ZvCLAF_Base
{
public:
    ZvCLAF_BndPathBtn();

    static constexpr int numDiagrams = 6;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

private:
    struct Caption { const char* text; float pointHeight; juce::Rectangle<float> area; };
    struct Diagram { juce::Path path; std::vector<Caption> labels; };
    Diagram diagrams[numDiagrams];
    const juce::Rectangle<float> designBoxes[numDiagrams];
};
