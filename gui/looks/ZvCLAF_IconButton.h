// Small symbol buttons of the unit panels: the caption picks one of the symbol keys and is
// never drawn as text; "----" is a placeholder that never lights. Properties: "cnr" corner
// radius (1), "cnrflg" corners top-left, top-right, bottom-left, bottom-right ("0000"),
// "rdf" inset of the background (0), "scale" below 1 shrinks the symbol about its centre.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Base.h"

class ZvCLAF_IconButton : public ZvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

// The preset bar's buttons: "<", ">", "Undo", "Redo", "Menu" as symbols, other captions as
// text in "fnth" points (12), one line narrowed to at most captionMinimumScale and then cut
// with an ellipsis; "svgoncolor" (hex ARGB, 0xff616263) colours the caption while toggled on.
class ZvCLAF_PresetButton : public ZvCLAF_Base
{
public:
    static constexpr float captionMinimumScale = 0.9f;
    // The glyphs of a text caption, as drawn.
    static juce::GlyphArrangement captionGlyphs (const juce::TextButton&);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
