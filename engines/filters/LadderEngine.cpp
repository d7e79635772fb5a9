// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/filters/LadderEngine.h"

// Drives the ladder filter and its display. applyParameters sets the core's targets and keeps the
// cutoff and resonance positions; process runs the audio first and then publishes those positions.
void LadderEngine::reset()
{
    CoreEngine::reset();
    display.request();
}

void LadderEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    // The gain argument is fixed at 0. The mode is read back from the filter, since a stored mode
    // out of range is not taken over.
    display.publish (*masterData, fxId, displayCutoff, displayQ, 0.0f, core.getFilter().getMode());
}

void LadderEngine::applyParameters() noexcept
{
    auto& values = masterData->fxValues;
    values.publish (displayKeyBase + 51, params.cutoff.value);
    displayCutoff = juce::jmin (0.999999f, knob (0, params.cutoff));
    core.setCutoffTarget (displayCutoff);

    values.publish (displayKeyBase + 52, params.q.value);
    displayQ = juce::jmin (0.999999f, knob (1, params.q));
    // Only the core gets the curved resonance; the display keeps the knob position before the
    // curve.
    core.setResonance (juce::jlimit (0.0000001f, 0.9999999f, scurve->curve (4) (displayQ)));

    core.setDrive (juce::jmin (0.999999f, knob (2, params.drive)));

    // A stored mode outside 0..2 keeps the running one (and never clears the filter).
    core.setMode (params.filterMode);
    core.setSmoothing (params.smoothing);
    core.setWet (1.0f);
}
