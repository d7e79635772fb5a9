// Small pieces every effect core shares.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace modfx
{
// Curves of the shared table that the modulation effects' wet filters read.
constexpr int hpCutoffCurveIndex = 25;  // 20 .. 1000 Hz
constexpr int lpCutoffCurveIndex = 33;  // 800 .. 20000 Hz
} // namespace modfx

namespace dspcore
{
// A cutoff the first-order filters can take at this rate: tan (pi fc / fs) runs away
// towards Nyquist, so cutoffs stay below 0.49 fs (and at least 1 Hz).
inline float safeCutoff (float hz, double sampleRate) noexcept
{
    const float top = (float) (0.49 * sampleRate);
    if (! std::isfinite (hz))
        return juce::jmax (1.0f, juce::jmin (1000.0f, top));
    return juce::jlimit (1.0f, juce::jmax (1.0f, top), hz);
}

// Flush filter, detector and feedback states that have decayed to nothing.
inline float flushTiny (float x) noexcept { return std::abs (x) <= 1.0e-8f ? 0.0f : x; }

// A bypassed context passes its input through; otherwise chunk runs over the first
// numChannels channels in pieces of at most maxBlock samples, so a block longer than
// prepared never overruns the core's buffers. Returns whether anything ran.
template <typename Chunk>
bool processInPieces (const juce::dsp::ProcessContextReplacing<float>& context, int numChannels, int maxBlock,
                      Chunk&& chunk)
{
    if (context.isBypassed)
    {
        if (context.usesSeparateInputAndOutputBlocks())
            context.getOutputBlock().copyFrom (context.getInputBlock());
        return false;
    }

    auto block = context.getOutputBlock();
    const auto channels = juce::jmin ((size_t) juce::jmax (0, numChannels), block.getNumChannels());
    if (channels == 0 || maxBlock <= 0)
        return false;
    block = block.getSubsetChannelBlock (0, channels);

    for (size_t start = 0; start < block.getNumSamples(); start += (size_t) maxBlock)
        chunk (block.getSubBlock (start, juce::jmin ((size_t) maxBlock, block.getNumSamples() - start)));
    return true;
}
} // namespace dspcore
