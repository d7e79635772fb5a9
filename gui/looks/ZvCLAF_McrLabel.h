// Editable name of a macro knob: face "fontface" ("Medium"), "fnth" points (14); empty text
// shows "----". Its rename box writes in the same font, framed by a one-pixel line, so the
// text fits the label's height.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_McrLabel : public ZvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};
