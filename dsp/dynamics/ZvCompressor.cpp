// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dynamics/ZvCompressor.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/FastExp.h"

#include <cmath>

namespace
{
// Turns the level of the incoming block into one gain curve and multiplies every channel by it.
// setParameters moves the settings' ramps and derives threshold, ratio and time coefficients,
// which processChunk then reads as constants. It should be called once per block, since process
// does not advance those ramps. Envelope and gain state carry over between pieces, so splitting a
// block does not restart the detector. Settings that are not finite are replaced by a fallback for
// each parameter.
float finiteUnit (float x, float fallback) noexcept { return std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : fallback; }
} // namespace

ZvCompressor::ZvCompressor()
{
    curve.initialise ([] (float v) { return fastExpCurve20 (v); }, 0.0f, 1.0f);
}

// v = 0 gives -60 dB (0.001), v = 1 gives +6 dB (about 2.0), and 0.8728 lands at about 0 dB.
float ZvCompressor::thresholdLinear (float v) noexcept
{
    const float db = 66.0f * std::pow (juce::jmax (0.0f, v), 0.7f) - 60.0f;
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

void ZvCompressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = juce::jmax (8000.0f, (float) spec.sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    work.setSize (2, maxBlock, false, true, true);
    dryWet.prepare (spec);
    outputGain.reset (spec.sampleRate, 0.01);
    reset();
}

void ZvCompressor::reset()
{
    // Set before updateRatio, which builds kneeGain from it. thresholdChanged then makes the next
    // setParameters call work out the real threshold.
    threshold = 1.0f;
    work.clear();
    const int steps = (int) std::floor (0.001 * (double) sampleRate);
    for (auto* r : { &thresholdRamp, &attackRamp, &releaseRamp, &ratioRamp })
        r->reset (steps);
    updateRatio (ratioRamp.getTargetValue());
    updateAttack (attackRamp.getTargetValue());
    updateRelease (releaseRamp.getTargetValue());
    envelope = 0.0f;
    gainState = 1.0f;
    thresholdChanged = true;
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    dryWet.reset();
}

void ZvCompressor::updateRatio (float x) noexcept
{
    ratio = 1.0f + 9.0f * curve (x);
    inverseRatio = 1.0f / juce::jmax (ratio, 1.0f);
    slope = inverseRatio - 1.0f;
    // Together with slope this makes the gain (threshold / env) ^ (1 - 1 / ratio), which is
    // exactly 1 at the threshold. With threshold 0.5, ratio 2 and env 1, the gain is about 0.707:
    // 6 dB over becomes 3 dB over.
    kneeGain = std::pow (threshold, 1.0f - inverseRatio);
}

void ZvCompressor::updateAttack (float x) noexcept
{
    const float n = juce::jmax ((1.0f + 499.0f * curve (x)) * 0.001f * sampleRate, 1.0f);
    attackCoef = rationalExp (timeNumerator / n);
}

void ZvCompressor::updateRelease (float x) noexcept
{
    const float n = juce::jmax ((8.5f + 1191.5f * curve (x)) * 0.001f * sampleRate, 1.0f);
    releaseCoef = rationalExp (timeNumerator / n);
    // The envelope falls with a quarter of the release time, so the audible release is shaped
    // mainly by the gain smoothing.
    fastReleaseCoef = rationalExp (timeNumerator / (0.25f * n));
}

void ZvCompressor::setParameters (float thresholdV, float ratioV, float attackV, float releaseV) noexcept
{
    thresholdRamp.setTargetValue (finiteUnit (thresholdV, 1.0f));
    ratioRamp.setTargetValue (finiteUnit (ratioV, 0.0f));
    attackRamp.setTargetValue (finiteUnit (attackV, 0.15f));
    releaseRamp.setTargetValue (finiteUnit (releaseV, 0.43f));

    bool thresholdRan = false;
    if (thresholdRamp.isSmoothing() || thresholdChanged)
    {
        threshold = thresholdLinear (thresholdRamp.getNextValue());
        thresholdChanged = false;
        thresholdRan = true;
    }
    // Runs after a threshold change too, because kneeGain depends on the threshold as well as the
    // ratio.
    if (ratioRamp.isSmoothing() || thresholdRan)
        updateRatio (ratioRamp.getNextValue());
    if (attackRamp.isSmoothing())
        updateAttack (attackRamp.getNextValue());
    if (releaseRamp.isSmoothing())
        updateRelease (releaseRamp.getNextValue());
}

void ZvCompressor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvCompressor::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    const int n = (int) block.getNumSamples();
    dryWet.push (block);

    float* rect = work.getWritePointer (0);
    float* gain = work.getWritePointer (1);
    const float* l = block.getChannelPointer (0);
    if (block.getNumChannels() > 1)
    {
        const float* r = block.getChannelPointer (1);
        // The larger signed value is taken before rectifying: -0.8 and 0.1 give a level of 0.1,
        // not 0.8. gain serves as scratch here and is overwritten with the real gains below.
        for (int i = 0; i < n; ++i)
            gain[i] = juce::jmax (l[i], r[i]);
    }
    else
    {
        std::copy (l, l + n, gain);
    }

    float level = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // A sample that is no number would stick in the envelope for good.
        rect[i] = std::isfinite (gain[i]) ? std::abs (gain[i]) : 0.0f;
        level = juce::jmax (level, rect[i]);
    }
    blockLevel = level;

    float env = envelope, state = gainState, largest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float x = rect[i];
        env = env > x ? (env - x) * fastReleaseCoef + x : x;
        // Silence takes the first branch, which keeps pow from raising zero to a negative slope.
        const float g = env <= threshold ? 1.0f : std::pow (env, slope) * kneeGain;
        // A falling gain uses the attack coefficient and a rising one the release.
        state = g < state ? (state - g) * attackCoef + g : (state - g) * releaseCoef + g;
        gain[i] = state;
        largest = juce::jmax (largest, state);
    }
    blockGain = std::abs (largest);
    envelope = dspcore::flushTiny (env);
    // The state feeds back into itself, so a value that is not finite would spoil all later gains;
    // it restarts at unity.
    gainState = std::isfinite (state) ? state : 1.0f;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* x = block.getChannelPointer (ch);
        juce::FloatVectorOperations::multiply (x, gain, n);
    }
    applyGainRamp (outputGain, block);
    dryWet.mix (block);
}
