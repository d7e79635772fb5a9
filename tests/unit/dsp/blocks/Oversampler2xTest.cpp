// The shared 2x oversampler: with nothing shaped in between, its path is a pure delay of
// the whole samples it reports (linear phase, flat across the audible band); the block
// split never shows; the down-sampler keeps shaped harmonics above the band from folding back.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/Oversampler2x.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Channel 0 of x through the oversampler in blocks of the given sizes (cycled), shaped by shape.
template <typename Shape>
std::vector<float> runThrough (Oversampler2x& os, std::vector<float> x, std::initializer_list<int> blocks, Shape&& shape)
{
    std::vector<int> sizes (blocks);
    size_t k = 0;
    for (size_t start = 0; start < x.size(); ++k)
    {
        const size_t n = std::min ((size_t) sizes[k % sizes.size()], x.size() - start);
        float* channels[] { x.data() + start };
        os.process (juce::dsp::AudioBlock<float> (channels, 1, n), shape);
        start += n;
    }
    return x;
}

const auto unshaped = [] (juce::dsp::AudioBlock<float>) {};

// Magnitude and phase of h at hz.
std::complex<double> responseAt (const std::vector<float>& h, double hz, double rate)
{
    std::complex<double> acc {};
    for (size_t i = 0; i < h.size(); ++i)
        acc += (double) h[i] * std::polar (1.0, -twoPi * hz / rate * (double) i);
    return acc;
}
} // namespace

TEST (Oversampler2x, UnshapedPathIsTheReportedWholeSampleDelayAcrossTheAudibleBand)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Oversampler2x os;
        os.prepare ({ rate, 512, 1 });
        ASSERT_EQ (os.factor(), 2);
        const int d = os.latencySamples();
        ASSERT_GT (d, 0);

        std::vector<float> x (4096, 0.0f);
        x[100] = 1.0f;
        const auto h = runThrough (os, x, { 512, 37, 300 }, unshaped);
        // Linear phase: symmetric about the reported delay.
        for (int k = 1; k < 100; ++k)
            ASSERT_NEAR (h[(size_t) (100 + d - k)], h[(size_t) (100 + d + k)], 1e-6f) << k;
        // Flat to 18 kHz, and the phase is that of d whole samples.
        for (double hz = 20.0; hz <= 18000.0; hz *= 1.05)
        {
            const auto r = responseAt (h, hz, rate) * std::polar (1.0, twoPi * hz / rate * (100.0 + d));
            ASSERT_NEAR (20.0 * std::log10 (std::abs (r)), 0.0, 0.05) << hz << " Hz";
            ASSERT_NEAR (std::arg (r), 0.0, 1e-3) << hz << " Hz";
        }
    }
}

TEST (Oversampler2x, BlockSplitDoesNotShowAndFromTheTopRatesNothingIsOversampled)
{
    Oversampler2x os;
    os.prepare ({ 48000.0, 2048, 1 });
    std::vector<float> noise (20000);
    juce::Random random (7);
    for (auto& v : noise)
        v = random.nextFloat() * 2.0f - 1.0f;
    auto shape = [] (juce::dsp::AudioBlock<float> b) {
        for (size_t i = 0; i < b.getNumSamples(); ++i)
            b.getChannelPointer (0)[i] = std::tanh (2.0f * b.getChannelPointer (0)[i]);
    };
    const auto whole = runThrough (os, noise, { 2048 }, shape);
    os.reset();
    const auto pieces = runThrough (os, noise, { 32, 1, 2048, 77, 500 }, shape);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_FLOAT_EQ (whole[i], pieces[i]) << i;

    for (double rate : { 192000.0, 384000.0 })
    {
        os.prepare ({ rate, 256, 1 });
        EXPECT_EQ (os.factor(), 1);
        EXPECT_EQ (os.latencySamples(), 0);
        EXPECT_EQ (runThrough (os, noise, { 256 }, unshaped), noise);
    }
}

// A 10 kHz sine cubed at twice the rate: its third harmonic (30 kHz) must not come back
// folded to 14.1 kHz at 44.1 kHz by more than -60 dB of its own height.
TEST (Oversampler2x, ShapedHarmonicsAboveTheBandDoNotFoldBack)
{
    const double rate = 44100.0;
    Oversampler2x os;
    os.prepare ({ rate, 256, 1 });
    std::vector<float> x (16384);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.9f * (float) std::sin (twoPi * 10000.0 * (double) i / rate);
    const auto y = runThrough (os, x, { 256 }, [] (juce::dsp::AudioBlock<float> b) {
        for (size_t i = 0; i < b.getNumSamples(); ++i)
        {
            const float v = b.getChannelPointer (0)[i];
            b.getChannelPointer (0)[i] = v * v * v;
        }
    });
    std::vector<float> tail (y.begin() + 4096, y.end());
    for (size_t i = 0; i < tail.size(); ++i)
        tail[i] *= (float) (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) (tail.size() - 1)));
    const double fundamental = std::abs (responseAt (tail, 10000.0, rate));
    const double folded = std::abs (responseAt (tail, rate - 30000.0, rate));
    // The fundamental of v^3 is 3/4 a^3, the third harmonic a^3 / 4.
    EXPECT_LT (folded / (fundamental / 3.0), std::pow (10.0, -60.0 / 20.0));
}
