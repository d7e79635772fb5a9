// Text toggle button with selectable rounded corners: "cnr" radius (1), "cnrflg" four
// characters top-left, top-right, bottom-left, bottom-right ("0000"), "fnth" points (14).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_TxtButton : public ZvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
