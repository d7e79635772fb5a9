// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvWowFlutter.h"

#include "dsp/blocks/FastSine.h"

#include <cmath>

namespace
{
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

void WowFltrWaveGen::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    const double rate = spec.sampleRate;
    const int smoothing = (int) std::floor (0.005 * rate);
    for (auto* p : { &wow, &flutter })
    {
        p->oneShot = false;
        p->prepare (spec);
        p->increment.reset (smoothing);
    }

    const double r = juce::jmax (rate, 1.0);
    followerCoefficient = (float) (1.0 / juce::jmax (500.0 * r / juce::jmax (r, 8000.0), 10.0));

    const int steps = (int) std::floor (0.05 * rate);
    wowAmount.reset (steps);
    flutterIndex.reset (steps);
    wowAmount.setCurrentAndTargetValue (0.0f);
    flutterIndex.setCurrentAndTargetValue (0.0f);
}

void WowFltrWaveGen::reset() noexcept
{
    wow.reset();
    flutter.reset();
    follower.fill (0.0f);
    wowAmount.setCurrentAndTargetValue (wowAmount.getTargetValue());
    flutterIndex.setCurrentAndTargetValue (flutterIndex.getTargetValue());
    lastWowPhase = 0.0f;
}

void WowFltrWaveGen::render (float* out, float* scratch, int n) noexcept
{
    if (n <= 0)
        return;

    juce::dsp::AudioBlock<float> wowBlock (&out, 1, (size_t) n), flutterBlock (&scratch, 1, (size_t) n);
    wow.render (wowBlock, n);
    flutter.render (flutterBlock, n);
    lastWowPhase = out[n - 1];

    // The flutter index is in cycles of the wow phase here: g rad = g / 2 pi cycles.
    constexpr float perRadian = 1.0f / juce::MathConstants<float>::twoPi;
    if (flutterIndex.isSmoothing())
        for (int i = 0; i < n; ++i)
            scratch[i] = flutterIndex.getNextValue() * perRadian * fastSin2Pi (scratch[i]);
    else
    {
        const float g = flutterIndex.getTargetValue() * perRadian;
        for (int i = 0; i < n; ++i)
            scratch[i] = g * fastSin2Pi (scratch[i]);
    }

    for (int i = 0; i < n; ++i)
        out[i] = 0.5f + 0.5f * fastSin2Pi (out[i] + scratch[i]);

    if (wowAmount.isSmoothing())
        for (int i = 0; i < n; ++i)
            out[i] *= wowAmount.getNextValue();
    else
        juce::FloatVectorOperations::multiply (out, wowAmount.getTargetValue(), n);

    const float k = followerCoefficient;
    float y = follower[0];
    for (int i = 0; i < n; ++i)
    {
        y += (out[i] - y) * k;
        out[i] = y;
    }
    follower[0] = dspcore::flushTiny (y);
}

//==============================================================================
void ZvWowFlutter::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jmax (1, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    const juce::dsp::ProcessSpec own { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };
    delayLine.prepare (own);
    gen.prepare (own);
    depthSamples = (float) (0.1 * juce::jmin (0.05 * spec.sampleRate, (double) maxDelaySamples));
    modBuffer.setSize (2, juce::jmax (1, maxBlock), false, true, true);
    wholeDelays.assign ((size_t) juce::jmax (1, maxBlock), 0);
    modBuffer.clear();

    prepared = true;
    reset();
}

void ZvWowFlutter::reset()
{
    gen.reset();
    lastDelay = 0.0f;
}

void ZvWowFlutter::setRates (float wowHz, float flutterHz) noexcept
{
    gen.wow.setRate (finiteOr (wowHz, 0.0f));
    gen.flutter.setRate (finiteOr (flutterHz, 0.0f));
}

void ZvWowFlutter::setModAmounts (float wowAmount, float flutterAmount) noexcept
{
    gen.wowAmount.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (wowAmount, 0.0f)));
    gen.flutterIndex.setTargetValue (0.9f * juce::jlimit (0.0f, 1.0f, finiteOr (flutterAmount, 0.0f)));
}

void ZvWowFlutter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;

    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        float* m = modBuffer.getWritePointer (0);
        gen.render (m, modBuffer.getWritePointer (1), n);

        const float limit = (float) maxDelaySamples;
        int* whole = wholeDelays.data();
        for (int i = 0; i < n; ++i)
        {
            // Held as the line holds a delay (a NaN reads as 0), then split once for every channel.
            const float d = m[i] * depthSamples;
            const float below = branchfree::pick (limit < d, limit, d);
            const float held = branchfree::pick (0.0f < below, below, 0.0f);
            whole[i] = (int) held; // held >= 0: truncation is floor
            m[i] = held - (float) whole[i];
        }
        lastDelay = (float) whole[n - 1] + m[n - 1];

        // Every channel follows the same delay, so the image does not wander.
        delayLine.pushAndRead (block, whole, m);
    });
}
