// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace
{
using cplx = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

// Collected output of one run, indexed by channel. All vectors of a three-band run have the
// input's length; a two-band run leaves both mid vectors empty, and the code below tells the two
// apart by that alone.
struct Bands
{
    std::vector<float> low[2], mid[2], high[2];

    std::vector<double> sum (int ch) const
    {
        std::vector<double> s (low[ch].size());
        // The additions are done in double so that the sum adds no float rounding of its own to
        // the errors being measured. An empty mid counts as 0, which makes one function serve two
        // and three bands.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (double) low[ch][i] + (double) high[ch][i] + (mid[ch].empty() ? 0.0 : (double) mid[ch][i]);
        return s;
    }
};

// Vector equality compares the lengths and then each sample without tolerance, so a difference in
// the last float bit fails. Two-band results pass the mid check because both sides are empty. A
// NaN in either side fails too, as NaN never equals itself.
void expectSameBands (const Bands& a, const Bands& b)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (a.low[ch], b.low[ch]);
        EXPECT_EQ (a.mid[ch], b.mid[ch]);
        EXPECT_EQ (a.high[ch], b.high[ch]);
    }
}

// Runs a stereo signal through the splitter in blocks the way the engine does:
// main block in, high band into S1, mid into S2, low into S3.
Bands runSplit (BandSplitter& splitter, const std::vector<float> (&in)[2], int blockSize,
                bool threeBands, float lowerHz, float upperHz)
{
    const int total = (int) in[0].size();
    // One set of block-sized buffers is reused for the whole signal. JUCE leaves new buffers
    // undefined and nothing clears them here, so the splitter has to write all n samples of each
    // band that is read back below.
    juce::AudioBuffer<float> main (2, blockSize), s1 (2, blockSize), s2 (2, blockSize), s3 (2, blockSize);
    Bands out;
    for (int ch = 0; ch < 2; ++ch)
    {
        out.low[ch].reserve ((size_t) total);
        out.high[ch].reserve ((size_t) total);
        if (threeBands)
            out.mid[ch].reserve ((size_t) total);
    }

    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be shorter: 44100 samples in blocks of 512 give 86 full blocks and a
        // final one of 68. The sub-blocks below are cut to n so that stale samples behind it are
        // neither processed nor collected.
        const int n = std::min (blockSize, total - start);
        for (int ch = 0; ch < 2; ++ch)
            main.copyFrom (ch, 0, in[ch].data() + start, n);

        auto mainBlock = juce::dsp::AudioBlock<float> (main).getSubBlock (0, (size_t) n);
        auto b1 = juce::dsp::AudioBlock<float> (s1).getSubBlock (0, (size_t) n);
        auto b2 = juce::dsp::AudioBlock<float> (s2).getSubBlock (0, (size_t) n);
        auto b3 = juce::dsp::AudioBlock<float> (s3).getSubBlock (0, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (mainBlock);

        // The band blocks go in from low to high, the reverse of the s1 to s3 numbering. With two
        // bands lowerHz is ignored and the single crossover takes upperHz, which is why the
        // two-band cases can pass 0 as the lower cutoff.
        if (threeBands)
            splitter.split3 (context, b3, b2, b1, lowerHz, upperHz, n);
        else
            splitter.split2 (context, b3, b1, upperHz, n);

        for (int ch = 0; ch < 2; ++ch)
        {
            out.high[ch].insert (out.high[ch].end(), s1.getReadPointer (ch), s1.getReadPointer (ch) + n);
            out.low[ch].insert (out.low[ch].end(), s3.getReadPointer (ch), s3.getReadPointer (ch) + n);
            if (threeBands)
                out.mid[ch].insert (out.mid[ch].end(), s2.getReadPointer (ch), s2.getReadPointer (ch) + n);
        }
    }
    return out;
}

// The generator is seeded by the caller, so a given n and seed repeat the same samples on each
// run. Different seeds for the two channels let a mix-up between left and right show.
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Discrete-time Fourier transform of h at w radians per sample.
cplx dtft (const std::vector<double>& h, double w, double scale)
{
    size_t last = h.size();
    // Trailing exact zeros add nothing to the sum, so they are cut off first. As the filter states
    // flush to exact zero, this shortens a long response a great deal at no cost in accuracy.
    while (last > 0 && h[last - 1] == 0.0)
        --last;
    cplx acc = 0.0, z = 1.0;
    // The phasor for sample i is built by repeated multiplication instead of a sine and cosine per
    // sample. Dividing by scale at the end takes the impulse height out again, so the result is
    // the response to a unit impulse.
    const cplx step = std::polar (1.0, -w);
    for (size_t i = 0; i < last; ++i)
    {
        acc += h[i] * z;
        z *= step;
    }
    return acc / scale;
}

// Coefficient of a first-order all-pass whose phase is -90 degrees at the cutoff, in double as the
// yardstick for the splitter's value. For 1000 Hz at 44100 Hz, t is about 0.0714 and the result
// about -0.867; at a quarter of the rate t is 1 and the result 0. It rises with the cutoff and
// stays between -1 and 1 only below half the rate.
double exactAllPassCoefficient (double cutoffHz, double rate)
{
    const double t = std::tan (pi * cutoffHz / rate);
    return (t - 1.0) / (t + 1.0);
}

// Evaluates (a + z^-1) / (1 + a z^-1) on the unit circle. At w = 0 this is 1 and at w = pi it is
// -1; in between the magnitude stays 1 and only the phase turns, for real a with |a| < 1.
cplx allPassResponse (double a, double w)
{
    const cplx zi = std::polar (1.0, -w);
    return (a + zi) / (1.0 + a * zi);
}

// The one-pole low-pass is half the sum of the input and the all-pass output, written here as one
// fraction. It is 1 at w = 0, 0 at w = pi and 0.707 in magnitude at the cutoff; squaring it for
// two passes in series gives 0.5 there.
cplx lowBandResponse (double a, double w)
{
    const cplx zi = std::polar (1.0, -w);
    const cplx lp = 0.5 * (a + 1.0) * (1.0 + zi) / (1.0 + a * zi);
    return lp * lp;
}

// Consecutive values have a constant ratio: 20 to 20000 Hz in 41 points steps by 1000^(1/40),
// about 1.19. Both ends are included, so count has to be at least 2, as the exponent divides by
// count - 1.
std::vector<double> logFrequencies (double from, double to, int count)
{
    std::vector<double> f ((size_t) count);
    for (int i = 0; i < count; ++i)
        f[(size_t) i] = from * std::pow (to / from, i / (double) (count - 1));
    return f;
}

// Impulse of this height keeps the tail well above the 1e-8 state flush, so the
// truncated impulse response still describes the filter to better than 1e-6.
constexpr float impulseHeight = 1000.0f;

// The splitter must come in with silent states and settled cutoffs, since leftover signal would be
// added to the response and a moving cutoff would not have a single response. Callers divide the
// result by impulseHeight through the scale of dtft.
Bands impulseBands (BandSplitter& splitter, int length, bool threeBands, float lowerHz, float upperHz)
{
    std::vector<float> in[2] = { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };
    in[0][0] = impulseHeight;
    in[1][0] = impulseHeight;
    return runSplit (splitter, in, 512, threeBands, lowerHz, upperHz);
}

// The spec fixes two channels, matching the stereo signals of runSplit. Calling this again on a
// used splitter is allowed and is how a change of sample rate is tested.
void prepareAt (BandSplitter& splitter, double rate, int blockSize = 512)
{
    splitter.prepare ({ rate, (juce::uint32) blockSize, 2 });
}

// Silence long enough for both crossovers to finish gliding to the given cutoffs.
void settle (BandSplitter& splitter, bool threeBands, float lowerHz, float upperHz)
{
    // That is 102400 samples. A glide lasts a twentieth of a second, 9600 samples at 192 kHz, so
    // more than ten glides fit in, and the rest of the time lets older signal in the states decay.
    std::vector<float> silence[2] = { std::vector<float> (512 * 200, 0.0f), std::vector<float> (512 * 200, 0.0f) };
    runSplit (splitter, silence, 512, threeBands, lowerHz, upperHz);
}

//==============================================================================
struct AllPassCase
{
    // With threeBands false, lowerHz is not used by the split. Otherwise the cutoffs are passed on
    // as they stand, even when they are out of order.
    bool threeBands;
    float lowerHz, upperHz;
};

const AllPassCase allPassCases[] = {
    { false, 0.0f, 100.0f },
    { false, 0.0f, 632.0f },
    { false, 0.0f, 5000.0f },
    { true, 200.0f, 2000.0f },
    { true, 1000.0f, 1000.0f }, // equal cutoffs
    { true, 5000.0f, 500.0f },  // lower above upper: split in order
};

// The parameter is the sample rate in Hz; the tests build a new splitter per case, so no state
// passes from one case to the next.
class BandSplitterRate : public ::testing::TestWithParam<double>
{
};

TEST_P (BandSplitterRate, BandsSumToFirstOrderAllPass)
{
    const double rate = GetParam();
    const auto freqs = logFrequencies (20.0, 20000.0, 41);

    for (const auto& c : allPassCases)
    {
        SCOPED_TRACE (testing::Message() << "three " << c.threeBands << " lower " << c.lowerHz << " upper " << c.upperHz);
        BandSplitter splitter;
        prepareAt (splitter, rate);
        settle (splitter, c.threeBands, c.lowerHz, c.upperHz);
        // Crossover A reports the caller's upper cutoff, exactly and not merely near it. In the
        // last case that is 500 Hz although the other cutoff is higher, because the sorting does
        // not show in getCurrentCutoff.
        EXPECT_EQ (splitter.crossoverA().getCurrentCutoff(), c.upperHz);

        const auto bands = impulseBands (splitter, 65536, c.threeBands, c.lowerHz, c.upperHz);
        // The response of the sum is the product of both all-passes. A product does not depend on
        // order, so the same expectation holds for swapped cutoffs, and equal cutoffs simply give
        // the square.
        const double aUpper = exactAllPassCoefficient (c.upperHz, rate);
        const double aLower = exactAllPassCoefficient (c.lowerHz, rate);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto sum = bands.sum (ch);
            std::vector<double> low (bands.low[ch].begin(), bands.low[ch].end());
            for (double f : freqs)
            {
                const double w = 2.0 * pi * f / rate;
                const cplx h = dtft (sum, w, impulseHeight);
                // The magnitude alone would also accept a plain wire, so the complex difference
                // below is needed as well: it pins the phase to that of the expected all-pass
                // chain.
                EXPECT_NEAR (std::abs (h), 1.0, 1e-5) << "at " << f << " Hz";

                cplx expected = allPassResponse (aUpper, w);
                if (c.threeBands)
                    expected *= allPassResponse (aLower, w);
                EXPECT_LT (std::abs (h - expected), 1e-4) << "phase at " << f << " Hz";

                // lowBandResponse knows a single cutoff, so the low band is checked by itself for
                // the two-band split only.
                if (! c.threeBands)
                {
                    EXPECT_LT (std::abs (dtft (low, w, impulseHeight) - lowBandResponse (aUpper, w)), 1e-4) << "low band at " << f << " Hz";
                }
            }

            if (! c.threeBands)
            {
                // The low band is a squared one-pole: -6 dB at the cutoff, flat well below, steep well above.
                const double wc = 2.0 * pi * c.upperHz / rate;
                EXPECT_NEAR (std::abs (dtft (low, wc, impulseHeight)), 0.5, 1e-3);
                // A decade below the cutoff the squared one-pole is near 1 / (1 + 0.01) = 0.99,
                // and a decade above it near 1 / (1 + 100) = 0.01, which leaves room to both
                // bounds.
                EXPECT_GT (std::abs (dtft (low, wc / 10.0, impulseHeight)), 0.98);
                // Ten times the cutoff can lie above half the rate, where the response folds back.
                // For 5000 Hz at 44100 Hz the cap of 0.9 pi moves the test point from 50000 to
                // 19845 Hz.
                EXPECT_LT (std::abs (dtft (low, std::min (wc * 10.0, 0.9 * pi), impulseHeight)), 0.05);
            }
        }
    }
}

TEST_P (BandSplitterRate, CutoffGlideTakesFixedTime)
{
    const double rate = GetParam();
    // A twentieth of a second in whole samples: 2205 at 44.1 kHz and 9600 at 192 kHz. The block
    // sizes below run from one sample to 2048, so a glide whose length depended on the blocking
    // would show.
    const int glide = (int) std::floor (rate * 0.05);

    for (int blockSize : { 1, 32, 64, 512, 2048 })
    {
        SCOPED_TRACE (testing::Message() << "block " << blockSize);
        BandSplitter splitter;
        prepareAt (splitter, rate, blockSize);
        EXPECT_EQ (splitter.crossoverA().getGlideSamples(), glide);

        std::vector<float> in[2] = { noise (blockSize, 1), noise (blockSize, 2) };
        // A new splitter already stands at 1000 Hz, so asking for 1000 Hz starts no glide. Hence
        // one block is enough, even of a single sample, to give the first glide a known start.
        runSplit (splitter, in, blockSize, true, 1000.0f, 1000.0f);
        ASSERT_EQ (splitter.crossoverA().getCurrentCutoff(), 1000.0f);

        // Upward and downward glides of different sizes, and a change in mid-glide that
        // starts a full-length glide again from where the cutoff is; the cutoffs checked
        // between blocks against a straight line in time.
        for (auto [lower, upper, samplesBeforeChange] : { std::tuple { 150.0f, 6000.0f, glide + 3 * blockSize },
                                                          std::tuple { 120.0f, 300.0f, glide / 3 },
                                                          std::tuple { 8000.0f, 9000.0f, glide + blockSize } })
        {
            // The start is read back and not assumed, because the second target is dropped halfway
            // and the third glide sets out from wherever that left the cutoffs.
            const float startA = splitter.crossoverA().getCurrentCutoff();
            const float startB = splitter.crossoverB().getCurrentCutoff();
            // A glide of one-sample steps adds up its rounding: 1e-4 of the cutoff.
            auto near = [] (float from, float to) { return 2e-4f * std::max (std::abs (from), std::abs (to)) + 0.01f; };
            // The loop runs whole blocks until at least samplesBeforeChange have passed. With a
            // glide of 2205, blocks of 512 and a change after 735 samples, it processes two
            // blocks, so the change comes at sample 1024, still in mid-glide.
            for (int elapsed = blockSize; elapsed - blockSize < samplesBeforeChange; elapsed += blockSize)
            {
                runSplit (splitter, in, blockSize, true, lower, upper);
                // Share of the glide that is over, held at 1 after its end. The runs that go on
                // for longer than a glide thereby also check that the cutoff stays at its target.
                const float done = (float) std::min (1.0, elapsed / (double) glide);
                const float a = splitter.crossoverA().getCurrentCutoff();
                const float b = splitter.crossoverB().getCurrentCutoff();
                ASSERT_NEAR (a, startA + (upper - startA) * done, near (startA, upper)) << elapsed;
                ASSERT_NEAR (b, startB + (lower - startB) * done, near (startB, lower)) << elapsed;
                // The tolerance above could hide an early arrival in the last few steps, so before
                // the glide's full length the target must not have been reached at all.
                if (elapsed < glide)
                {
                    ASSERT_NE (a, upper) << elapsed;
                    ASSERT_NE (b, lower) << elapsed;
                }
                // In order all along: the filters run where the glides are.
                ASSERT_EQ (splitter.crossoverA().getSplitCutoff(), a);
                ASSERT_EQ (splitter.crossoverB().getSplitCutoff(), b);
            }
        }
        // The last glide ran for at least one block more than its length, so both cutoffs must sit
        // exactly on their targets; summed steps that stopped merely close by would fail here.
        EXPECT_EQ (splitter.crossoverA().getCurrentCutoff(), 9000.0f);
        EXPECT_EQ (splitter.crossoverB().getCurrentCutoff(), 8000.0f);
        EXPECT_NEAR (splitter.crossoverA().getAllPassCoefficient(), exactAllPassCoefficient (9000.0, rate), 2e-5);
        EXPECT_NEAR (splitter.crossoverB().getAllPassCoefficient(), exactAllPassCoefficient (8000.0, rate), 2e-5);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, BandSplitterRate, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

//==============================================================================
TEST (BandSplitter, StatesFlushToExactZeroAndMatchAFreshSplitter)
{
    // The order matters: noise first fills the states, silence then drains them, and only a
    // splitter that has been drained completely can match the fresh one at the end.
    const double rate = 48000.0;
    BandSplitter used, fresh;
    prepareAt (used, rate);
    prepareAt (fresh, rate);

    std::vector<float> loud[2] = { noise (512 * 20, 3), noise (512 * 20, 4) };
    runSplit (used, loud, 512, true, 100.0f, 2000.0f);

    // Two seconds of silence: the tails fall below the flush level and stop.
    std::vector<float> silence[2] = { std::vector<float> (96000, 0.0f), std::vector<float> (96000, 0.0f) };
    // The cutoffs are the same as for the noise, so the decay is that of fixed filters. Only the
    // last 512 of the 96000 samples have to be zero in all bands, which leaves the tails most of
    // the run to die away.
    const auto tail = runSplit (used, silence, 512, true, 100.0f, 2000.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = tail.low[ch].size() - 512; i < tail.low[ch].size(); ++i)
        {
            ASSERT_EQ (tail.low[ch][i], 0.0f);
            ASSERT_EQ (tail.mid[ch][i], 0.0f);
            ASSERT_EQ (tail.high[ch][i], 0.0f);
        }
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int s = 0; s < 3; ++s)
        {
            EXPECT_EQ (used.crossoverA().getState (ch, s), 0.0f);
            EXPECT_EQ (used.crossoverB().getState (ch, s), 0.0f);
        }
        EXPECT_EQ (used.getHighAllPassState (ch), 0.0f);
    }

    // No hidden state left anywhere (the high band's extra all-pass included):
    // from here on it behaves bit for bit like a splitter that never saw a signal.
    settle (fresh, true, 100.0f, 2000.0f);
    std::vector<float> probe[2] = { noise (4096, 5), noise (4096, 6) };
    const auto a = runSplit (used, probe, 512, true, 100.0f, 2000.0f);
    const auto b = runSplit (fresh, probe, 512, true, 100.0f, 2000.0f);
    expectSameBands (a, b);
}

TEST (BandSplitter, ResetClearsStatesButKeepsCutoffs)
{
    BandSplitter splitter;
    prepareAt (splitter, 44100.0);
    settle (splitter, true, 300.0f, 3000.0f);
    std::vector<float> loud[2] = { noise (2048, 7), noise (2048, 8) };
    runSplit (splitter, loud, 512, true, 300.0f, 3000.0f);
    // The noise has just filled the states. Any that survived the reset would ring on into the
    // silence below and make its first samples non-zero.
    splitter.reset();

    // Exact equality shows that reset neither returns to the starting cutoffs nor begins a new
    // glide. If it did, the next block would run at other frequencies than the caller last set.
    EXPECT_EQ (splitter.crossoverA().getCurrentCutoff(), 3000.0f);
    EXPECT_EQ (splitter.crossoverB().getCurrentCutoff(), 300.0f);
    std::vector<float> silence[2] = { std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f) };
    const auto out = runSplit (splitter, silence, 512, true, 300.0f, 3000.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < 512; ++i)
            ASSERT_TRUE (out.low[ch][i] == 0.0f && out.mid[ch][i] == 0.0f && out.high[ch][i] == 0.0f);
}

// Automation may put the lower crossover above the upper one. The split then takes the
// two frequencies in order (what lies between them is the mid band), the glides keep the
// caller's values, and a glide through the crossing keeps the split cutoffs in order and
// moving without a jump.
TEST (BandSplitter, CrossoversAreTakenInOrder)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        BandSplitter swapped, ordered;
        prepareAt (swapped, rate);
        prepareAt (ordered, rate);
        settle (swapped, true, 5000.0f, 500.0f);
        settle (ordered, true, 500.0f, 5000.0f);
        // B still reports the caller's lower value of 5000 Hz, while the split cutoffs are sorted:
        // A filters at the higher frequency and B at the lower, whichever of them was given which.
        EXPECT_EQ (swapped.crossoverB().getCurrentCutoff(), 5000.0f);
        EXPECT_EQ (swapped.crossoverA().getSplitCutoff(), 5000.0f);
        EXPECT_EQ (swapped.crossoverB().getSplitCutoff(), 500.0f);

        std::vector<float> probe[2] = { noise (4096, 12), noise (4096, 13) };
        const auto a = runSplit (swapped, probe, 512, true, 5000.0f, 500.0f);
        const auto b = runSplit (ordered, probe, 512, true, 500.0f, 5000.0f);
        expectSameBands (a, b);

        // A 1.5 kHz tone, between the two, comes out of the mid band.
        const int n = (int) rate;
        std::vector<float> tone[2] = { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        for (int i = 0; i < n; ++i)
            tone[0][(size_t) i] = tone[1][(size_t) i] = (float) std::sin (2.0 * pi * 1500.0 * i / rate);
        const auto bands = runSplit (swapped, tone, 512, true, 5000.0f, 500.0f);
        double mid = 0.0, low = 0.0, high = 0.0;
        // The first half second is left out so that the onset of the tone and the remains of the
        // probe do not count. Squares are summed over the second half; a full-scale sine has an
        // RMS of 0.707 there, so the bound for mid is about 0.495.
        for (int i = n / 2; i < n; ++i)
        {
            mid += bands.mid[0][(size_t) i] * (double) bands.mid[0][(size_t) i];
            low += bands.low[0][(size_t) i] * (double) bands.low[0][(size_t) i];
            high += bands.high[0][(size_t) i] * (double) bands.high[0][(size_t) i];
        }
        EXPECT_GT (std::sqrt (mid / (n / 2)), 0.7 * std::sqrt (0.5)); // 0.83 of the tone (before: 0.008)
        EXPECT_GT (mid, 4.0 * (low + high));
    }

    // The lower crossover glides from below the upper one to above it, in blocks of 64.
    const double rate = 48000.0;
    const int block = 64;
    BandSplitter splitter;
    prepareAt (splitter, rate, block);
    settle (splitter, true, 200.0f, 1000.0f);
    // Largest step a steady glide makes in one block. At 48 kHz the glide is 2400 samples, so 4800
    // Hz over 2400 samples is 2 Hz per sample, or 128 Hz per block of 64.
    const float perBlock = (5000.0f - 200.0f) / splitter.crossoverB().getGlideSamples() * block;
    std::vector<float> in[2] = { noise (block, 14), noise (block, 15) };
    float lastHigh = splitter.crossoverA().getSplitCutoff(), lastLow = splitter.crossoverB().getSplitCutoff();
    bool crossed = false;
    // 2400 / 64 rounds down to 37, so 41 blocks or 2624 samples are run, enough for the glide to
    // finish and to hold for a moment.
    for (int b = 0; b < splitter.crossoverB().getGlideSamples() / block + 4; ++b)
    {
        runSplit (splitter, in, block, true, 5000.0f, 1000.0f);
        // The crossing falls in the seventh block: B's own cutoff goes from 968 to 1096 Hz. There
        // the low split cutoff stops at 1000 and the high one takes over the movement, each by
        // less than 128 Hz.
        const float high = splitter.crossoverA().getSplitCutoff(), low = splitter.crossoverB().getSplitCutoff();
        ASSERT_LE (low, high) << b;
        // The coefficient rises with the cutoff, so the pair has to be in the same order as the
        // split cutoffs. This catches coefficients that were not updated together with them.
        ASSERT_LE (splitter.crossoverB().getAllPassCoefficient(), splitter.crossoverA().getAllPassCoefficient()) << b;
        ASSERT_LE (std::abs (high - lastHigh), perBlock * 1.001f) << b;
        ASSERT_LE (std::abs (low - lastLow), perBlock * 1.001f) << b;
        // Recorded from the unsorted cutoff, since the sorted ones never show a crossing. Without
        // it the loop could pass on a glide that never reached the upper crossover.
        crossed = crossed || splitter.crossoverB().getCurrentCutoff() > 1000.0f;
        lastHigh = high;
        lastLow = low;
    }
    EXPECT_TRUE (crossed);
    EXPECT_EQ (lastHigh, 5000.0f);
    EXPECT_EQ (lastLow, 1000.0f);
}

//==============================================================================
struct TopCase
{
    double rate;
    bool threeBands;
    float lowerHz, upperHz;
    double preparedBefore; // 0: prepared only at `rate`
};

class BandSplitterTop : public ::testing::TestWithParam<TopCase>
{
};

TEST_P (BandSplitterTop, StableWithCutoffsAboveTheRateLimit)
{
    const auto c = GetParam();
    BandSplitter splitter;
    if (c.preparedBefore > 0.0)
    {
        // Glide to the top at a high rate, then move the splitter to a low one.
        prepareAt (splitter, c.preparedBefore);
        settle (splitter, c.threeBands, c.lowerHz, c.upperHz);
    }
    prepareAt (splitter, c.rate);
    // Beyond half the rate the tangent in the coefficient formula turns negative: 20000 Hz at
    // 22050 Hz would give about -1.86, a pole outside the unit circle. Held to 0.45 of the rate,
    // here 9922.5 Hz, it is about 0.727.
    const float limit = 0.45f * (float) c.rate;
    // Read before any audio runs, so prepare itself must lower a cutoff left over from the higher
    // rate; a glide down would start the filter out of range.
    EXPECT_LE (splitter.crossoverA().getCurrentCutoff(), limit);

    // Five seconds of noise within -1 to 1, in blocks of half the prepared size. An unstable pole
    // grows without bound over so many samples, so the loose peak limit of 4 is enough to detect
    // it.
    std::vector<float> in[2] = { noise ((int) c.rate * 5, 9), noise ((int) c.rate * 5, 10) };
    const auto out = runSplit (splitter, in, 256, c.threeBands, c.lowerHz, c.upperHz);
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < out.low[ch].size(); ++i)
        {
            const float m = std::max ({ std::abs (out.low[ch][i]), std::abs (out.high[ch][i]),
                                        c.threeBands ? std::abs (out.mid[ch][i]) : 0.0f });
            ASSERT_TRUE (std::isfinite (m)) << "sample " << i;
            peak = std::max (peak, m);
        }
    EXPECT_LT (peak, 4.0f);

    EXPECT_EQ (splitter.crossoverA().getCurrentCutoff(), std::min (c.upperHz, limit));
    const double a = splitter.crossoverA().getAllPassCoefficient();
    EXPECT_LT (std::abs (a), 1.0);
    EXPECT_NEAR (a, exactAllPassCoefficient (std::min (c.upperHz, limit), c.rate), 1e-4);

    settle (splitter, c.threeBands, c.lowerHz, c.upperHz); // let the noise die away first
    const auto bands = impulseBands (splitter, 16384, c.threeBands, c.lowerHz, c.upperHz);
    const auto sum = bands.sum (0);
    // The grid goes up to 0.49 of the rate, above the highest cutoff the splitter uses, so the
    // flat sum is checked on both sides of the limited crossover.
    for (double f : logFrequencies (20.0, 0.49 * c.rate, 25))
        EXPECT_NEAR (std::abs (dtft (sum, 2.0 * pi * f / c.rate, impulseHeight)), 1.0, 1e-5) << "at " << f << " Hz";
}

INSTANTIATE_TEST_SUITE_P (LowRates, BandSplitterTop,
                          ::testing::Values (TopCase { 22050.0, false, 0.0f, 20000.0f, 0.0 },
                                             TopCase { 22050.0, true, 20000.0f, 20000.0f, 0.0 },
                                             TopCase { 32000.0, false, 0.0f, 20000.0f, 0.0 },
                                             TopCase { 32000.0, true, 15000.0f, 20000.0f, 0.0 },
                                             TopCase { 22050.0, true, 19000.0f, 20000.0f, 48000.0 },
                                             TopCase { 32000.0, false, 0.0f, 20000.0f, 96000.0 }));

TEST (BandSplitter, UsableBeforePrepare)
{
    // Constructed at 1000 Hz; until prepared it assumes 44.1 kHz.
    BandSplitter splitter;
    EXPECT_NEAR (splitter.crossoverA().getAllPassCoefficient(), exactAllPassCoefficient (1000.0, 44100.0), 1e-5);
    // The low-pass gain is (a + 1) / 2, the factor in front of the fraction in lowBandResponse.
    // With a near -0.867 it is about 0.067.
    EXPECT_NEAR (splitter.crossoverA().getLowPassGain(), (exactAllPassCoefficient (1000.0, 44100.0) + 1.0) / 2.0, 1e-5);

    const auto bands = impulseBands (splitter, 8192, true, 1000.0f, 1000.0f);
    const auto sum = bands.sum (1);
    // No settling is needed first: the requested cutoffs equal the constructed ones and the states
    // of a new splitter are silent. The right channel is used here, so an unprepared splitter has
    // to handle stereo.
    for (double f : logFrequencies (20.0, 20000.0, 21))
        EXPECT_NEAR (std::abs (dtft (sum, 2.0 * pi * f / 44100.0, impulseHeight)), 1.0, 1e-5);
}

TEST (BandSplitter, LowMayShareTheInputBlock)
{
    // split2 with low written over the input gives the same bands as separate blocks.
    BandSplitter separate, shared;
    prepareAt (separate, 48000.0);
    prepareAt (shared, 48000.0);
    const auto signal = noise (512, 11);

    juce::AudioBuffer<float> inA (2, 512), lowA (2, 512), highA (2, 512), inB (2, 512), highB (2, 512);
    for (int ch = 0; ch < 2; ++ch)
    {
        inA.copyFrom (ch, 0, signal.data(), 512);
        inB.copyFrom (ch, 0, signal.data(), 512);
    }
    juce::dsp::AudioBlock<float> blockA (inA), blockB (inB);
    separate.split2 (juce::dsp::ProcessContextReplacing<float> (blockA), juce::dsp::AudioBlock<float> (lowA),
                     juce::dsp::AudioBlock<float> (highA), 700.0f, 512);
    // The input block is passed again as the low band. The splitter may therefore not read an
    // input sample after writing low over it, or the high band would change. As 700 Hz differs
    // from the starting 1000 Hz, this also runs during a glide.
    shared.split2 (juce::dsp::ProcessContextReplacing<float> (blockB), blockB,
                   juce::dsp::AudioBlock<float> (highB), 700.0f, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_EQ (inB.getSample (ch, i), lowA.getSample (ch, i));
            ASSERT_EQ (highB.getSample (ch, i), highA.getSample (ch, i));
        }
}
} // namespace

// The sum-only road (the dry path's, with its make-up gain) against the bands it stands
// for, and the stereo roads (both channels in one register) against each channel split or
// summed alone: the same arithmetic must give the same samples, the rearranged one the
// same within rounding.
TEST (BandSplitter, AllPassSumMatchesBandSumAndStereoMatchesMono)
{
    // The cutoffs change after 40 and 80 blocks. Each stretch is 5120 samples against a glide of
    // 2400, so the comparison covers both moving and resting filters, and the middle stretch has
    // the crossovers in swapped order.
    constexpr int block = 128, blocks = 120;
    constexpr float gain = 0.96f;
    const juce::dsp::ProcessSpec stereo { 48000.0, block, 2 }, mono { 48000.0, block, 1 };
    // Each road keeps its own splitter because each call advances states and glides. All of them
    // get the same cutoffs and block lengths in the same sequence, which keeps their glides in
    // step.
    BandSplitter bands, sum, left, right, sumLeft, sumRight;
    bands.prepare (stereo);
    sum.prepare (stereo);
    for (auto* m : { &left, &right, &sumLeft, &sumRight })
        m->prepare (mono);

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> in (2, block), lo (2, block), mid (2, block), hi (2, block), s (2, block);
    juce::AudioBuffer<float> mLo (1, block), mMid (1, block), mHi (1, block);
    for (int twoBands = 0; twoBands < 2; ++twoBands)
    {
        float worstSum = 0.0f, worstMono = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            // The cutoffs jump twice, so the glides are part of the comparison.
            const float lower = b < 40 ? 180.0f : (b < 80 ? 2500.0f : 60.0f);
            const float upper = b < 40 ? 2200.0f : (b < 80 ? 700.0f : 9000.0f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    in.setSample (ch, i, noise (rng));
            // The sum road works in place, so it gets a copy and the input stays available for the
            // band split and the single-channel runs.
            s.makeCopyOf (in);
            juce::dsp::AudioBlock<float> inBlock (in);
            juce::dsp::ProcessContextReplacing<float> context (inBlock);
            if (twoBands)
            {
                bands.split2 (context, juce::dsp::AudioBlock<float> (lo), juce::dsp::AudioBlock<float> (hi), upper, block);
                sum.allPassSum2 (juce::dsp::AudioBlock<float> (s), upper, block, gain);
                // Otherwise the mid band of the preceding three-band pass would still be in the
                // buffer and be added to bandSum below.
                mid.clear();
            }
            else
            {
                bands.split3 (context, juce::dsp::AudioBlock<float> (lo), juce::dsp::AudioBlock<float> (mid),
                              juce::dsp::AudioBlock<float> (hi), lower, upper, block);
                sum.allPassSum3 (juce::dsp::AudioBlock<float> (s), lower, upper, block, gain);
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                auto& m = ch == 0 ? left : right;
                juce::AudioBuffer<float> one (1, block), oneSum (1, block);
                // These copies are taken after the stereo split has run, so they rely on it
                // leaving the input block unchanged when the bands have blocks of their own.
                one.copyFrom (0, 0, in, ch, 0, block);
                oneSum.copyFrom (0, 0, in, ch, 0, block);
                auto& mSum = ch == 0 ? sumLeft : sumRight;
                if (twoBands)
                    mSum.allPassSum2 (juce::dsp::AudioBlock<float> (oneSum), upper, block, gain);
                else
                    mSum.allPassSum3 (juce::dsp::AudioBlock<float> (oneSum), lower, upper, block, gain);
                juce::dsp::AudioBlock<float> oneBlock (one);
                juce::dsp::ProcessContextReplacing<float> oneContext (oneBlock);
                if (twoBands)
                    m.split2 (oneContext, juce::dsp::AudioBlock<float> (mLo), juce::dsp::AudioBlock<float> (mHi), upper, block);
                else
                    m.split3 (oneContext, juce::dsp::AudioBlock<float> (mLo), juce::dsp::AudioBlock<float> (mMid),
                              juce::dsp::AudioBlock<float> (mHi), lower, upper, block);
                for (int i = 0; i < block; ++i)
                {
                    const float bandSum = lo.getSample (ch, i) + mid.getSample (ch, i) + hi.getSample (ch, i);
                    // The gain is applied to the finished band sum here but inside the call on the
                    // sum road, so the two may round differently and get a small tolerance. The
                    // stereo and mono results share their arithmetic and must differ by exactly 0.
                    worstSum = std::max (worstSum, std::abs (bandSum * gain - s.getSample (ch, i)));
                    float d = std::abs (mLo.getSample (0, i) - lo.getSample (ch, i))
                              + std::abs (mHi.getSample (0, i) - hi.getSample (ch, i))
                              + std::abs (oneSum.getSample (0, i) - s.getSample (ch, i));
                    if (! twoBands)
                        d += std::abs (mMid.getSample (0, i) - mid.getSample (ch, i));
                    worstMono = std::max (worstMono, d);
                }
            }
        }
        EXPECT_LT (worstSum, 2e-6f) << twoBands;
        EXPECT_EQ (worstMono, 0.0f) << twoBands;
    }
}

namespace
{
// The sum road over a stereo signal in blocks; returns the two channels one after the other.
std::vector<float> runSum (BandSplitter& splitter, const std::vector<float> (&in)[2], bool threeBands, float lowerHz,
                           float upperHz)
{
    constexpr int blockSize = 512;
    const int total = (int) in[0].size();
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> out[2];
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, in[ch].data() + start, n);
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) n);
        if (threeBands)
            splitter.allPassSum3 (block, lowerHz, upperHz, n, 0.96f);
        else
            splitter.allPassSum2 (block, upperHz, n, 0.96f);
        for (int ch = 0; ch < 2; ++ch)
            out[ch].insert (out[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
    }
    // For 2048 input samples the right channel's sample i ends up at index 2048 + i. One vector
    // comparison then covers both channels.
    out[0].insert (out[0].end(), out[1].begin(), out[1].end());
    return out[0];
}
} // namespace

// A sample that is no number (or infinite) leaves every state it reached non-finite; they
// must restart from silence, so the next block sounds as from a splitter that never saw
// the signal, both for the bands and for the sum road.
TEST (BandSplitter, NonFiniteInputRestartsFromSilence)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    constexpr float lower = 300.0f, upper = 3000.0f;
    for (int threeBands = 0; threeBands < 2; ++threeBands)
        for (const float value : bad)
        {
            SCOPED_TRACE (testing::Message() << "three bands " << threeBands << ", " << value);
            BandSplitter used, fresh, usedSum, freshSum;
            // All four are settled first, so the glides are over and a difference later can come
            // only from the states the bad sample reached.
            for (auto* s : { &used, &fresh, &usedSum, &freshSum })
            {
                prepareAt (*s, 48000.0);
                settle (*s, threeBands != 0, lower, upper);
            }
            std::vector<float> hit[2] = { noise (512 * 4, 11), noise (512 * 4, 12) };
            // Index 1736 lies inside the fourth and last block, so valid samples follow it within
            // the same block and the probe starts a new one. Output of the hit block is discarded;
            // only recovery from the next block on is required.
            hit[0][512 * 3 + 200] = value;
            hit[1][512 * 3 + 200] = value;
            runSplit (used, hit, 512, threeBands != 0, lower, upper);
            runSum (usedSum, hit, threeBands != 0, lower, upper);

            std::vector<float> probe[2] = { noise (2048, 13), noise (2048, 14) };
            // The comparison is exact, and a NaN still circulating in a state would fail it even
            // if it affected a single sample.
            expectSameBands (runSplit (used, probe, 512, threeBands != 0, lower, upper),
                             runSplit (fresh, probe, 512, threeBands != 0, lower, upper));
            EXPECT_EQ (runSum (usedSum, probe, threeBands != 0, lower, upper),
                       runSum (freshSum, probe, threeBands != 0, lower, upper));
        }
}
