// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvRepeat.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/FastExp.h"
#include "dsp/tables/SharedTable.h"

#include <cmath>

namespace
{
constexpr int lowPassCurve = 37;  // 50 Hz .. 20 kHz
constexpr int highPassCurve = 30; // 20 Hz .. 5 kHz
} // namespace

ZvRepeat::ZvRepeat (bool reverse) : reversed (reverse)
{
    durationCurve.initialise ([] (float x) { return fastExpCurve20 (x) * 0.995f + 0.005f; }, 0.0f, 1.0f, 128);
    loopWindow.initialise ([] (float x)
                           { return std::pow ((1.0f - std::cos (juce::MathConstants<float>::twoPi * x)) * 0.5f, 0.15f); },
                           0.0f, 1.0f, 256);
    for (int j = 0; j < fadeInLength; ++j)
        fadeIn[(size_t) j] = (float) j * 0.007874016f;
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    panner.setRule (juce::dsp::PannerRule::balanced);
    crossfade.setMixingRule (BlockDryWetMixer::MixingRule::balanced);
    crossfade.setRampLengthSeconds (0.01);
    mix.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    lowPassRamp.setCurrentAndTargetValue (0.0f);
    highPassRamp.setCurrentAndTargetValue (0.0f);
    volume.setGainLinear (1.0f);
}

float ZvRepeat::maxSliceSecondsAt (float bpm) noexcept
{
    const float tempo = std::isfinite (bpm) && bpm > 0.0f ? bpm : 120.0f;
    return juce::jlimit (2.0f, longestSliceSeconds, 720.0f / tempo);
}

void ZvRepeat::setMaxSliceSeconds (float s) noexcept
{
    maxDuration = juce::jlimit (0.005f, longestSliceSeconds, std::isfinite (s) ? s : longestSliceSeconds);
}

float ZvRepeat::speedFactor (float s) noexcept
{
    if (! std::isfinite (s))
        return 1.0f;
    s = juce::jlimit (0.0f, 1.0f, s);
    if (s == 0.5f)
        return 1.0f;
    return s > 0.5f ? 1.0f + (s - 0.5f) * 3.0f * 2.0f : 0.25f + s * 0.75f * 2.0f;
}

void ZvRepeat::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    crossfade.prepare (own);
    crossfadeDry.setSize (numChannels, maxBlock, false, true, false);
    crossfade.setDryBlock (juce::dsp::AudioBlock<float> (crossfadeDry));
    mix.prepare (own);
    mixDry.setSize (numChannels, maxBlock, false, true, false);
    mix.setDryBlock (juce::dsp::AudioBlock<float> (mixDry));

    phaseBlock.setSize (1, maxBlock + 4, false, true, false);
    phasor.rampSeconds = 0.01f;
    phasor.prepare ({ juce::jmax (1000.0, spec.sampleRate), (juce::uint32) maxBlock, 1 });

    lowPass.prepare (own);
    highPass.prepare (own);
    volume.prepare (own);
    volume.setRampDurationSeconds (0.01);
    panner.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, 2 });

    const int steps = juce::jmax (1, (int) std::floor (0.0004 * spec.sampleRate));
    lowPassRamp.reset (steps);
    highPassRamp.reset (steps);

    // Sized here, on the message thread, for the slowest tempo: a tempo change later only
    // moves the limit, never the memory.
    capture.setSize (2, (int) (longestSliceSeconds * sampleRate) + 512, false, true, false);
    prepared = true;
    reset();
}

void ZvRepeat::reset()
{
    crossfade.reset();
    crossfade.setWetMixProportion (0.0f);
    crossfade.update();
    crossfade.reset();
    mix.reset();
    panner.reset();
    volume.reset();

    phasor.reset();
    phaseBlock.clear();
    capture.clear();
    remaining = 0;
    armed = playing = false;

    lowPass.reset();
    highPass.reset();
    lowPassRamp.setCurrentAndTargetValue (lowPassRamp.getTargetValue());
    highPassRamp.setCurrentAndTargetValue (highPassRamp.getTargetValue());
}

void ZvRepeat::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        crossfade.setDryBlock (block);
}

void ZvRepeat::setTrigger (bool on, float d) noexcept
{
    triggerOn = on;
    if (armed || ! on || ! prepared)
        return;

    capture.clear();
    d = std::isfinite (d) ? d : 0.005f;
    d = d < 0.005f ? 0.005f : juce::jmin (d, maxDuration);
    const int maxLength = capture.getNumSamples() - 2;
    lengthSamples = juce::jlimit (minimumLength, juce::jmax (minimumLength, maxLength), (int) (d * sampleRate));
    remaining = lengthSamples;
    written = 0;
    armed = true;
    playing = false;
    phasor.reset();
    inverseDuration = 1.0f / d;
}

void ZvRepeat::setSpeed (float factor) noexcept
{
    phasor.increment.setTargetValue (std::abs (factor * inverseDuration) * phasor.inverseRate);
}

void ZvRepeat::setCutoffs (float lowPassPosition, float highPassPosition) noexcept
{
    const auto& table = *getSharedTable();
    lowPassRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, std::isfinite (lowPassPosition) ? lowPassPosition : 1.0f));
    lowPassHz = dspcore::safeCutoff (table.curve (lowPassCurve) (lowPassRamp.getNextValue()), sampleRate);
    lowPass.setCutoffFrequency (lowPassHz);
    highPassRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, std::isfinite (highPassPosition) ? highPassPosition : 0.0f));
    highPassHz = dspcore::safeCutoff (table.curve (highPassCurve) (highPassRamp.getNextValue()), sampleRate);
    highPass.setCutoffFrequency (highPassHz);
}

void ZvRepeat::record (const juce::dsp::AudioBlock<float>& block, int c) noexcept
{
    const int channels = juce::jmin ((int) block.getNumChannels(), capture.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = block.getChannelPointer ((size_t) ch);
        float* out = capture.getWritePointer (ch);
        if (reversed)
            for (int i = 0; i < c; ++i)
                out[remaining - i] = in[i];
        else
            juce::FloatVectorOperations::copy (out + written, in, c);
    }
    remaining -= c;
    written += c;
}

void ZvRepeat::runBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    crossfade.pushDrySamples (block);
    mix.pushDrySamples (block);

    juce::dsp::AudioBlock<float> phases (phaseBlock);
    if (playing)
        phasor.render (phases, n);
    else
        phaseBlock.clear();

    int startOffset = 0;
    if (armed && remaining > 0)
    {
        const int c = juce::jmin (remaining, n);
        record (block, c);
        if (remaining <= 0 && ! playing)
        {
            startOffset = c;
            for (int ch = 0; ch < capture.getNumChannels(); ++ch)
                juce::FloatVectorOperations::multiply (capture.getWritePointer (ch), fadeIn.data(), fadeInLength);
            phasor.increment.setCurrentAndTargetValue (phasor.increment.getTargetValue());
            phasor.reset();
            phaseBlock.clear();
            if (n - c > 0)
                phasor.render (phases, n - c);
            playing = true;
            crossfade.setWetMixProportion (1.0f);
            crossfade.update();
        }
    }

    block.clear();
    if (playing)
    {
        const float* phi = phaseBlock.getReadPointer (0);
        const int L = lengthSamples;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* cap = capture.getReadPointer (juce::jmin (ch, capture.getNumChannels() - 1));
            float* out = block.getChannelPointer ((size_t) ch);
            for (int i = 0; i < n - startOffset; ++i)
            {
                const float pos = (float) L * phi[i];
                const int i0 = juce::jlimit (0, L, (int) pos);
                const int i1 = i0 + 1 > L ? 0 : i0 + 1;
                const float v = cap[i0] + (cap[i1] - cap[i0]) * (pos - std::floor (pos));
                out[startOffset + i] = v * loopWindow.processSample (phi[i]);
            }
        }
    }

    juce::dsp::ProcessContextReplacing<float> context (block);
    lowPass.process (context);
    highPass.process (context);
    if (channels == 2)
        panner.process (context);
    volume.process (context);

    crossfade.mixWetSamples (block);
    mix.mixWetSamples (block);

    if (! triggerOn)
    {
        crossfade.setWetMixProportion (0.0f);
        crossfade.update();
        armed = false;
        if (! crossfade.isDryGainGliding())
            playing = false;
    }
}

void ZvRepeat::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) { runBlock (block); });
}
