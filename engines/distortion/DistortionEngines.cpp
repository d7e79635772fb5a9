// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/distortion/DistortionEngines.h"

#include "dsp/blocks/FastExp.h"

namespace
{
// Converts the knobs of the clipper, overdrive, wavefolder, pulse modulator and lo-fi units into
// core settings. Each modulated knob is clamped after its sum is added, and some take the sum
// twice through twiceModulated(). Drive and output gains may then pass through decibels, and the
// mix follows a power curve. The wavefolder and lo-fi units also publish display values under
// displayKeyBase, using the values their cores receive or report.
float knobIn (const ModParam& p, float sum, float lo, float hi) noexcept
{
    const float v = p.value + sum;
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : lo;
}

float dbGain (float db) noexcept { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

// The power keeps low settings drier: a knob at 0.5 gives a mix of about 0.35.
float mix15 (const ModParam& p, float sum) noexcept { return juce::jmin (1.0f, std::pow (knobIn (p, sum, 0.0f, 1.0f), 1.5f)); }
} // namespace

using distortion::twiceModulated;

void ClipEngine::applyParameters() noexcept
{
    core.setFilters (params.highPass, params.lowPass);
    core.setMode (params.clipMode);
    // Drive spans 0 to 12 dB. With a base of 0.5 and a sum of 0.1 the knob reads 0.7, which is 8.4
    // dB or a gain of about 2.63.
    core.setDrive (dbGain (12.0f * twiceModulated (params.drive.value, knobs.sum (0))));
    // Spans -12 to +12 dB, with unity gain at a knob value of 0.5.
    core.setOutputGain (dbGain (24.0f * twiceModulated (params.outputGain.value, knobs.sum (1)) - 12.0f));
    core.setMix (mix15 (params.mix, knobs.sum (2)));
}

void OdDistEngine::applyParameters() noexcept
{
    core.setTone (params.lowGain, params.midGain, params.highGain);
    core.setMode (params.mode);
    core.setDrive (twiceModulated (params.drive.value, knobs.sum (0)));
    core.setOutputGain (dbGain (24.0f * twiceModulated (params.outputGain.value, knobs.sum (1)) - 12.0f));
    core.setMix (mix15 (params.mix, knobs.sum (2)));
}

void FoldEngine::applyParameters() noexcept
{
    const float v = knobIn (params.drive, knobs.sum (0), 0.00001f, 1.0f);
    core.setDrive (v);
    masterData->fxValues.publish (displayKeyBase + 50, v);
    core.setOutputGain (dbGain (24.0f * twiceModulated (params.outputGain.value, knobs.sum (1)) - 12.0f));
    core.setMix (mix15 (params.mix, knobs.sum (2)));
    core.setFilters (params.highPass, params.lowPass);
}

void PlsMdEngine::applyParameters() noexcept
{
    core.setFilters (params.highPass, params.lowPass);
    core.setRectifier (params.rectification);
    core.setPulse (knobIn (params.pulseWidth, knobs.sum (0), 0.000001f, 0.9999999f),
                   knobIn (params.pulseTrain, knobs.sum (1), 0.00001f, 1.0f),
                   knobIn (params.amplitude, knobs.sum (2), 0.00001f, 0.9999999f));
    core.setOutputGain (dbGain (24.0f * twiceModulated (params.outputGain.value, knobs.sum (3)) - 12.0f));
    core.setMix (mix15 (params.mix, knobs.sum (4)));
}

int LofiEngine::holdRate (float s) noexcept
{
    // Exponential, so low rates get more of the knob's travel: s = 0.5 gives about 0.183 and a
    // rate of 8140 Hz.
    const double f = (std::pow (20.0, (double) juce::jlimit (0.0f, 1.0f, s)) - 1.0) / 19.0;
    return (int) (f * 44000.0 + 100.0);
}

void LofiEngine::applyParameters() noexcept
{
    core.setFilters (params.highPass, params.lowPass);
    // Clamped before use because the style both goes to the crusher and picks the quality floor
    // further down.
    const int style = juce::jlimit (0, 2, (int) params.mode);
    auto& crusher = core.getCrusher();
    crusher.setStyle (style);

    const int r = holdRate (knobIn (params.sampleRate, knobs.sum (0), 0.00001f, 1.0f));
    core.getSrr().setRate (r);
    // Read back from the core, so the display shows the rate it holds rather than the one
    // requested.
    masterData->fxValues.publish (displayKeyBase + 51, (float) core.getSrr().getRate (0));

    const float q = knobIn (params.bitDepth, knobs.sum (1), 0.00001f, 1.0f);
    crusher.setBits (q);
    // The display gets the number of levels, 2 to the power of the bit count, not the bit count
    // itself.
    masterData->fxValues.publish (displayKeyBase + 52, std::pow (2.0f, (float) ZvBitCrusher::bitsFor (q)));

    const float w = twiceModulated (params.quality.value, knobs.sum (2), 0.00001f);
    // The quality's lower end, from which the knob climbs to 1. With style 0 and w = 0.25 it is
    // 0.33 + 0.67 x 0.125, about 0.41.
    const float x = style == 2 ? 0.85f : 0.33f;
    crusher.setQuality (juce::jmax (0.2f, x + (1.0f - x) * std::pow (w, 1.5f)));
    core.setMix (mix15 (params.mix, knobs.sum (3)));
}

void LofiEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    CoreEngine::process (context);
    masterData->fxValues.publish (displayKeyBase + 50, 1.0f);
}
