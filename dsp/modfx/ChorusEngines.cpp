// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ChorusEngines.h"

#include "dsp/time/FastExp.h"

#include <cmath>

float modfx::modulatedKnob (float base, float sum) noexcept
{
    const float v = base + sum;
    return std::isfinite (v) ? juce::jlimit (knobFloor, 1.0f, v) : knobFloor;
}

// ---------------------------------------------------------------------------------

ChorusEngineDsp::ChorusEngineDsp (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvFxEngineBase (id, masterTree, data)
{
    // Tabulated over 0..1, which covers everything modulatedKnob can return.
    rateCurve.initialise ([] (float v) { return modfx::chorusRateHz (v); }, 0.0f, 1.0f);
    ZvFxEngineBase::applyAllProperties (*this, unitTree);
}

void ChorusEngineDsp::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    prepareCommon();
    core.prepare (spec);
    reset();
}

void ChorusEngineDsp::reset()
{
    core.reset();
    parametersReloaded = true;
}

void ChorusEngineDsp::updateParameters() noexcept
{
    if (! followPowerSwitch (params.on))
    {
        // The core keeps running so the wet part fades out through the mixer's ramp.
        core.wetProportion = 0.0f;
        // This pushes the zero wet share into the core. The early return skips knobs.update, so no
        // new modulation sums are worked out while the unit is off.
        core.updateParameters();
        return;
    }

    core.setShape (params.wave);
    core.setHighPass (params.highPass);
    core.setLowPass (params.lowPass);

    knobs.update (params, *masterData, displayKeyBase);
    // The index given to knobs.sum is the knob's place in the published order, so reordering these
    // calls must not renumber them.
    const float rate = modfx::modulatedKnob (params.rate.value, knobs.sum (0));
    const float delay = modfx::modulatedKnob (params.delay.value, knobs.sum (1));
    const float depth = modfx::modulatedKnob (params.depth.value, knobs.sum (2));
    const float feedback = modfx::modulatedKnob (params.feedback.value, knobs.sum (3));
    const float width = modfx::modulatedKnob (params.width.value, knobs.sum (4));
    const float mix = modfx::modulatedKnob (params.mix.value, knobs.sum (5));

    core.setRate (rateCurve (rate));
    // Gives 2 where the curve reads 0 and 20 where it reads 1.
    core.setDelay (2.0f + 18.0f * fastExpCurve20 (delay));
    core.setDepth (depth);
    core.setFeedback (feedback);
    core.setStereo (width);
    core.setMix (mix);

    // Reached only with the power on, so a reload flagged by reset while the unit is off stays
    // pending until it is switched on.
    parametersReloaded = false;
}

void ChorusEngineDsp::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateParameters();
    core.process (context);
}

// ---------------------------------------------------------------------------------

TriChorusEngineDsp::TriChorusEngineDsp (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvFxEngineBase (id, masterTree, data)
{
    rateCurve.initialise ([] (float v) { return modfx::chorusRateHz (v); }, 0.0f, 1.0f);
    ZvFxEngineBase::applyAllProperties (*this, unitTree);
}

void TriChorusEngineDsp::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    prepareCommon();
    core.prepare (spec);
    reset();
}

void TriChorusEngineDsp::reset()
{
    core.reset();
    parametersReloaded = true;
}

void TriChorusEngineDsp::updateParameters() noexcept
{
    if (! followPowerSwitch (params.on))
    {
        // As in the chorus, process still runs the core after this return, which lets the wet part
        // fade instead of stopping dead.
        core.wetMix = 0.0f;
        core.updateParameters();
        return;
    }

    core.setShape (params.wave);
    core.setHighPass (params.highPass);
    core.setLowPass (params.lowPass);

    knobs.update (params, *masterData, displayKeyBase);
    // Knob order follows the letters: c, d, e, f, g, h.
    const float c = modfx::modulatedKnob (params.leftDepth.value, knobs.sum (0));
    const float d = modfx::modulatedKnob (params.centreDepth.value, knobs.sum (1));
    const float e = modfx::modulatedKnob (params.rightDepth.value, knobs.sum (2));
    core.setVoiceDepths (c, d, e); // left = c, right = d, centre = e

    // The three depths occupy sums 0 to 2, so rate is knob 3 here, while it is knob 0 in the
    // chorus.
    core.setRate (rateCurve (modfx::modulatedKnob (params.rate.value, knobs.sum (3))));
    core.setStereo (modfx::modulatedKnob (params.width.value, knobs.sum (4)));
    core.setMix (modfx::modulatedKnob (params.mix.value, knobs.sum (5)));

    parametersReloaded = false;
}

void TriChorusEngineDsp::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateParameters();
    core.process (context);
}
