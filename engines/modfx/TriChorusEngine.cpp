// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/TriChorusEngine.h"

TriChorusEngine::TriChorusEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    rateCurve.initialise ([] (float v) { return modfx::chorusRateHz (v); }, 0.0f, 1.0f);
}

void TriChorusEngine::applyParameters() noexcept
{
    core.setShape (params.wave);
    core.setHighPass (params.highPass);
    core.setLowPass (params.lowPass);

    // Knob order follows the letters: c, d, e, f, g, h.
    const float c = knob (0, params.leftDepth);
    const float d = knob (1, params.centreDepth);
    const float e = knob (2, params.rightDepth);
    core.setVoiceDepths (c, d, e); // left = c, right = d, centre = e

    core.setRate (rateCurve (knob (3, params.rate)));
    core.setStereo (knob (4, params.width));
    core.setMix (knob (5, params.mix));
}
