// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/filters/DualCombEngine.h"

#include "dsp/blocks/CoreCommon.h"

// Hands the dual comb's settings to its core. The two filter corners come straight from the stored
// values through shared curves, while the delays, feedback, tone, gain and mix pass through
// modulation slots 0 to 5.
void DualCombEngine::applyParameters() noexcept
{
    const auto& table = *sharedTable;
    core.setCorners (table.curve (modfx::hpCutoffCurveIndex) (juce::jlimit (0.0f, 1.0f, params.highPass.load())),
                     table.curve (modfx::lpCutoffCurveIndex) (juce::jlimit (0.0f, 1.0f, params.lowPass.load())));

    core.delay1 = knob (0, params.delay1);
    core.delay2 = knob (1, params.delay2);
    core.long1 = params.longRange1;
    core.long2 = params.longRange2;
    core.cross = params.crossFeedback;
    // The limits keep the feedback short of both 0 and 1.
    core.setFeedback (knob (2, params.feedback, 0.00001f, 0.99999f));
    core.setTone (knob (3, params.feedbackTone));
    core.setGainDb (24.0f * knob (4, params.outputGain) - 12.0f);
    core.setMix (knob (5, params.mix));
}
