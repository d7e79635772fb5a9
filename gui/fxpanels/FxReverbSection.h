// The left section of the reverb family's panels (reverb, tremverb, modverb): the ducker
// box with its "Duck Sens" and "Release" boxes on top, the captioned Gain strip, and two
// knob rows (PreDelay, HiDamp, Decay over HP, LP, Mix). Its table rows and its layout;
// a panel with a column of its own lays the section out in what is left of its body.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

#include <vector>

namespace fxlayout
{
// The section's rows in binding order: the six plate knobs "b" .. "g" (knob indices 0 .. 5),
// then the Sens, Release and Gain number boxes on the given properties.
PanelContent reverbSectionRows (const juce::String& sens, const juce::String& release, const juce::String& gain);

struct ReverbSectionAreas
{
    juce::Rectangle<int> upperRow, lowerRow, gainStrip, duckerBox, sensBox, releaseBox, gainBox;
    std::vector<juce::Rectangle<int>> upperKnobs, lowerKnobs; // PreDelay, HiDamp, Decay; HP, LP, Mix
    juce::Path background; // gain strip (bottom corners rounded) and ducker box (top corners rounded)
    juce::Path captions;   // "Duck Sens", "Release", "Gain"
};

// section: the panel's body less its margin (and less a column of the panel's own).
ReverbSectionAreas reverbSection (juce::Rectangle<int> section, int knobRowHeight, float corner);

// Places the section's controls of a table made with reverbSectionRows.
void placeReverbSection (FX_TablePnl& panel, const ReverbSectionAreas& areas, const juce::String& sens,
                         const juce::String& release, const juce::String& gain);
} // namespace fxlayout
