// The tooltip line of the bottom bar: "Regular" 13 points in the label's text colour.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_TooltipLabel : public ZvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
