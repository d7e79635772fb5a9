// The building blocks of the effect panels' layouts: knob rows, the narrow column of
// three stacked knobs, the card / strip / two-row arrangement of the modulation effects,
// the HP/LP card, card shapes with chosen rounded corners and card labels as glyphs.
// All sizes clamp at 0, so any lane height lays out without negative rectangles.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace fxlayout
{
constexpr int knobWidth = 56;
constexpr int knobGap = 2;

// count cells from the row's left: each min(56, rest) wide and the row's height, a gap of
// min(2, rest) after each.
std::vector<juce::Rectangle<int>> knobRow (juce::Rectangle<int> row, int count);

// The narrow panels: the content reduced by the margin, one pixel off the top, three rows
// of t = int(H * 0.333333f); knob k at (x + m, row top + 1, 56, max(0, t - 2)).
std::array<juce::Rectangle<int>, 3> narrowColumn (juce::Rectangle<int> content, int margin);

// Card on top, strip under it, two knob rows at the bottom, sliced from the bottom up.
struct ModFxAreas
{
    juce::Rectangle<int> card, strip, upperRow, lowerRow;
    juce::Rectangle<float> cardContent; // the card less 1 px all round and 4 px more at the sides
};
ModFxAreas modFxAreas (juce::Rectangle<int> content, int margin, int knobRowHeight);

// The two halves of a card content area: label rows (top 0.3) and box rows shrunk as the
// HP and LP number boxes are.
struct HpLpAreas
{
    juce::Rectangle<float> leftLabel, rightLabel;
    juce::Rectangle<int> left, right;
};
HpLpAreas hpLpAreas (juce::Rectangle<float> cardContent);

// The filter panels: a knob row at the bottom, a type strip above it after a 6 px gap, the
// response box above the strip, and the display inset 2 px in that box.
struct FilterAreas
{
    juce::Rectangle<int> knobRow, strip, box, display;
};
FilterAreas filterAreas (juce::Rectangle<int> content, int margin, int knobRowHeight);
// The same arrangement with any knob row and gap: card over strip over knobs. With no knob
// row and no gap (the scope) the strip sits at the bottom. The display is left empty.
FilterAreas cardOverStrip (juce::Rectangle<int> content, int margin, int knobRowHeight, int gap);
// Three knobs of 56 px with 2 px gaps from the left of the row, cut to what remains.
std::vector<juce::Rectangle<int>> filterKnobs (juce::Rectangle<int> row);

// A read-out box over two knob rows, from the bottom up: a row of min(H, K), a second row
// of min(rest, K + 2) whose knobs take its top (2 px less), a gap of min(rest, 5) and the
// box; the display is the box less 1 px all round.
struct ReadoutAreas
{
    juce::Rectangle<int> box, upperRow, lowerRow;
    juce::Rectangle<float> display;
};
ReadoutAreas readoutAreas (juce::Rectangle<int> content, int margin, int knobRowHeight);

// Two knobs in the halves of a narrow panel: the content reduced by the margin, less its
// top pixel, halved; each knob 13 px inside its half at the top and bottom, 56 px wide.
std::array<juce::Rectangle<int>, 2> halvesColumn (juce::Rectangle<int> content, int margin);

// A rectangle with the named corners rounded (radius limited to half the width and height).
void addCard (juce::Path& path, juce::Rectangle<float> r, float corner, bool topLeft, bool topRight,
              bool bottomLeft, bool bottomRight);

// A card label laid out as glyphs (one line, scale 0.9; "Regular" 11 centred-left unless
// told otherwise) and added to the path.
void addLabel (juce::Path& path, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification = juce::Justification::centredLeft, float pointHeight = 11.0f,
               const juce::String& face = "Regular");
// A large read-out ("Regular" 22 unless given, centred both ways, one line, scale 0.9) as
// glyphs.
juce::Path readoutPath (const juce::String& text, juce::Rectangle<float> area, float pointHeight = 22.0f,
                        const juce::String& face = "Regular");
} // namespace fxlayout
