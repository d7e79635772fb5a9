// Table rows many effect units share word for word: the Mix knob and the HP and LP
// value boxes under the card, each with its usual tooltip.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/frame/PanelContent.h"

namespace fxrows
{
// The dry/wet knob, shown as a percentage; area empty where the panel lays it out.
inline PanelControl mixKnob (const juce::String& property, int knobIndex, float defaultValue,
                             juce::Rectangle<float> area = {})
{
    return modKnob (property, knobIndex, "Mix", defaultValue, area, "Adjusts the mix balance.")
        .withText (TextRule::percent);
}

inline PanelControl highPassBox (const juce::String& property, float defaultValue)
{
    return numberBox (property, "HP", defaultValue, TextRule::highPass, 24,
                      "Sets the cutoff frequency of the highpass filter.");
}

// text: lowPass, or wideLowPass where the box reaches further up.
inline PanelControl lowPassBox (const juce::String& property, float defaultValue, TextRule text = TextRule::lowPass)
{
    return numberBox (property, "LP", defaultValue, text, 24, "Sets the cutoff frequency of the lowpass filter.");
}
} // namespace fxrows
