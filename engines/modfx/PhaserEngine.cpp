// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/PhaserEngine.h"

#include "dsp/tables/TempoSync.h"
#include "engines/modfx/LfoRateCurve.h"

// Maps the phaser's knobs to its core, choosing between a free rate and a host-synced one. The
// constructor fills the rate table that the free branch reads.
PhaserEngine::PhaserEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    // Spans 0.05 to 20 Hz; half travel gives about 2.27 Hz.
    initLfoRateCurve (rateCurve, 19.95f, 0.05f);
}

void PhaserEngine::applyParameters() noexcept
{
    core.shape = juce::jlimit (0, ZvPhaser::numShapes - 1, params.wave.load());
    // Selector 0..4 gives 4..12 stages; stored values outside it are held at its ends.
    core.setStages (2 * juce::jlimit (0, 4, params.stages.load()) + 4);

    const float rateSum = knobs.sum (0);
    // Sync uses this clamped value as it is. The free branch adds the sum again, so modulation
    // moves it up to twice as far.
    const float inner = juce::jlimit (0.0f, 1.0f, params.rate.value + rateSum);
    if (params.sync)
    {
        // Gets the synced flag before setRate is told that sync is on.
        followHostTempo (core.phasor, core.synced, params.rate.modulated, *masterData);
        core.setRate (syncDivisionRate (inner, masterData->bpm), true);
    }
    else
    {
        core.setRate (rateCurve (fxknob::unit (inner + rateSum)), false);
    }

    core.setCentre (knob (1, params.centre));
    core.setDepth (knob (2, params.depth));
    core.setFeedback (knob (3, params.feedback));
    core.setStereo (knob (4, params.width));
    core.setMix (knob (5, params.mix));
}
