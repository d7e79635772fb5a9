// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/modfx/TrePanEngine.h"

#include "dsp/tables/TempoSync.h"
#include "engines/modfx/LfoRateCurve.h"

// Drives the tremolo/pan core and the values its wave display reads. applyParameters publishes the
// unmodulated knob bases beside the modulated settings it gives the core, and process marks each
// block after the audio has run.
TrePanEngine::TrePanEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : CoreEngine (id, masterTree, data)
{
    // Spans 0.05 to 20 Hz on a steeper curve than the shared LFO one, with base 96 instead of 64;
    // half travel gives about 1.9 Hz.
    rateCurve.initialise ([] (float u) { return (std::pow (96.0f, u) - 1.0f) / 95.0f * 19.95f + 0.05f; }, 0.0f, 1.0f);
}

void TrePanEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    masterData->fxValues.publish (displayKeyBase + 50, 1.0f);
}

void TrePanEngine::applyParameters() noexcept
{
    auto& values = masterData->fxValues;
    core.setWave (params.wave);
    // Publishes the wave the core reports after setWave, not the stored parameter.
    values.publish (displayKeyBase + 51, (float) core.getWave());

    // The modulation sum is added once here, for both the free and the synced rate.
    const float u = juce::jlimit (0.0f, 1.0f, params.rate.value + knobs.sum (0));
    if (params.sync)
    {
        followHostTempo (core.phasor, core.synced, params.rate.modulated, *masterData);
        // The clamp lets a NaN through, so a non-finite position is replaced by 0 before a
        // division is chosen.
        core.setRate (syncDivisionRate (std::isfinite (u) ? u : 0.0f, masterData->bpm));
        // Set only after followHostTempo has received the old flag.
        core.synced = true;
    }
    else
    {
        core.setRate (rateCurve (u));
        core.synced = false;
    }

    values.publish (displayKeyBase + 55, params.depth.value);
    core.setDepth (knob (1, params.depth));
    values.publish (displayKeyBase + 54, params.shape.value);
    core.setShape (juce::jmin (knob (2, params.shape), 0.99f));
    values.publish (displayKeyBase + 53, params.startPhase.value);
    core.setStartPhase (juce::jmin (knob (3, params.startPhase), 0.9999f));
    values.publish (displayKeyBase + 52, params.offset.value);
    core.setOffset (knob (4, params.offset));
    // Knob travel covers -12 to +12 dB; 0.5 gives 0 dB, a factor of 1.
    core.setGain (juce::Decibels::decibelsToGain (24.0f * knob (5, params.outputGain) - 12.0f, -100.0f));
}
