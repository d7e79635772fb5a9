// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/filters/ThrBndEQEngine.h"

// Runs the three-band EQ and redraws its response only when the core reports a pending display, so
// blocks without a change skip that calculation.
void ThrBndEQEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    if (core.displayPending())
    {
        core.computeResponse (response);
        filterdisplay::publishResponse (*masterData, fxId, response);
    }
}

void ThrBndEQEngine::applyParameters() noexcept
{
    constexpr float lo = 0.00000001f, hi = 0.999999f;
    // Gains come first, then frequencies, each low to high; the slot numbers 0 to 5 must stay
    // matched to these parameters.
    core.setTargets ({ knob (0, params.lowGain, lo, hi), knob (1, params.midGain, lo, hi), knob (2, params.highGain, lo, hi) },
                     { knob (3, params.lowFreq, lo, hi), knob (4, params.midFreq, lo, hi), knob (5, params.highFreq, lo, hi) });
}
