// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/RingEngine.h"

// Sets the ring modulator inside the dry/wet wrapper, hence core.core, and the blend on the
// wrapper itself.
void RingEngine::applyParameters() noexcept
{
    constexpr float top = 0.999999f;
    core.core.setFrequency (juce::jmin (knob (0, params.frequency), top));
    core.core.setOffset (core.core.offsetFor (juce::jmin (knob (1, params.offset), top)));
    const float u = juce::jlimit (0.0f, 1.0f, params.mix.value + knobs.sum (2));
    // The wet share is u to the power 1.5, so 0.25 gives 0.125; a non-finite value gives fully
    // wet.
    core.setWet (std::isfinite (u) ? juce::jmin (u * std::sqrt (u), 1.0f) : 1.0f);
}
