// The pitch rows the grain delay and the pitch shifter share: Tune in whole semitones (49
// positions, step 0.0208333), Fine in cents, the grain length, and the large read-out of
// a total shift in semitones.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/PanelContent.h"
#include "gui/fxpanels/FxLayoutKit.h"

namespace pitchrows
{
// The Tune step: 49 legal positions k x step, the top one 0.9999984.
constexpr double tuneStep = 0.0208333;

inline PanelControl tune (juce::String property, int knobIndex, juce::String tooltip)
{
    return modKnob (std::move (property), knobIndex, "Tune", 0.5f, {}, std::move (tooltip))
        .withText (TextRule::tuneSemitones)
        .withProperty ("cent", 1)
        .withInterval (tuneStep);
}

inline PanelControl fine (juce::String property, int knobIndex, juce::String tooltip)
{
    return modKnob (std::move (property), knobIndex, "Fine", 0.5f, {}, std::move (tooltip))
        .withText (TextRule::fineCents)
        .withProperty ("cent", 1);
}

inline PanelControl grain (juce::String property, int knobIndex, juce::String tooltip)
{
    return modKnob (std::move (property), knobIndex, "Grain", 0.6f, {}, std::move (tooltip)).withText (TextRule::grainLength);
}

// The read-out of a shift in semitones, as glyphs centred in box.
inline juce::Path readout (float semitones, juce::Rectangle<float> box)
{
    return fxlayout::readoutPath (fxtext::pitchReadout (semitones), box);
}
} // namespace pitchrows
