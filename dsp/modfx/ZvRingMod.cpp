// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvRingMod.h"

#include "dsp/blocks/FastSine.h"

#include <cmath>

namespace
{
// juce::jlimit lets a NaN through, so the setters replace non-finite values before they clamp.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

// Sine into the phase's channel, cosine into the next.
void sineAndCosine (float* sine, float* cosine, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The sine buffer holds the phases on entry, so each phase is read before its sine
        // overwrites it.
        const float p = sine[i];
        sine[i] = fastSin2Pi (p);
        cosine[i] = fastCos2Pi (p);
    }
}
} // namespace

ZvRingMod::ZvRingMod()
{
    // Runs from 1 Hz at x = 0 to 10001 Hz at x = 1; halfway, (86.6 - 1) / 7499 x 10000 + 1 gives
    // about 115 Hz.
    frequencyCurve.initialise ([] (float x) { return (std::pow (7500.0f, x) - 1.0f) / 7499.0f * 10000.0f + 1.0f; },
                               0.0f, 1.0f, 256);
    offsetCurve.initialise ([] (float v) {
        if (v > 0.495f && v < 0.505f)
            return 0.0f;
        const float c = 2.0f * v - 1.0f;
        // v = 0.75 gives c = 0.5 and (12.25 - 1) / 149 x 500, about 38 Hz; copysign turns v = 0.25
        // into about -38 Hz.
        return std::copysign ((std::pow (150.0f, std::abs (c)) - 1.0f) / 149.0f * 500.0f, c);
    }, 0.0f, 1.0f);
    frequencyRamp.setCurrentAndTargetValue (0.3f);
    offsetRamp.setCurrentAndTargetValue (0.5f);
}

// The ramp holds the knob position, not Hz. process() puts each step through frequencyCurve, so a
// glide follows the curve.
void ZvRingMod::setFrequency (float v) noexcept { frequencyRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (v, 0.3f))); }

void ZvRingMod::setOffset (float hz) noexcept { offsetRamp.setTargetValue (juce::jlimit (-500.0f, 500.0f, finiteOr (hz, 0.0f))); }

void ZvRingMod::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    const int glide = (int) std::floor (0.01 * spec.sampleRate);
    left.prepare (spec.sampleRate, glide);
    right.prepare (spec.sampleRate, glide);
    const int length = juce::jmax (1, maxBlock);
    // Channels 0 and 1 take the left carrier's sine and cosine, 2 and 3 the right's, whatever the
    // channel count of the input.
    carriers.setSize (4, length, false, true, true);
    branchA.setSize (numChannels, length, false, true, true);
    branchB.setSize (numChannels, length, false, true, true);

    prepared = true;
    reset();
}

void ZvRingMod::reset()
{
    left.reset();
    right.reset();
    splitter.reset();
    carriers.clear();
    branchA.clear();
    branchB.clear();
    // The carrier starts low (about 19 Hz) and glides to the set frequency.
    frequencyRamp.reset ((int) std::floor (0.0003 * (double) sampleRate));
    // This replaces the target as well as the current value, so a frequency set earlier must be
    // set again after prepare() or reset(). Ramp steps are process() calls: 13 of them at 44.1
    // kHz.
    frequencyRamp.setCurrentAndTargetValue (0.3f);
    offsetRamp.reset ((int) std::floor (0.0005 * (double) sampleRate));
    offsetRamp.setCurrentAndTargetValue (0.5f);
}

void ZvRingMod::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared || context.isBypassed)
        return;

    const float f = frequencyCurve (frequencyRamp.getNextValue());
    const float o = offsetRamp.getNextValue();
    left.setFrequency (f);
    // The right carrier is floored at 1 Hz: f = 100 with o = -500 gives 1 Hz, not -400.
    right.setFrequency (o != 0.0f ? juce::jmax (f + o, 1.0f) : f);

    dspcore::processInPieces (context, numChannels, maxBlock, [this, o] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        const int channels = (int) block.getNumChannels();

        juce::dsp::AudioBlock<float> all (carriers);
        auto pairL = all.getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) n);
        auto pairR = all.getSubsetChannelBlock (2, 2).getSubBlock (0, (size_t) n);
        left.process (juce::dsp::ProcessContextReplacing<float> (pairL));
        // Processed even when its result is replaced below, so the right ramp's state does not
        // stop while the offset is 0.
        right.process (juce::dsp::ProcessContextReplacing<float> (pairR));
        sineAndCosine (carriers.getWritePointer (0), carriers.getWritePointer (1), n);
        if (channels > 1)
        {
            // pairL already holds sine and cosine here, not phases, so the copy is ready to use.
            if (o == 0.0f)
                pairR.copyFrom (pairL); // one carrier for both channels
            else
                sineAndCosine (carriers.getWritePointer (2), carriers.getWritePointer (3), n);
        }

        juce::dsp::AudioBlock<float> a (branchA), b (branchB);
        splitQuadrature (splitter, block, a.getSubBlock (0, (size_t) n), b.getSubBlock (0, (size_t) n));

        // Difference sideband S = A sin + B cos, sum sideband A sin - B cos at twice the
        // weight, blended half and half: 0.4 sqrt 0.5 (S + 2 (A sin - B cos)).
        const float k = 0.4f * std::sqrt (0.5f);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* sine = carriers.getReadPointer (2 * ch);
            const float* cosine = carriers.getReadPointer (2 * ch + 1);
            const float* pa = branchA.getReadPointer (ch);
            const float* pb = branchB.getReadPointer (ch);
            float* x = block.getChannelPointer ((size_t) ch);
            // A sin + B cos + 2 A sin - 2 B cos collapses to 3 A sin - B cos; with k about 0.283
            // the two products weigh about 0.85 and -0.28.
            for (int i = 0; i < n; ++i)
                x[i] = k * (3.0f * pa[i] * sine[i] - pb[i] * cosine[i]);
        }
    });
}
