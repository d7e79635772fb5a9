// Framed button showing the filter-response icon named by its text ("LP", "BP", "HP",
// "NOTCH", "LO", "BELL", "HI"); any other text shows no icon.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_FilterModeButton : public ZvCLAF_Base
{
public:
    ZvCLAF_FilterModeButton();

    // The icon of a mode text, or nullptr for an unknown text.
    const juce::Path* iconFor (const juce::String& text) const;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    static constexpr int numIcons = 7;
    juce::Path icons[numIcons];
};
