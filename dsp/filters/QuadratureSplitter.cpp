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
    auto& sec = splitter.sections;
    for (int ch = 0; ch < channels; ++ch)
    {
        float* io = block.getChannelPointer ((size_t) ch);
        float* a = branchA.getChannelPointer ((size_t) ch);
        float* b = branchB.getChannelPointer ((size_t) ch);
        const auto c = (size_t) ch;
        float s01 = sec[0].s1[c], s02 = sec[0].s2[c], s11 = sec[1].s1[c], s12 = sec[1].s2[c];
        float s21 = sec[2].s1[c], s22 = sec[2].s2[c], s31 = sec[3].s1[c], s32 = sec[3].s2[c];
        // The two branches' sections in one pass: the chains are independent, so their
        // recursions overlap. Same arithmetic as running the sections one after another.
        // Coefficients in locals: the stores to the buffers might otherwise reach them,
        // and they would be read again for every sample.
        struct Coefficients
        {
            float b0, b1, b2, a1, a2;
        };
        const auto coefficients = [] (const AllpassSection& q) { return Coefficients { q.b0, q.b1, q.b2, q.a1, q.a2 }; };
        const Coefficients q0 = coefficients (sec[0]), q1 = coefficients (sec[1]), q2 = coefficients (sec[2]),
                           q3 = coefficients (sec[3]);
        const auto step = [] (const Coefficients& q, float x, float& z1, float& z2) noexcept
        {
            const float y = q.b0 * x + z1;
            z1 = q.b1 * x - q.a1 * y + z2;
            z2 = q.b2 * x - q.a2 * y;
            return y;
        };
        for (int i = 0; i < n; ++i)
        {
            const float x = io[i];
            const float ya = step (q1, step (q0, x, s01, s02), s11, s12);
            const float yb = step (q3, step (q2, x, s21, s22), s31, s32);
            a[i] = ya;
            b[i] = yb;
            io[i] = yb;
        }
        sec[0].s1[c] = dspcore::flushTiny (s01);
        sec[0].s2[c] = dspcore::flushTiny (s02);
        sec[1].s1[c] = dspcore::flushTiny (s11);
        sec[1].s2[c] = dspcore::flushTiny (s12);
        sec[2].s1[c] = dspcore::flushTiny (s21);
        sec[2].s2[c] = dspcore::flushTiny (s22);
        sec[3].s1[c] = dspcore::flushTiny (s31);
        sec[3].s2[c] = dspcore::flushTiny (s32);
    }
}
