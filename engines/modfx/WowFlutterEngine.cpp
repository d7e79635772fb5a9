// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/WowFlutterEngine.h"

#include "engines/modfx/LfoRateCurve.h"

// Sets a slow wow and a fast flutter from separate rate tables, and publishes the wow phase once
// each block has been processed.
WowFlutterEngine::WowFlutterEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    // Wow spans 0.3 to 6 Hz and flutter 7 to 80 Hz.
    initLfoRateCurve (wowCurve, 5.7f, 0.3f);
    initLfoRateCurve (flutterCurve, 73.0f, 7.0f);
}

void WowFlutterEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    masterData->fxValues.publish (displayKeyBase + 50, core.getLastWowPhase());
}

void WowFlutterEngine::applyParameters() noexcept
{
    core.setRates (wowCurve (knob (0, params.wowSpeed)), flutterCurve (knob (2, params.flutterSpeed)));
    // Flutter depth is squared, so 0.5 gives 0.25; wow depth stays linear.
    const float flutter = knob (3, params.flutterDepth);
    core.setModAmounts (knob (1, params.wowDepth), flutter * flutter);
}
