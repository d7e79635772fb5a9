// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/BbpFlangerEngine.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/tables/TempoSync.h"
#include "engines/modfx/LfoRateCurve.h"

// Maps the BBP flanger's knobs to its core, with the rate taken either from a free-running curve
// or from the host tempo. The curve is filled once here and then only read.
BbpFlangerEngine::BbpFlangerEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    // Spans 0.1 to 3 Hz; half travel gives (8 - 1) / 63 x 2.9 + 0.1, about 0.42 Hz.
    initLfoRateCurve (rateCurve, 2.9f, 0.1f);
}

void BbpFlangerEngine::applyParameters() noexcept
{
    core.setDirection (juce::jlimit (0, 1, params.wave.load()));
    core.setHighPass (sharedTable->curve (modfx::hpCutoffCurveIndex) (params.highPass));
    core.setLowPass (sharedTable->curve (modfx::lpCutoffCurveIndex) (params.lowPass));

    // Rate: 0.8 x the sum inside the first clamp, the full sum once more after it.
    const float rateSum = knobs.sum (0);
    // With a rate of 0.2 and a sum of 0.25, inner is 0.4: sync picks its division from 0.4, while
    // the free curve is read at 0.65.
    const float inner = juce::jlimit (0.0f, 1.0f, params.rate.value + 0.8f * rateSum);
    if (params.sync)
    {
        // Runs before setRate, so it gets the synced flag as the previous pass left it.
        followHostTempo (core.phasor, core.synced, params.rate.modulated, *masterData);
        core.setRate (syncDivisionRate (inner, masterData->bpm), true);
    }
    else
    {
        core.setRate (rateCurve (fxknob::unit (inner + rateSum)), false);
    }

    core.setDepth (knob (1, params.depth));
    core.setFeedback (knob (2, params.feedback));
    core.setStereo (knob (3, params.width));
    core.setGain (knob (4, params.outputGain));
    core.setMix (knob (5, params.mix));
}
