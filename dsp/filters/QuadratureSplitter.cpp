// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/QuadratureSplitter.h"

#include "dsp/blocks/CoreCommon.h"

void AllpassSection::process (float* x, int n, int channel) noexcept
{
    float z1 = s1[(size_t) channel], z2 = s2[(size_t) channel];
    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        const float y = b0 * in + z1;
        z1 = b1 * in - a1 * y + z2;
        z2 = b2 * in - a2 * y;
        x[i] = y;
    }
    s1[(size_t) channel] = dspcore::flushTiny (z1);
    s2[(size_t) channel] = dspcore::flushTiny (z2);
}

void splitQuadrature (QuadratureSplitter& splitter, juce::dsp::AudioBlock<float> block,
                      juce::dsp::AudioBlock<float> branchA, juce::dsp::AudioBlock<float> branchB) noexcept
{
    const int channels = (int) juce::jmin ((size_t) 2, block.getNumChannels(), branchA.getNumChannels(), branchB.getNumChannels());
    const int n = (int) juce::jmin (block.getNumSamples(), branchA.getNumSamples(), branchB.getNumSamples());
    auto& s = splitter.sections;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = block.getChannelPointer ((size_t) ch);
        float* a = branchA.getChannelPointer ((size_t) ch);
        float* b = branchB.getChannelPointer ((size_t) ch);
        juce::FloatVectorOperations::copy (a, in, n);
        juce::FloatVectorOperations::copy (b, in, n);
        s[0].process (a, n, ch);
        s[1].process (a, n, ch);
        s[2].process (b, n, ch);
        s[3].process (b, n, ch);
        juce::FloatVectorOperations::copy (block.getChannelPointer ((size_t) ch), b, n);
    }
}
