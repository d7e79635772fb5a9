// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/reverb/ReverbEngines.h"

#include <cmath>

// Holds the mapping curves and the mode-specific settings of the reverb engines. Wet amount
// follows a power curve with a lower bound: 0.5 gives about 0.23, unless floor is higher. A
// non-finite input counts as almost 0.
float reverbfx::wetProportion (float x, float floor) noexcept
{
    const float c = juce::jlimit (0.000001f, 0.9999999f, std::isfinite (x) ? x : 0.000001f);
    return juce::jlimit (0.0f, 1.0f, juce::jmax (floor, std::pow (c, 2.1f)));
}

float reverbfx::modRateHz (float x) noexcept
{
    // Spans 0.05 to 5 Hz; half travel gives about 0.32 Hz.
    return (std::pow (300.0f, juce::jlimit (0.0f, 1.0f, x)) - 1.0f) / 299.0f * 4.95f + 0.05f;
}

float reverbfx::tremoloRateHz (float x) noexcept
{
    // Spans 0.01 to 20 Hz; half travel gives about 1.86 Hz.
    return (std::pow (96.0f, juce::jlimit (0.0f, 1.0f, x)) - 1.0f) / 95.0f * 19.99f + 0.01f;
}

void ModverbEngine::applyOwn() noexcept
{
    const float rate = reverbfx::modRateHz (knob (6, params.modRate, 0.0f, 1.0f));
    const float d = knob (7, params.modDepth, 0.0f, 1.0f);
    auto& chorus = core.getChorus();
    switch (params.modMode.load())
    {
        case 0:
            // In this mode the chorus carries the modulation: its depth follows the knob at a
            // fixed wet share, while the tank's depth is held to 0.01 at most.
            chorus.rate = rate;
            chorus.depth = 0.01f + 0.98f * d;
            chorus.wetProportion = 0.25f;
            chorus.updateParameters();
            core.getTank().setModulation (rate, juce::jmin (d, 0.01f));
            break;
        case 1:
            // The chorus depth keeps its last value.
            chorus.rate = rate;
            // Here the tank takes the full depth and the chorus wet share stops at 0.05, reached
            // once d is 0.1.
            chorus.wetProportion = juce::jlimit (0.0f, 0.5f, 0.5f * juce::jmin (d, 0.1f));
            chorus.updateParameters();
            core.getTank().setModulation (rate, d);
            break;
        default:
            // Other modes leave the chorus and tank as they were last set.
            break;
    }
}

void TremverbEngine::applyOwn() noexcept
{
    // Modulation counts for 0.8 of its sum: a rate of 0.2 with a sum of 0.5 gives 0.6.
    const float z = juce::jlimit (0.0f, 1.0f, params.tremRate.value + 0.8f * knobs.sum (6));
    const float depth = knob (7, params.tremDepth, 0.0f, 1.0f);
    // A non-finite rate falls back to the slowest, 0.01 Hz. The depth curve turns 0.25 into 0.125.
    core.setTremolo (reverbfx::tremoloRateHz (std::isfinite (z) ? z : 0.0f), std::pow (depth, 1.5f));
    core.setTremoloPosition (params.position);
}
