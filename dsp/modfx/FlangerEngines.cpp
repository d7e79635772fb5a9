// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/FlangerEngines.h"

#include "dsp/time/FastExp.h"
#include "modulation/TempoSync.h"

#include <cmath>

namespace
{
// Shared curve numbers of the HP (20..1000 Hz) and LP (800..20000 Hz) sliders.
constexpr int hpCutoffCurve = 25;
constexpr int lpCutoffCurve = 33;

// Tabulates an exponential rise from lowest at u = 0 to lowest + span at u = 1. Halfway, 64^0.5 =
// 8 gives 7/63, a ninth of the span: with 2.9 and 0.1 that is about 0.42 Hz.
void initRateCurve (CurveTable<float>& curve, float span, float lowest)
{
    curve.initialise ([span, lowest] (float u) { return (std::pow (64.0f, u) - 1.0f) / 63.0f * span + lowest; },
                      0.0f, 1.0f);
}

// Tempo for a synced LFO, and the lock of its phase to the song position: from the
// second synced block on, while the rate is unmodulated and the host plays, the phase
// is the number of LFO cycles since the song start at the current increment.
void followHostTempo (StereoLfoPhasor& phasor, bool wasSynced, bool rateModulated, const MasterData& data) noexcept
{
    phasor.setBpm (temposync::flooredTempo (data.bpm));
    // On the first synced block the increment may still belong to the free rate, so wasSynced
    // holds the lock back by one block. A modulated rate has no fixed cycle count since the song
    // start, so its phase runs on freely.
    if (! rateModulated && data.isPlaying && wasSynced)
    {
        // Beats x samples per beat x cycles per sample gives cycles. At 120 bpm and 48000 Hz, 10
        // beats of a 0.5 Hz LFO make 10 x 24000 x 0.5 / 48000 = 2.5 cycles, so the phase is 0.5.
        // Doubles keep the fraction exact far into a song, and abs covers positions before its
        // start.
        const double cycles = std::abs ((double) data.ppqPosition.load()) * (double) phasor.samplesPerBeat
                            * (double) phasor.increment.getCurrentValue();
        phasor.phase = (float) (cycles - std::floor (cycles));
    }
}

// The floor lies just above 0, so a powered unit with its mix knob at zero still passes a wet
// share of 0.00001; exactly 0 is what the power-off branches set.
inline float clampKnob (float x) noexcept { return juce::jlimit (0.00001f, 1.0f, x); }
} // namespace

//==============================================================================
FlangerEngineDsp::FlangerEngineDsp (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvFxEngineBase (id, masterTree, data)
{
    // Free rates run from 0.1 to 3 Hz.
    initRateCurve (rateCurve, 2.9f, 0.1f);
    ZvFxEngineBase::applyAllProperties (*this, unitTree);
}

void FlangerEngineDsp::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    prepareCommon();
    core.prepare (s);
    reset();
}

void FlangerEngineDsp::reset()
{
    core.reset();
    // Raised again on every reset and lowered at the end of a powered updateParameters.
    parametersReloaded.store (true);
}

void FlangerEngineDsp::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Settings go in before the audio, so a parameter change is heard from the start of the next
    // block.
    updateParameters();
    core.process (context);
}

void FlangerEngineDsp::updateParameters() noexcept
{
    if (! followPowerSwitch (params.on))
    {
        // process still runs the core after this early return, so the wet part can fade out. Knob
        // sums and the reload flag are left as they were.
        core.wet = 0.0f;
        core.updateParameters();
        return;
    }

    // The stored wave may lie outside the known shapes, so it is held to a valid index before the
    // core sees it.
    core.shape = juce::jlimit (0, ZvFlanger::numShapes - 1, params.wave.load());
    core.setHighPass (sharedTable->curve (hpCutoffCurve) (params.highPass));
    core.setLowPass (sharedTable->curve (lpCutoffCurve) (params.lowPass));

    knobs.update (params, *masterData, displayKeyBase);

    // Rate: the free mapping adds the sum a second time after the first clamp.
    const float rateSum = knobs.sum (0);
    const float rateBase = params.rate.value;
    if (params.sync)
    {
        // Has to come before core.synced is set below, because it needs the state of the previous
        // block.
        followHostTempo (core.phasor, core.synced, params.rate.modulated, *masterData);
        // The synced mapping adds the sum once: base 0.5 with sum 0.2 selects the division at 0.7.
        core.rate = syncDivisionRate (juce::jlimit (0.0f, 1.0f, rateBase + rateSum), masterData->bpm);
        core.synced = true;
    }
    else
    {
        // The same base 0.5 and sum 0.2 give 0.7 and then 0.9, so modulation reaches further in
        // free mode than in sync.
        const float u = clampKnob (juce::jlimit (0.0f, 1.0f, rateBase + rateSum) + rateSum);
        core.rate = rateCurve (u);
        core.synced = false;
    }
    // The fields below are assigned after this call, which is why the core is updated a second
    // time at the end.
    core.updateParameters();

    const float delayV = clampKnob (params.delay.value + knobs.sum (1));
    core.baseDelayMs = juce::jlimit (1.0f, 100.0f, 2.0f + 18.0f * fastExpCurve20 (delayV));

    // Maps the knob to about 0.01..0.99, so depth reaches neither 0 nor 1.
    core.depth = 0.98f * clampKnob (params.depth.value + knobs.sum (2)) + 0.01f;
    core.feedback = core.feedbackCurve (clampKnob (params.feedback.value + knobs.sum (3)));

    const float stereo = clampKnob (params.width.value + knobs.sum (4));
    // Squared for finer control near zero: 0.5 gives 0.125 and 1 gives 0.5.
    core.stereoTarget = 0.5f * stereo * stereo;

    core.wet = clampKnob (params.mix.value + knobs.sum (5));
    core.updateParameters();

    parametersReloaded.store (false);
}

//==============================================================================
BbpFlangerEngineDsp::BbpFlangerEngineDsp (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvFxEngineBase (id, masterTree, data)
{
    initRateCurve (rateCurve, 2.9f, 0.1f);
    ZvFxEngineBase::applyAllProperties (*this, unitTree);
}

void BbpFlangerEngineDsp::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    prepareCommon();
    core.prepare (s);
    reset();
}

void BbpFlangerEngineDsp::reset()
{
    core.reset();
    parametersReloaded.store (true);
}

void BbpFlangerEngineDsp::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateParameters();
    core.process (context);
}

void BbpFlangerEngineDsp::updateParameters() noexcept
{
    if (! followPowerSwitch (params.on))
    {
        core.wet = 0.0f;
        core.updateParameters();
        return;
    }

    core.setDirection (juce::jlimit (0, 1, params.wave.load()));
    core.setHighPass (sharedTable->curve (hpCutoffCurve) (params.highPass));
    core.setLowPass (sharedTable->curve (lpCutoffCurve) (params.lowPass));

    knobs.update (params, *masterData, displayKeyBase);

    // Rate: 0.8 x the sum inside the first clamp, the full sum once more after it.
    const float rateSum = knobs.sum (0);
    // Base 0.5 with sum 0.25 gives 0.7. Synced mode uses that directly, while free mode goes on to
    // 0.95.
    const float inner = juce::jlimit (0.0f, 1.0f, params.rate.value + 0.8f * rateSum);
    if (params.sync)
    {
        // Reads core.synced before setRate overwrites it with this block's mode.
        followHostTempo (core.phasor, core.synced, params.rate.modulated, *masterData);
        core.setRate (syncDivisionRate (inner, masterData->bpm), true);
    }
    else
    {
        core.setRate (rateCurve (clampKnob (inner + rateSum)), false);
    }

    // There is no delay knob here, so depth takes sum 1 and the later knobs move up, with the
    // output gain at 4.
    core.setDepth (clampKnob (params.depth.value + knobs.sum (1)));
    core.setFeedback (clampKnob (params.feedback.value + knobs.sum (2)));
    core.setStereo (clampKnob (params.width.value + knobs.sum (3)));
    core.setGain (clampKnob (params.outputGain.value + knobs.sum (4)));
    core.setMix (clampKnob (params.mix.value + knobs.sum (5)));

    parametersReloaded.store (false);
}

//==============================================================================
PhaserEngineDsp::PhaserEngineDsp (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvFxEngineBase (id, masterTree, data)
{
    // Free rates run from 0.05 to 20 Hz, far wider than in the flangers; the middle of the knob
    // gives about 2.27 Hz.
    initRateCurve (rateCurve, 19.95f, 0.05f);
    ZvFxEngineBase::applyAllProperties (*this, unitTree);
}

void PhaserEngineDsp::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    prepareCommon();
    core.prepare (s);
    reset();
}

void PhaserEngineDsp::reset()
{
    core.reset();
    parametersReloaded.store (true);
}

void PhaserEngineDsp::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateParameters();
    core.process (context);
}

void PhaserEngineDsp::updateParameters() noexcept
{
    if (! followPowerSwitch (params.on))
    {
        core.wet = 0.0f;
        core.updateParameters();
        return;
    }

    core.shape = juce::jlimit (0, ZvPhaser::numShapes - 1, params.wave.load());
    // Selector 0..4 gives 4..12 stages; stored values outside it are held at its ends.
    core.setStages (2 * juce::jlimit (0, 4, params.stages.load()) + 4);

    knobs.update (params, *masterData, displayKeyBase);

    const float rateSum = knobs.sum (0);
    // Uses the full sum in both places, like the plain flanger: base 0.5 with sum 0.2 gives 0.7
    // synced and 0.9 free.
    const float inner = juce::jlimit (0.0f, 1.0f, params.rate.value + rateSum);
    if (params.sync)
    {
        // Must precede setRate, which is handed the new sync state.
        followHostTempo (core.phasor, core.synced, params.rate.modulated, *masterData);
        core.setRate (syncDivisionRate (inner, masterData->bpm), true);
    }
    else
    {
        core.setRate (rateCurve (clampKnob (inner + rateSum)), false);
    }

    core.setCentre (clampKnob (params.centre.value + knobs.sum (1)));
    core.setDepth (clampKnob (params.depth.value + knobs.sum (2)));
    core.setFeedback (clampKnob (params.feedback.value + knobs.sum (3)));
    core.setStereo (clampKnob (params.width.value + knobs.sum (4)));
    core.setMix (clampKnob (params.mix.value + knobs.sum (5)));

    parametersReloaded.store (false);
}
