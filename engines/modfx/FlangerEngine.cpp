// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/FlangerEngine.h"

#include "dsp/blocks/FastExp.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/tables/TempoSync.h"
#include "engines/modfx/LfoRateCurve.h"

// Maps the flanger's knobs to its core, writing many of the core's fields directly and then
// calling updateParameters. The rate follows either the free curve filled here or the host tempo.
FlangerEngine::FlangerEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    // Spans 0.1 Hz at 0 to 3 Hz at 1.
    initLfoRateCurve (rateCurve, 2.9f, 0.1f);
}

void FlangerEngine::applyParameters() noexcept
{
    // Holds an out-of-range stored wave at the nearest valid shape.
    core.shape = juce::jlimit (0, ZvFlanger::numShapes - 1, params.wave.load());
    core.setHighPass (sharedTable->curve (modfx::hpCutoffCurveIndex) (params.highPass));
    core.setLowPass (sharedTable->curve (modfx::lpCutoffCurveIndex) (params.lowPass));

    // Rate: the free mapping adds the sum a second time after the first clamp.
    const float rateSum = knobs.sum (0);
    const float inner = juce::jlimit (0.0f, 1.0f, params.rate.value + rateSum);
    if (params.sync)
    {
        // Must come before synced is set to true below, so that it gets the flag left by the
        // previous pass.
        followHostTempo (core.phasor, core.synced, params.rate.modulated, *masterData);
        core.rate = syncDivisionRate (inner, masterData->bpm);
        core.synced = true;
    }
    else
    {
        // With a rate of 0.3 and a sum of 0.2, inner is 0.5 and the curve is read at 0.7.
        core.rate = rateCurve (fxknob::unit (inner + rateSum));
        core.synced = false;
    }
    core.updateParameters();

    core.baseDelayMs = juce::jlimit (1.0f, 100.0f, 2.0f + 18.0f * fastExpCurve20 (knob (1, params.delay)));
    // Keeps the depth within 0.01 to 0.99.
    core.depth = 0.98f * knob (2, params.depth) + 0.01f;
    core.feedback = core.feedbackCurve (knob (3, params.feedback));

    const float stereo = knob (4, params.width);
    // Squaring gives finer control at narrow widths: 0.5 gives 0.125 and 1 gives 0.5.
    core.stereoTarget = 0.5f * stereo * stereo;

    core.wet = knob (5, params.mix);
    core.updateParameters();
}
