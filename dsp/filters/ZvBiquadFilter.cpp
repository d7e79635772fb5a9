// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/ZvBiquadFilter.h"

#include <cmath>


// Runs a biquad whose cutoff, Q and gain follow ramps, with a dry/wet mix around it. setTargets
// belongs before process in a block, because it decides whether process recomputes the
// coefficients per sub-block or keeps one set for the whole block. The two static curves turn
// normalised values into Hz and Q.
float ZvBiquadFilter::cutoffHz (float v) noexcept { return 20.0f * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, v)); }

float ZvBiquadFilter::qValue (float v) noexcept
{
    // 0 gives 0.1, 0.5 about 0.9 and 1 gives 10, so half the travel stays below a Q of 1.
    return (std::pow (128.0f, juce::jlimit (0.0f, 1.0f, v)) - 1.0f) / 127.0f * 9.9f + 0.1f;
}

void ZvBiquadFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    // A step is one coefficient update: at 48 kHz 24 steps, which while walking is 24 sub-blocks
    // of 64 or 1536 samples.
    const int steps = (int) std::floor (0.0005 * sampleRate);
    for (auto* r : { &cutoffRamp, &qRamp, &gainRamp })
    {
        r->reset (steps);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
    dryWet.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
    reset();
}

void ZvBiquadFilter::reset() noexcept
{
    filter.reset();
    for (auto* r : { &cutoffRamp, &qRamp, &gainRamp })
        r->setCurrentAndTargetValue (r->getTargetValue());
    dryWet.reset();
    refresh = true;
}

void ZvBiquadFilter::setTargets (float cutoff, float q, float gainFactor, int newType) noexcept
{
    cutoffRamp.setTargetValue (cutoff);
    qRamp.setTargetValue (q);
    gainRamp.setTargetValue (gainFactor);
    type = newType;
    // refresh makes the first block after a reset walk even with settled ramps, so coefficients
    // are computed for it.
    walkSubBlocks = refresh || cutoffRamp.isSmoothing() || qRamp.isSmoothing() || gainRamp.isSmoothing();
    if (! walkSubBlocks)
        computeCoefficients();
    refresh = false;
}

void ZvBiquadFilter::computeCoefficients() noexcept
{
    if (sampleRate <= 0.0)
        return;
    const float c = cutoffRamp.getNextValue(), q = qRamp.getNextValue(), g = gainRamp.getNextValue();
    // When design returns false the filter keeps running on the coefficients it was last given.
    if (biquad::design (coefficients, type, sampleRate, cutoffHz (c), qValue (q), g))
        filter.set (coefficients);
}

void ZvBiquadFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) {
        dryWet.push (block);
        if (walkSubBlocks)
        {
            const auto n = block.getNumSamples();
            for (size_t start = 0; start < n; start += (size_t) subBlock)
            {
                computeCoefficients();
                filter.process (block.getSubBlock (start, juce::jmin ((size_t) subBlock, n - start)));
            }
        }
        else
        {
            filter.process (block);
        }
        dryWet.mix (block);
    });
}
