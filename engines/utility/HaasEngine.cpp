// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/utility/HaasEngine.h"

// Turns the delay knob, held below 1, into the core's two targets, fully wet.
void HaasEngine::applyParameters() noexcept
{
    const auto t = ZvHaas::targetsFor (juce::jmin (knob (0, params.delay), 0.999999f), spec.sampleRate);
    core.core.setTargets (t[0], t[1]);
    core.setWet (1.0f);
}
