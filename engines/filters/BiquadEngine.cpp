// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/filters/BiquadEngine.h"

namespace
{
float gainFactor (float v) noexcept
{
    const float db = 24.0f * v - 12.0f;
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}
} // namespace

// Resets the base engine, then calls the display publisher's request.
void BiquadEngine::reset()
{
    CoreEngine::reset();
    display.request();
}

void BiquadEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    // Sends the targets that applyParameters last handed to the core, so the drawn curve shows the
    // modulated settings, with gain as a linear factor.
    display.publish (*masterData, fxId, displayCutoff, displayQ, displayGain, displayType);
}

void BiquadEngine::applyParameters() noexcept
{
    auto& values = masterData->fxValues;
    // The base cutoff goes out without modulation; displayCutoff, which takes the modulated knob,
    // travels separately through process.
    values.publish (displayKeyBase + 51, params.cutoff.value);
    displayCutoff = juce::jmin (0.999999f, knob (0, params.cutoff));
    values.publish (displayKeyBase + 52, params.q.value);
    displayQ = juce::jmin (0.999999f, knob (1, params.q));
    // Half travel gives 0 dB and a factor of 1; 0.75 gives +6 dB, about 2.
    displayGain = gainFactor (juce::jmin (0.999999f, knob (2, params.gain)));

    // A type outside 0..6 keeps the running filter and the display's last coefficients.
    const int t = params.filterType;
    if (t >= 0 && t < biquad::numTypes)
        displayType = t;
    core.setTargets (displayCutoff, displayQ, displayGain, displayType);
    core.setWet (1.0f);
}
