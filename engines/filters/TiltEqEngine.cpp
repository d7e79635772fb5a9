// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/filters/TiltEqEngine.h"

// Runs the tilt EQ, then publishes its response when the core has news or a panel has asked for
// it. applyParameters publishes the unmodulated tilt and centre and gives the core the modulated
// ones.
void TiltEqEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    // Without news, a panel asks for a publication by writing 0 under + 60.
    if (! core.displayPending() && masterData->fxValues.read (displayKeyBase + 60) != 0.0f)
        return;
    core.computeResponse (response);
    filterdisplay::publishResponse (*masterData, fxId, response);
    // Marks the request as answered; a 0 left here would cause a new calculation after every
    // block.
    masterData->fxValues.publish (displayKeyBase + 60, 1.0f);
}

void TiltEqEngine::applyParameters() noexcept
{
    constexpr float lo = 0.00000001f, hi = 0.999999f;
    auto& values = masterData->fxValues;
    values.publish (displayKeyBase + 52, params.tilt.value);
    values.publish (displayKeyBase + 51, params.centre.value);
    core.update (knob (0, params.centre, lo, hi), knob (1, params.tilt, lo, hi), knob (2, params.q, lo, hi),
                 params.highPass, params.lowPass);
}
