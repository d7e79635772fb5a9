// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/VibratoEngine.h"

#include "engines/modfx/LfoRateCurve.h"

// Maps the vibrato's knobs to its core, reading the rate from a table filled once here.
VibratoEngine::VibratoEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    // Spans 0.1 to 10 Hz.
    initLfoRateCurve (rateCurve, 9.9f, 0.1f);
}

void VibratoEngine::applyParameters() noexcept
{
    core.setShape (params.wave);
    core.setCutoffs (sharedTable->curve (modfx::hpCutoffCurveIndex) (params.highPass),
                     sharedTable->curve (modfx::lpCutoffCurveIndex) (params.lowPass));

    core.rate = rateCurve (knob (0, params.rate));
    // Keeps the depth within 0.01 to 0.99, with half travel at 0.5.
    core.depth = 0.98f * knob (1, params.depth) + 0.01f;
    // Rate and depth are plain fields of the core, so both are written before this call.
    core.updateParameters();
    core.setStereo (0.5f * knob (2, params.width));
    core.setGain (juce::Decibels::decibelsToGain (24.0f * knob (3, params.outputGain) - 12.0f, -100.0f));
}
