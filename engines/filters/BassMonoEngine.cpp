// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/filters/BassMonoEngine.h"

void BassMonoEngine::applyParameters() noexcept
{
    // The crossover takes its modulation twice: once inside the clamp and once after it.
    const float sum = knobs.sum (0);
    core.setCrossover (juce::jlimit (0.0f, 1.0f, knob (0, params.frequency, 0.00001f, 0.999999f) + sum));
    core.setBassGainDb (24.0f * knob (1, params.monoGain, 0.0f, 1.0f) - 12.0f);
    core.setWet (1.0f);
}
