// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dynamics/ZvGate.h"

#include "dsp/blocks/CoreCommon.h"

#include <cmath>

namespace
{
// Turns the input level into a gain curve and multiplies every channel by it. In processChunk one
// work channel holds in turn the detector signal, its running RMS and the final gain, each
// overwriting the last. The comparison with the threshold gives 0 or 1, the ballistics filter
// smooths that, and the result scales the depth in dB. setParameters supplies threshold, depth and
// times and is meant to run once per block; prepare must come first, as it sets the rate and sizes
// the buffer.
float finiteUnit (float x, float fallback) noexcept { return std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : fallback; }
} // namespace

ZvGate::ZvGate()
{
    // Closed gain 1 / (9v + 1); the end of the travel closes to silence.
    depthCurve.initialise ([] (float v) { return v >= 1.0f ? 0.00000001f : 1.0f / (9.0f * v + 1.0f); }, 0.0f, 1.0f);
    ballistics.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
}

// Runs from 0.5 ms at 0 to 150 ms at 1; the middle gives 0.5 + 149.5 * 3 / 15 = 30.4 ms.
double ZvGate::attackMs (float v) noexcept { return 0.5 + 149.5 * (std::pow (16.0, (double) v) - 1.0) / 15.0; }
double ZvGate::releaseMs (float v) noexcept { return 1.0 + 999.0 * (std::pow (1024.0, (double) v) - 1.0) / 1023.0; }

void ZvGate::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = juce::jmax (8000.0f, (float) spec.sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    // One-pole smoothing of the squared signal with a 10 ms time constant.
    rmsCoef = 1.0f - std::exp (-1.0f / (0.01f * sampleRate));
    ballistics.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, 1 });
    work.setSize (2, maxBlock, false, true, true);
    dryWet.prepare (spec);
    reset();
}

void ZvGate::reset()
{
    // Counts setParameters calls, not samples: 44.1 kHz gives 35 calls.
    const int steps = (int) std::floor (0.0008 * (double) sampleRate);
    thresholdRamp.reset (steps);
    depthRamp.reset (steps);
    threshold = 1.0f;
    work.clear();
    ballistics.reset();
    dryWet.reset();
}

void ZvGate::setParameters (float thresholdV, float depthV, float attackV, float releaseV) noexcept
{
    thresholdRamp.setTargetValue (finiteUnit (thresholdV, 0.5f));
    depthRamp.setTargetValue (finiteUnit (depthV, 0.5f));

    const float tDb = thresholdDb (thresholdRamp.getNextValue());
    // A setting of 0.5 is -27 dB, about 0.045 linear.
    threshold = tDb <= -100.0f ? 0.0f : std::pow (10.0f, tDb / 20.0f);
    const float d = depthCurve (depthRamp.getNextValue());
    // The floor of -100 dB matters in processChunk, where a gain at or below it becomes exact
    // silence.
    depthDb = d > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (d)) : -100.0f;

    ballistics.setAttackTime ((float) attackMs (finiteUnit (attackV, 0.09f)));
    ballistics.setReleaseTime ((float) releaseMs (finiteUnit (releaseV, 0.43f)));
}

void ZvGate::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvGate::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    const int n = (int) block.getNumSamples();
    dryWet.push (block);

    float* g = work.getWritePointer (1);
    const float* l = block.getChannelPointer (0);
    if (block.getNumChannels() > 1)
    {
        const float* r = block.getChannelPointer (1);
        for (int i = 0; i < n; ++i)
            g[i] = juce::jmax (l[i], r[i]);
    }
    else
    {
        std::copy (l, l + n, g);
    }

    float y = rmsState, level = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float x = std::isfinite (g[i]) ? g[i] : 0.0f;
        y = rmsCoef * x * x + (1.0f - rmsCoef) * y;
        g[i] = std::sqrt (y);
        level = juce::jmax (level, g[i]);
    }
    rmsState = dspcore::flushTiny (y);
    blockLevel = level;
    // Has to be read here, because the next loop overwrites g with gains.
    const float firstRms = n > 0 ? g[0] : 0.0f;

    float largest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float closed = std::abs (g[i]) < threshold ? 1.0f : 0.0f;
        // The filter follows the closed state, so its attack time governs closing and its release
        // time opening.
        const float s = ballistics.processSample (0, closed);
        // Scaling in dB makes a half-closed gate with a depth of -20 dB attenuate by 10 dB.
        const float db = s * depthDb;
        g[i] = db <= -100.0f ? 0.0f : std::exp (db * 0.115129255f); // 10^(dB / 20)
        largest = juce::jmax (largest, g[i]);
    }
    ballistics.snapToZero();
    // Reports the largest gain of the chunk, or 1 when its first RMS value is at most 0.001. A
    // one-sample chunk keeps the previous report.
    if (n > 1)
        blockGain = firstRms > 0.001f ? largest : 1.0f;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), g, n);
    dryWet.mix (block);
}
