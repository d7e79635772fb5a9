// Two all-pass branches about 90 degrees apart over the audio band, for single-sideband
// modulation. Each branch is two second-order all-pass sections with fixed coefficients.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// Second-order section in transposed direct form II, a0 = 1, two channels of state.
struct AllpassSection
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    std::array<float, 2> s1 {}, s2 {};

    // An all-pass: b0 = a2, b1 = a1, b2 = 1.
    static AllpassSection allpass (float a1, float a2) noexcept { return { a2, a1, 1.0f, a1, a2, {}, {} }; }

    void process (float* x, int n, int channel) noexcept;
    void reset() noexcept
    {
        s1.fill (0.0f);
        s2.fill (0.0f);
    }
};

struct QuadratureSplitter
{
    // Sections 0 and 1 make branch A, 2 and 3 branch B; A lags B by about 90 degrees.
    std::array<AllpassSection, 4> sections { AllpassSection::allpass (-1.9463201f, 0.94657f),
                                             AllpassSection::allpass (-0.83774f, 0.06338f),
                                             AllpassSection::allpass (0.02569f, -0.260502f),
                                             AllpassSection::allpass (-1.8685f, 0.870686f) };

    void reset() noexcept
    {
        for (auto& s : sections)
            s.reset();
    }
};

// Branch A = the block through sections 0 and 1, branch B = through 2 and 3; the block
// ends up holding branch B. All three blocks have the same size (at most two channels).
void splitQuadrature (QuadratureSplitter& splitter, juce::dsp::AudioBlock<float> block,
                      juce::dsp::AudioBlock<float> branchA, juce::dsp::AudioBlock<float> branchB) noexcept;
