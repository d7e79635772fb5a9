// Three label looks: an information icon instead of the text, the text turned a quarter
// to read upwards, and plain text in a face and height chosen by component properties.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

// A disc with an italic "i" cut out, centred and fitted into the label (1 pixel inset).
class ZvCLAF_InfoSvgLabel : public ZvCLAF_Base
{
public:
    static juce::Path infoIconPath();
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

// The text rotated to run bottom to top; "fontface" (default "SemiBold") and "fontsize"
// (height as a fraction of the label's width, default 0.6).
class ZvCLAF_VerticalLabel : public ZvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

// One unsqueezed line of text: "fontface" (default "Medium") at "fnth" pixels (default 14).
class ZvCLAF_Label : public ZvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
