// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/utility/ZvUtility.h"

#include <cmath>

// Processes a block in place through width, pan and level, in that order. The width stage mixes
// sum and difference of the two channels with weights held for a short run of samples, while the
// pan and level stages are JUCE processors that get the same context. Setters replace non-finite
// values with neutral ones and clamp the rest.
void ZvStereoWidth::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    if (context.isBypassed || block.getNumChannels() < 2)
        return;

    float* l = block.getChannelPointer (0);
    float* r = block.getChannelPointer (1);
    const int n = (int) block.getNumSamples();
    for (int start = 0; start < n; start += stepInterval)
    {
        // At 48 kHz the ramp has 48 steps, so a change takes 48 * 64 = 3072 samples, about 64 ms.
        // A short last run also uses up a whole step.
        const float c = width.getNextValue();
        // c = 1 gives e = g = 0.5, which returns both inputs unchanged; c = 2 gives 1/3 and 2/3.
        const float e = 1.0f / juce::jmax (c + 1.0f, 2.0f);
        const float g = c * e;
        const int end = juce::jmin (n, start + stepInterval);
        for (int i = start; i < end; ++i)
        {
            // Both are computed before either channel is overwritten.
            const float sum = l[i] + r[i], diff = r[i] - l[i];
            l[i] = e * sum - g * diff;
            r[i] = e * sum + g * diff;
        }
    }
}

ZvUtility::ZvUtility()
{
    panner.setRule (juce::dsp::PannerRule::balanced);
    gain.setGainLinear (1.0f);
}

void ZvUtility::setGain (float linear) noexcept
{
    // Negative values become silence instead of inverting the polarity.
    gain.setGainLinear (std::isfinite (linear) ? juce::jmax (0.0f, linear) : 1.0f);
}

void ZvUtility::setPan (float pan) noexcept { panner.setPan (std::isfinite (pan) ? juce::jlimit (-1.0f, 1.0f, pan) : 0.0f); }

void ZvUtility::prepare (const juce::dsp::ProcessSpec& spec)
{
    width.prepare (spec);
    // The panner wants two channels whatever the lane has.
    panner.prepare ({ spec.sampleRate, spec.maximumBlockSize, 2 });
    gain.prepare (spec);
    gain.setRampDurationSeconds (0.03);
    reset();
}

// Ramps in progress jump to their targets; the settings themselves are kept.
void ZvUtility::reset()
{
    width.reset();
    panner.reset();
    gain.reset();
}

void ZvUtility::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (context.isBypassed)
        return;
    // Only an exact pair is widened and panned; any other channel count goes straight to the
    // level.
    if (context.getOutputBlock().getNumChannels() == 2)
    {
        width.process (context);
        panner.process (context);
    }
    gain.process (context);
}
