// The quadrature splitter: two branches of equal level, 90 degrees apart over the band.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/QuadratureSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// Correlates x with a rotating phasor over [from, to) and scales by 2 / length, so a sine of
// amplitude 1 gives a magnitude of 1. The window must not be empty and should hold whole cycles,
// otherwise the mirror term at -hz does not cancel and skews level and phase. The phasor's angle
// counts from sample 0, not from the window's start; results for one window and frequency share
// that reference, so their ratio gives the phase between two signals.
std::complex<double> component (const float* x, int from, int to, double hz, double rate)
{
    std::complex<double> acc {};
    const double w = -2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (int i = from; i < to; ++i)
        acc += (double) x[i] * std::polar (1.0, w * (double) i);
    return acc * (2.0 / (double) (to - from));
}
} // namespace

TEST (QuadratureSplitter, BranchesAreNinetyDegreesApartAtEqualLevelFrom100HzTo10kHz)
{
    const double rate = 44100.0;
    const int n = 44100;
    for (double hz : { 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 8000.0, 10000.0 })
    {
        SCOPED_TRACE (hz);
        juce::AudioBuffer<float> block (2, n), a (2, n), b (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, (float) std::sin (2.0 * M_PI * hz * i / rate));
        QuadratureSplitter splitter;
        juce::dsp::AudioBlock<float> whole (block), wa (a), wb (b);
        // 44100 samples in steps of 500 make 88 full blocks and a last one of 100.
        for (int s = 0; s < n; s += 500) // state carries across blocks
        {
            const size_t len = (size_t) std::min (500, n - s);
            splitQuadrature (splitter, whole.getSubBlock ((size_t) s, len), wa.getSubBlock ((size_t) s, len),
                             wb.getSubBlock ((size_t) s, len));
        }

        // Whole cycles of the tone from the second half on.
        const int cycles = (int) std::floor ((n / 2) * hz / rate);
        // At 100 Hz, 22050 samples hold 50 cycles of 441 samples, so the window ends at 22050 +
        // 22050 = 44100, just inside the buffer. Skipping the first half second keeps the filters'
        // start-up out of the measurement.
        const int to = n / 2 + (int) std::round (cycles * rate / hz);
        for (int c = 0; c < 2; ++c)
        {
            const auto ca = component (a.getReadPointer (c), n / 2, to, hz, rate);
            const auto cb = component (b.getReadPointer (c), n / 2, to, hz, rate);
            EXPECT_NEAR (std::abs (ca), 1.0, 0.01);
            EXPECT_NEAR (std::abs (cb), 1.0, 0.01);
            // A lags B.
            double lag = std::arg (cb / ca) * 180.0 / M_PI;
            // The angle of cb / ca is B's phase minus A's, so the sign counts: swapping the
            // branches would give -90 and fail.
            EXPECT_NEAR (lag, 90.0, 5.0);
            // The block is left holding branch B.
            EXPECT_EQ (block.getSample (c, n - 1), b.getSample (c, n - 1));
        }
    }
}

TEST (QuadratureSplitter, ImpulseGivesEqualEnergyAndSilenceDecaysToZero)
{
    const int n = 8192;
    juce::AudioBuffer<float> block (1, n), a (1, n), b (1, n);
    block.clear();
    block.setSample (0, 0, 1.0f);
    QuadratureSplitter splitter;
    splitQuadrature (splitter, juce::dsp::AudioBlock<float> (block), juce::dsp::AudioBlock<float> (a),
                     juce::dsp::AudioBlock<float> (b));
    double ea = 0.0, eb = 0.0;
    for (int i = 0; i < n; ++i)
    {
        ea += (double) a.getSample (0, i) * a.getSample (0, i);
        eb += (double) b.getSample (0, i) * b.getSample (0, i);
    }
    // A filter that passes every frequency at gain 1 keeps the impulse's energy of 1, provided the
    // 8192 samples hold practically its whole response.
    EXPECT_NEAR (ea, 1.0, 1.0e-3);
    EXPECT_NEAR (eb, 1.0, 1.0e-3);

    block.clear();
    // The block is cleared only once, before the loop. Each call leaves branch B in it, so every
    // later pass takes the previous pass's B output as its input.
    for (int k = 0; k < 20; ++k)
        splitQuadrature (splitter, juce::dsp::AudioBlock<float> (block), juce::dsp::AudioBlock<float> (a),
                         juce::dsp::AudioBlock<float> (b));
    // The states must be exactly zero, not merely tiny. Only index 0 is checked because the block
    // is mono.
    for (auto& s : splitter.sections)
        EXPECT_TRUE (s.s1[0] == 0.0f && s.s2[0] == 0.0f);
    EXPECT_EQ (a.getSample (0, n - 1), 0.0f);
}

// The one-pass split must give, bit for bit, what the sections give run one after the
// other, channel by channel, in mono and stereo, over blocks of several sizes; a mono
// block leaves the second channel's states alone.
TEST (QuadratureSplitter, OnePassEqualsTheSectionsInTurn)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        const int n = 3000;
        juce::Random rng (99);
        juce::AudioBuffer<float> block (channels, n), a (channels, n), b (channels, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, rng.nextFloat() - 0.5f);
        // Copied before the split runs, since the split overwrites the block with branch B.
        juce::AudioBuffer<float> wantA (block), wantB (block);

        QuadratureSplitter splitter, reference;
        // Seeded alike in both objects: the mono run must leave the 0.25 in place, while the
        // stereo run starts its second channel from it.
        splitter.sections[1].s1[1] = reference.sections[1].s1[1] = 0.25f; // a second channel's state
        juce::dsp::AudioBlock<float> whole (block), wa (a), wb (b);
        const int sizes[] = { 1, 64, 333, 7 };
        for (int s = 0, k = 0; s < n; ++k)
        {
            // The four sizes add up to 405, so seven rounds cover 2835 samples; then come 1, 64
            // and a last block cut from 333 to 100.
            const int len = std::min (sizes[k % 4], n - s);
            splitQuadrature (splitter, whole.getSubBlock ((size_t) s, (size_t) len), wa.getSubBlock ((size_t) s, (size_t) len),
                             wb.getSubBlock ((size_t) s, (size_t) len));
            for (int c = 0; c < channels; ++c)
            {
                // Sections 0 and 1 in series make branch A, 2 and 3 make branch B. Each works in
                // place, so the second of a pair must run after the first.
                reference.sections[0].process (wantA.getWritePointer (c, s), len, c);
                reference.sections[1].process (wantA.getWritePointer (c, s), len, c);
                reference.sections[2].process (wantB.getWritePointer (c, s), len, c);
                reference.sections[3].process (wantB.getWritePointer (c, s), len, c);
            }
            s += len;
        }
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (a.getSample (c, i), wantA.getSample (c, i)) << "channel " << c << " sample " << i;
                ASSERT_EQ (b.getSample (c, i), wantB.getSample (c, i)) << "channel " << c << " sample " << i;
                ASSERT_EQ (block.getSample (c, i), wantB.getSample (c, i)) << "channel " << c << " sample " << i;
            }
        // Both channels are compared even in the mono run, which is what catches a write to the
        // seeded state. Equal states also mean that the next block would start alike.
        for (size_t k = 0; k < 4; ++k)
            for (size_t c = 0; c < 2; ++c)
            {
                EXPECT_EQ (splitter.sections[k].s1[c], reference.sections[k].s1[c]) << k << " " << c;
                EXPECT_EQ (splitter.sections[k].s2[c], reference.sections[k].s2[c]) << k << " " << c;
            }
    }
}
