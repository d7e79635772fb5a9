// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/utility/UtilEngine.h"

// Maps three knobs to the core: gain 0..1 becomes -12..+12 dB (a NaN sum reads as 0.5, so 0 dB),
// pan -1..1, width 0..2.
void UtilEngine::applyParameters() noexcept
{
    const float u = juce::jlimit (0.0f, 1.0f, params.gain.value + knobs.sum (0));
    core.core.setGain (juce::Decibels::decibelsToGain (24.0f * (std::isfinite (u) ? u : 0.5f) - 12.0f, -100.0f));
    core.core.setPan (2.0f * juce::jmin (knob (1, params.pan), 0.999999f) - 1.0f);
    core.core.setWidth (2.0f * juce::jmin (knob (2, params.width), 0.999999f));
    core.setWet (1.0f);
}
