// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/dynamics/DynamicsEngines.h"

#include "dsp/blocks/FastExp.h"

namespace
{
// The knob's value with its sum, clamped to lo..hi; a value that is no number reads as lo.
float knobIn (const ModParam& p, float sum, float lo, float hi) noexcept
{
    const float v = p.value + sum;
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : lo;
}
} // namespace

//==============================================================================
float CompEngine::makeUpGain (float threshold, float ratio) noexcept
{
    // Guards the two divisions below; a threshold or ratio of zero or less gets the ceiling of
    // 100.
    if (threshold <= 0.0f || ratio <= 0.0f)
        return 100.0f;
    // Half the reduction factor over the threshold, as a linear gain. Threshold 0.1 and ratio 4
    // give 0.75 x 10 x 0.5 = 3.75. Threshold 0.5 and ratio 2 give 0.5, which the next step lifts
    // to 1, so make-up never turns the signal down.
    const float o = (1.0f - 1.0f / ratio) * (1.0f / threshold) * 0.5f;
    return o >= 1.0f ? juce::jmin (o, 100.0f) : 1.0f;
}

void CompEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    meter.prepare (s.sampleRate);
    CoreEngine::prepare (s);
}

void CompEngine::applyParameters() noexcept
{
    // Must come before the make-up gain, which reads the threshold and ratio back from the core in
    // the core's own units, not as knob values.
    core.setParameters (knobIn (params.threshold, knobs.sum (0), 0.00001f, 0.999999f),
                        knobIn (params.ratio, knobs.sum (1), 0.00001f, 0.999999f), params.attack, params.release);
    core.setMix (std::pow (knobIn (params.mix, knobs.sum (3), 0.0f, 1.0f), 1.5f));
    const float makeUp = params.makeUp ? makeUpGain (core.getThreshold(), core.getRatio()) : 1.0f;
    const float u = knobIn (params.outputGain, knobs.sum (2), 0.00000001f, 1.0f);
    // The knob covers -12 to +12 dB and the make-up multiplies it: u = 0.5 is 0 dB, leaving the
    // make-up alone.
    core.setOutputGain (dbToGainOrZero (24.0f * u - 12.0f) * makeUp);
}

void CompEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    // Added after the base has run, so that level and gain belong to this block. The limit of 512
    // works together with the meter's capacity.
    meter.add (*masterData, fxId, 0.65 * (double) core.getBlockLevel(), core.getBlockGain(),
               (int) context.getOutputBlock().getNumSamples(), 512);
}

//==============================================================================
void GateEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    meter.prepare (s.sampleRate);
    CoreEngine::prepare (s);
}

void GateEngine::applyParameters() noexcept
{
    core.setParameters (knobIn (params.threshold, knobs.sum (0), 0.00001f, 0.999999f),
                        knobIn (params.ratio, knobs.sum (1), 0.00001f, 0.999999f), params.attack, params.release);
    // The gate has no mix knob; its output is fully wet.
    core.setMix (1.0f);
}

void GateEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    meter.add (*masterData, fxId, (double) core.getBlockLevel(), core.getBlockGain(),
               (int) context.getOutputBlock().getNumSamples(), 64);
}

//==============================================================================
void EnvShprEngine::applyParameters() noexcept
{
    core.setParameters (knobIn (params.attack, knobs.sum (0), 0.00001f, 0.999999f),
                        knobIn (params.sustain, knobs.sum (1), 0.00001f, 0.999999f));
    // The mix is linear here, unlike the compressor's power of 1.5.
    core.setMix (knobIn (params.mix, knobs.sum (2), 0.0f, 1.0f));
}

//==============================================================================
void LimiterEngine::applyParameters() noexcept
{
    // Knobs by letter: b threshold, c input gain, d release.
    core.setParameters (knobIn (params.threshold, knobs.sum (0), 0.00001f, 0.999999f),
                        knobIn (params.release, knobs.sum (2), 0.00001f, 0.999999f));
    const float v = knobIn (params.inputGain, knobs.sum (1), 0.0f, 1.0f);
    core.setInputGain (dbToGainOrZero (24.0f * v - 12.0f));
    core.setMix (1.0f);
}

//==============================================================================
void TrigEnvEngine::reset()
{
    // Handed over before the base resets, and without modulation: only the stored hold value
    // counts here.
    core.setResetHold (params.hold.value);
    CoreEngine::reset();
    // A trigger that is still held after a reset fires again at the next applyParameters().
    armed = true;
}

void TrigEnvEngine::applyParameters() noexcept
{
    // Knobs by letter: b attack, c hold, d decay, e mix, h trigger.
    constexpr float lo = 0.0000001f, hi = 0.9999999f;
    const float t = knobIn (params.trigger, knobs.sum (4), lo, hi);
    core.setShape (params.shape);
    // A value that is not finite becomes 0.5, which is 0 dB; the low bound would mean about -12
    // dB.
    const float g = std::isfinite ((float) params.outputGain) ? juce::jlimit (lo, hi, (float) params.outputGain) : 0.5f;
    core.setOutputGain (dbToGainOrZero (24.0f * g - 12.0f));
    core.setMix (juce::jmax (0.0000001f, std::pow (knobIn (params.mix, knobs.sum (3), 0.0f, 1.0f), 2.1f)));

    // Fires on the rising edge only. A trigger held up by modulation, say at 0.6, fires once and
    // then has to drop below 0.5 before it can fire again. A plain button press re-arms at the
    // next call, since its base value is cleared here.
    if (t >= 0.5f && armed)
    {
        armed = false;
        // A button press fires once: its base value falls back at once.
        params.trigger.value = 0.0f;
        // The times are read only at the moment of firing, so later knob moves wait for the next
        // trigger. Attack and decay are worked out in milliseconds and scaled to seconds for
        // fire(); the hold is used as seconds directly.
        const float attackMs = 1.0f + 499.0f * fastExpCurve20 (knobIn (params.attack, knobs.sum (0), lo, hi));
        const float holdS = fastExpCurve20 (knobIn (params.hold, knobs.sum (1), lo, hi));
        const float decayMs = 5.0f + 995.0f * fastExpCurve20 (knobIn (params.decay, knobs.sum (2), lo, hi));
        core.fire (attackMs * 0.001f, holdS, decayMs * 0.001f);
    }
    else if (t < 0.5f)
    {
        armed = true;
    }
}
