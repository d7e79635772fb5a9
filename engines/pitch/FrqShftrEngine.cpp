// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/pitch/FrqShftrEngine.h"

#include <cmath>

// Runs the frequency shifter and then publishes the shift the core reports, so the display follows
// the processed block.
void FrqShftrEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    masterData->fxValues.publish (displayKeyBase + 50, core.getShiftHz());
}

void FrqShftrEngine::applyParameters() noexcept
{
    constexpr float lo = 0.00001f, hi = 0.999999f;
    core.setControls (knob (0, params.freq, lo, hi), knob (1, params.fine, lo, hi));
    core.setGainDecibels (knob (2, params.gain, lo, hi) * 24.0f - 12.0f);
    // The power curve lowers the middle of the mix: 0.25 gives 0.125, while 0 and 1 stay put.
    core.setWetProportion (std::pow (knob (3, params.mix, 0.0f, 1.0f), 1.5f));
}
