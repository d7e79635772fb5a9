// Editable name of a macro knob: face "fontface" ("Medium"), "fnth" points (14); empty text shows "----".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_McrLabel : public ZvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
