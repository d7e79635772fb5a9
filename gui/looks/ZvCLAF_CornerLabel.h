// Resize grip of the bottom bar: six dots filling the lower-right triangle; no text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_CornerLabel : public ZvCLAF_Base
{
public:
    // The grip in its 16 x 16 design box, as stored: the upper-right triangle.
    static juce::Path gripPath();

    void drawLabel (juce::Graphics&, juce::Label&) override;
};
