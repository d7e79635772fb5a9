// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/ChorusEngine.h"

#include "dsp/blocks/FastExp.h"

// Maps the chorus knobs to its core. The rate function is tabulated once here, so applyParameters
// only needs a table lookup.
ChorusEngine::ChorusEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    rateCurve.initialise ([] (float v) { return modfx::chorusRateHz (v); }, 0.0f, 1.0f);
}

void ChorusEngine::applyParameters() noexcept
{
    core.setShape (params.wave);
    core.setHighPass (params.highPass);
    core.setLowPass (params.lowPass);

    core.setRate (rateCurve (knob (0, params.rate)));
    // The delay is 2 where the curve reads 0 and 20 where it reads 1.
    core.setDelay (2.0f + 18.0f * fastExpCurve20 (knob (1, params.delay)));
    core.setDepth (knob (2, params.depth));
    core.setFeedback (knob (3, params.feedback));
    core.setStereo (knob (4, params.width));
    core.setMix (knob (5, params.mix));
}
