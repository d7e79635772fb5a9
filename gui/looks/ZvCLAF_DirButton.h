// Rounded push or toggle button whose caption is text or, for a few caption keys, a symbol:
// ">" "<" chevrons, ">>" "<<" route arrows, "><1" "><2" swap arrows with a digit, "?" "??"
// question marks, "Menu" bars. Properties: "cnr" corner radius (2), "svgflag" 1 forces
// symbol mode, "fontface" ("Medium") and "fnth" (12) for text captions.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_DirButton : public ZvCLAF_Base
{
public:
    ZvCLAF_DirButton();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    // Forward (">>") and backward ("<<") route arrows, built once.
    juce::Path routeArrows[2];
};

// Flat square button showing a filled triangle: left for the caption "<", else right.
class ZvCLAF_ArrowButton : public ZvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

// The symbol shapes these looks and the preset and icon buttons share, each in its own
// design box (fitted into the button with proportions kept).
namespace zvsymbols
{
juce::Path rightChevron();
juce::Path leftChevron();
juce::Path routeArrow();
juce::Path swapArrows();
juce::Path questionMark();
juce::Path menuBars();
juce::Path roundedMenuBars();
juce::Path undoArrow();
juce::Path redoArrow();
juce::Path leftTriangle();
juce::Path rightTriangle();
// The icon of an icon-button caption; empty for an unknown key. "sc" has two states.
juce::Path icon (const juce::String& key, bool on);
} // namespace zvsymbols
