// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/DspBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
// Checks the shared DSP blocks against reference values computed here: closed-form exponentials,
// stated decibels, an exact low-pass response and the step response of cascaded one-poles. Signals
// come from sine or constant vectors, are cut into short blocks that the processors overwrite in
// place, and are then measured by projection, averaging or sample-by-sample comparison. Filter and
// smoother state has to carry over from block to block, so a test feeds its blocks in order
// through one object and builds a new object when it needs a fresh start.
constexpr double pi = 3.14159265358979323846;

// The phase is computed from the index and not accumulated, so it starts at zero and gathers no
// rounding error over long signals.
std::vector<float> sine (int n, double hz, double rate, float amplitude)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / rate);
    return v;
}

// Amplitude of the hz component of x[from..], by projection on sine and cosine.
double amplitudeAt (const std::vector<float>& x, double hz, double rate, int from)
{
    // Summing against both sine and cosine makes the result independent of phase, so a filter's
    // phase shift does not disturb the measured level.
    double s = 0.0, c = 0.0;
    const int n = (int) x.size() - from;
    for (int i = from; i < (int) x.size(); ++i)
    {
        s += x[(size_t) i] * std::sin (2.0 * pi * hz * i / rate);
        c += x[(size_t) i] * std::cos (2.0 * pi * hz * i / rate);
    }
    // Sine squared averages one half, hence the factor 2. The result is exact only over whole
    // cycles: 38400 samples of 50 Hz at 48 kHz hold 40 of them. The start index must lie below the
    // size, or n is not positive.
    return 2.0 * std::hypot (s, c) / n;
}

//==============================================================================
TEST (FastExp, CurveValuesAndRationalExponential)
{
    EXPECT_EQ (fastExpCurve20 (0.0f), 0.0f);
    // The ideal curve gives (sqrt(20) - 1) / 19 = 0.182744 here, while at 1 the approximation ends
    // at 0.99896, about 0.001 short of the ideal 1.
    EXPECT_NEAR (fastExpCurve20 (0.5f), 0.182744f, 2e-6f);
    EXPECT_NEAR (fastExpCurve20 (1.0f), 0.99896f, 2e-6f);

    // Rising all the way, and close to (20^x - 1) / 19 in between.
    float previous = -1.0f;
    for (int i = 0; i <= 100; ++i)
    {
        const float x = i / 100.0f;
        const float y = fastExpCurve20 (x);
        EXPECT_GT (y, previous) << x;
        EXPECT_NEAR (y, (std::pow (20.0, x) - 1.0) / 19.0, 1.2e-3) << x;
        previous = y;
    }

    EXPECT_EQ (rationalExp (0.0f), 1.0f);
    // A step of 0.25 is exact in binary, so the loop does reach 3.0. Dividing by the true
    // exponential makes the tolerance relative, 0.2 percent at both ends of the range.
    for (float g = -3.0f; g <= 3.0f; g += 0.25f)
        EXPECT_NEAR (rationalExp (g) / std::exp ((double) g), 1.0, 2e-3) << g;
}

//==============================================================================
struct FormantCase
{
    // The two indices handed to the lookup, followed by the three frequencies and three linear
    // gains it must return for them.
    int vowel, voice;
    float f[3], g[3];
};

class FormantLookup : public ::testing::TestWithParam<FormantCase>
{
};

TEST_P (FormantLookup, ReturnsRowAndGains)
{
    const auto c = GetParam();
    // No expected value is negative, so an entry the lookup fails to write shows up as -1.
    float f[3] = { -1, -1, -1 }, g[3] = { -1, -1, -1 };
    FormantTable::getFormants (c.vowel, c.voice, f, g);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (f[i], c.f[i]) << "formant " << i;
        EXPECT_EQ (g[i], c.g[i]) << "gain " << i;
    }
}

// Gains are linear: 0.446684 is -7 dB and 0.019953 is -34 dB. Results are compared exactly, so
// changing a table entry means changing its row here too.
INSTANTIATE_TEST_SUITE_P (
    Table, FormantLookup,
    ::testing::Values (FormantCase { 3, 1, { 590, 920, 2710 }, { 1.0f, 0.446684f, 0.019953f } },
                       FormantCase { 0, 0, { 730, 1090, 2440 }, { 0.891251f, 0.562341f, 0.039811f } },
                       FormantCase { 1, 2, { 690, 2610, 3570 }, { 0.841395f, 0.149624f, 0.066834f } },
                       FormantCase { 2, 1, { 430, 2480, 3070 }, { 0.841395f, 0.08414f, 0.053088f } },
                       FormantCase { 4, 2, { 560, 1410, 3310 }, { 0.891251f, 0.251189f, 0.019953f } },
                       // vowel outside 0..4 reads vowel 0
                       FormantCase { 5, 1, { 850, 1220, 2810 }, { 0.891251f, 0.562341f, 0.039811f } },
                       FormantCase { -1, 2, { 1030, 1370, 3170 }, { 0.891251f, 0.562341f, 0.039811f } },
                       FormantCase { 1000, 0, { 730, 1090, 2440 }, { 0.891251f, 0.562341f, 0.039811f } },
                       // voice outside 0..2 reads voice 0 rather than another row
                       FormantCase { 3, 3, { 570, 840, 2410 }, { 1.0f, 0.446684f, 0.019953f } },
                       FormantCase { 4, -1, { 440, 1020, 2240 }, { 0.891251f, 0.251189f, 0.019953f } }));

TEST (FormantTable, GainsAreTheStatedDecibels)
{
    // One row per vowel, read back through voice 0. For instance, a gain of 0.149624 gives 20
    // log10 = -16.5, the middle entry of vowel 1.
    const double db[5][3] = { { -1, -5, -28 }, { -1.5, -16.5, -23.5 }, { -1.5, -21.5, -25.5 }, { 0, -7, -34 }, { -1, -12, -34 } };
    for (int v = 0; v < 5; ++v)
    {
        float f[3], g[3];
        FormantTable::getFormants (v, 0, f, g);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (20.0 * std::log10 (g[i]), db[v][i], 1e-3) << "vowel " << v << " formant " << i;
    }
}

//==============================================================================
// RBJ low-pass, 1 kHz, Q 0.7071 at 48 kHz, and its exact magnitude response.
struct LowPass
{
    double b0, b1, b2, a1, a2;

    // All coefficients are divided by a0, so the leading feedback term is 1 and is not stored. At
    // 0 Hz the b terms sum to the same value as 1 + a1 + a2, which gives unit gain there.
    LowPass (double fc, double q, double rate)
    {
        const double w = 2.0 * pi * fc / rate, alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = (1.0 - std::cos (w)) / 2.0 / a0;
        b1 = (1.0 - std::cos (w)) / a0;
        b2 = b0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    // Evaluates the transfer function on the unit circle, with z1 as a delay of one sample; a1 and
    // a2 are therefore added in the denominator.
    double magnitude (double hz, double rate) const
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / rate), z2 = z1 * z1;
        return std::abs ((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
    }
};

TEST (MultiChannelBiquad, MatchesKnownLowPassResponseOnBothChannels)
{
    const double rate = 48000.0;
    const LowPass lp (1000.0, 0.70710678, rate);
    // At its cut-off this low-pass has a gain equal to Q. Checking that first confirms the
    // reference before the filter is judged by it.
    ASSERT_NEAR (lp.magnitude (1000.0, rate), 0.70710678, 1e-6);

    for (double hz : { 50.0, 300.0, 1000.0, 3000.0, 12000.0 })
    {
        // A new filter for each frequency keeps the ringing of the previous one out of the
        // measurement.
        MultiChannelBiquad bq;
        bq.b0 = (float) lp.b0;
        bq.b1 = (float) lp.b1;
        bq.b2 = (float) lp.b2;
        bq.a1 = (float) lp.a1;
        bq.a2 = (float) lp.a2;

        const int n = 48000;
        // The channels differ in level, so mixed-up channel state would show. The third holds only
        // 512 samples, which is why it may be passed with the first block alone: a later start
        // would point past its end.
        std::vector<float> left = sine (n, hz, rate, 0.5f), right = sine (n, hz, rate, 0.25f), third (512, 0.7f);
        float* channels[3] = { left.data(), right.data(), third.data() };
        for (int start = 0; start < n; start += 512)
        {
            // The first block carries a third channel, which must stay as it is.
            juce::dsp::AudioBlock<float> block (channels, start == 0 ? 3 : 2, (size_t) start, (size_t) std::min (512, n - start));
            bq.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        // Measured over a whole number of cycles after the filter has settled.
        const double expected = lp.magnitude (hz, rate);
        // Skipping 9600 samples gives the filter 0.2 s to settle. Dividing by the input amplitude
        // turns the level into a gain.
        EXPECT_NEAR (amplitudeAt (left, hz, rate, 9600) / 0.5, expected, 1e-3) << hz << " Hz";
        EXPECT_NEAR (amplitudeAt (right, hz, rate, 9600) / 0.25, expected, 1e-3) << hz << " Hz";
        for (float v : third)
            ASSERT_EQ (v, 0.7f); // a third channel is left alone
    }
}

TEST (MultiChannelBiquad, UnitGainPassesAndTailsFlushToZero)
{
    // No coefficient is set here, so this relies on the filter's defaults passing every sample
    // through unchanged.
    MultiChannelBiquad pass;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (256), original;
    for (auto& v : x)
        v = dist (rng);
    original = x;
    float* ch = x.data();
    juce::dsp::AudioBlock<float> block (&ch, 1, 256);
    pass.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_EQ (x, original);

    // A resonant filter rings after an impulse, then falls silent exactly.
    const LowPass lp (200.0, 4.0, 48000.0);
    MultiChannelBiquad bq;
    bq.b0 = (float) lp.b0;
    bq.b1 = (float) lp.b1;
    bq.b2 = (float) lp.b2;
    bq.a1 = (float) lp.a1;
    bq.a2 = (float) lp.a2;
    std::vector<float> y (256, 0.0f);
    y[0] = 1.0f;
    float* yp = y.data();
    juce::dsp::AudioBlock<float> yb (&yp, 1, 256);
    bq.process (juce::dsp::ProcessContextReplacing<float> (yb));
    // Proves the impulse left something in the state, without which the zero checks below would
    // show nothing.
    EXPECT_NE (bq.s1[0], 0.0f);
    for (int k = 0; k < 400; ++k)
    {
        // Output replaces input in the same buffer, so it must be cleared each time or the filter
        // would be fed its own ringing. The 400 blocks make 102400 samples, a little over two
        // seconds.
        std::fill (y.begin(), y.end(), 0.0f);
        bq.process (juce::dsp::ProcessContextReplacing<float> (yb));
    }
    EXPECT_EQ (bq.s1[0], 0.0f);
    EXPECT_EQ (bq.s2[0], 0.0f);
    for (float v : y)
        ASSERT_EQ (v, 0.0f);
}

//==============================================================================
TEST (RmsDetector, SettlesAtTheRmsOfASineAndDecaysToZero)
{
    const double rate = 48000.0;
    for (auto [hz, amplitude] : { std::pair { 1000.0, 0.8f }, std::pair { 110.0, 0.25f } })
    {
        RmsDetector det;
        // At 48 kHz this is 1 - exp(-1/2400), about 0.000417 per sample.
        det.b = 1.0f - std::exp (-1.0f / (0.05f * (float) rate)); // 50 ms averaging
        auto x = sine ((int) rate, hz, rate, amplitude);
        std::vector<float> untouched (x.size(), 0.3f);
        float* channels[2] = { x.data(), untouched.data() };
        // The detector writes its level over channel 0, so x holds RMS values afterwards. Blocks
        // have a fixed length of 480, which must divide the signal: 48000 samples make exactly
        // 100.
        for (size_t start = 0; start < x.size(); start += 480)
            det.process (juce::dsp::AudioBlock<float> (channels, 2, start, 480));

        double mean = 0.0;
        float lo = 10.0f, hi = 0.0f;
        // The last 9600 samples hold 200 cycles at 1000 Hz and 22 at 110 Hz, so ripple averages
        // out of the mean. The 0.8 s before them are 16 averaging times, enough to settle.
        for (size_t i = x.size() - 9600; i < x.size(); ++i)
        {
            mean += x[i];
            lo = std::min (lo, x[i]);
            hi = std::max (hi, x[i]);
        }
        mean /= 9600.0;
        // A sine's RMS is its peak over the square root of 2: 0.8 gives about 0.566.
        const double rms = amplitude / std::sqrt (2.0);
        EXPECT_NEAR (mean, rms, 0.005 * rms) << hz << " Hz";
        EXPECT_LT (hi - lo, 0.05 * rms) << hz << " Hz ripple";
        EXPECT_EQ (untouched[0], 0.3f);

        std::vector<float> silence (480, 0.0f);
        float* sp = silence.data();
        // These 3 s are 60 averaging times. A plain exponential decay would still leave a value a
        // float can represent, so the exact zero below requires the tail to be cut off.
        for (int k = 0; k < 300; ++k)
        {
            std::fill (silence.begin(), silence.end(), 0.0f);
            det.process (juce::dsp::AudioBlock<float> (&sp, 1, 480));
        }
        EXPECT_EQ (det.y, 0.0f);
        EXPECT_EQ (silence.back(), 0.0f);
    }
}

//==============================================================================
std::vector<float> runSmoother (SmoothTwoPoleAdaptiveState& st, std::vector<float> left, std::vector<float> right,
                                std::vector<float>* rightOut = nullptr)
{
    // Both vectors are by-value copies smoothed in place, so the caller's input survives. They
    // must be equally long, since the left one alone sets the block lengths. The state stays with
    // the caller and carries across blocks.
    float* channels[2] = { left.data(), right.data() };
    for (size_t start = 0; start < left.size(); start += 100)
    {
        const auto n = std::min<size_t> (100, left.size() - start);
        smoothTwoPoleAdaptive (st, juce::dsp::AudioBlock<float> (channels, 2, start, n));
    }
    if (rightOut != nullptr)
        *rightOut = right;
    return left;
}

TEST (SmoothTwoPoleAdaptive, FixedCoefficientIsTwoCascadedOnePoles)
{
    SmoothTwoPoleAdaptiveState st;
    // With no adaptive share the coefficient stays at base, which makes the closed form below
    // applicable.
    st.k = 0.0f;
    st.base = 0.01f;
    std::vector<float> rightOut;
    const auto out = runSmoother (st, std::vector<float> (2000, 1.0f), std::vector<float> (2000, -2.0f), &rightOut);

    // Step response of two equal one-poles: 1 - r^n (1 + n c), r = 1 - c.
    const double c = 0.01, r = 1.0 - c;
    for (int n = 1; n <= 2000; ++n)
    {
        // After one sample this is 1 - 0.99 * 1.01 = 0.0001, the square of c, as two poles in a
        // row must give. The right channel is fed -2 and has to follow the same curve scaled by
        // -2.
        const double expected = 1.0 - std::pow (r, n) * (1.0 + n * c);
        ASSERT_NEAR (out[(size_t) n - 1], expected, 1e-5) << n;
        ASSERT_NEAR (rightOut[(size_t) n - 1], -2.0 * expected, 2e-5) << n;
    }

    // The coefficient stops at 1: the input passes straight through, no overshoot.
    SmoothTwoPoleAdaptiveState open;
    open.base = 3.0f;
    std::vector<float> wave (300);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::sin (0.05f * (float) i);
    const auto passed = runSmoother (open, wave, wave);
    for (size_t i = 0; i < wave.size(); ++i)
        ASSERT_NEAR (passed[i], wave[i], 1e-6) << i;
}

TEST (SmoothTwoPoleAdaptive, LargeJumpsMoveFasterThanTheBaseRate)
{
    // The dual comb's delay-time setting: 1 Hz base at 44.1 kHz, sensitivity 8.
    const double t0 = std::tan (pi / 44100.0);
    // About 0.000142 per sample.
    const float base = (float) (2.0 * t0 / (1.0 + t0));

    auto samplesToReach = [] (const std::vector<float>& y, float level) {
        for (size_t i = 0; i < y.size(); ++i)
            if (y[i] >= level)
                return (int) i;
        // A level never reached counts as the full length, so an adaptive run that stalls fails
        // the comparison below.
        return (int) y.size();
    };

    for (float jump : { 0.03f, 0.3f })
    {
        SmoothTwoPoleAdaptiveState fixed, adaptive;
        fixed.base = adaptive.base = base;
        adaptive.k = 8.0f;
        // Both poles of both channels start settled at 0.001, so the distance to the target is
        // exactly the jump.
        for (auto* st : { &fixed, &adaptive })
            st->s1[0] = st->s2[0] = st->s1[1] = st->s2[1] = 0.001f;

        const std::vector<float> target (44100 * 4, 0.001f + jump);
        const auto slow = runSmoother (fixed, target, target);
        const auto fast = runSmoother (adaptive, target, target);

        // The level at 99 percent of the way: 0.298 for the jump of 0.3.
        const float level = 0.001f + 0.99f * jump;
        const int slowN = samplesToReach (slow, level), fastN = samplesToReach (fast, level);
        // The adaptive run must need less than a quarter of the samples, for the small jump as
        // well as the large one.
        EXPECT_LT (fastN * 4, slowN) << jump;
        for (float v : fast)
            ASSERT_LE (v, 0.001f + jump + 1e-6f); // no overshoot
    }
}

//==============================================================================
TEST (CombLine, HalfSecondBuffersAndReset)
{
    CombLine line;
    EXPECT_EQ (line.sampleRate, 44100.0f);
    EXPECT_EQ (line.delayWhole, 1000);
    EXPECT_EQ (line.lastDelay, 0.003f);
    EXPECT_EQ (line.state[0], 0.0f);
    EXPECT_EQ (line.state[1], 0.0f);

    // Each length is half a second at the rate used. A rate of 500 is raised to 1000, giving 500
    // samples. The same object is prepared repeatedly, so its buffer must also follow a falling
    // rate.
    for (auto [rate, rateUsed, length] : { std::tuple { 48000.0, 48000.0f, 24000 }, std::tuple { 44100.0, 44100.0f, 22050 },
                                           std::tuple { 500.0, 1000.0f, 500 } })
    {
        line.prepare (rate);
        EXPECT_EQ (line.sampleRate, rateUsed);
        // Asserted, because the loops below index both channels up to this length.
        ASSERT_EQ (line.buffer.getNumChannels(), 2u);
        ASSERT_EQ (line.buffer.getNumSamples(), (size_t) length);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < line.buffer.getNumSamples(); ++i)
                ASSERT_EQ (line.buffer.getSample ((int) ch, (int) i), 0.0f);
    }

    line.prepare (48000.0);
    // Contents and state are made non-zero so that the clearing by reset can be seen.
    line.buffer.fill (0.5f);
    line.state[0] = 0.2f;
    line.state[1] = -0.2f;
    line.writePosition[0] = 17;
    // Differs from the initial 1000, so a reset that restored the default would be noticed.
    line.delayWhole = 321;
    line.reset();
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < line.buffer.getNumSamples(); ++i)
            ASSERT_EQ (line.buffer.getSample ((int) ch, (int) i), 0.0f);
    EXPECT_EQ (line.state[0], 0.0f);
    EXPECT_EQ (line.state[1], 0.0f);
    EXPECT_EQ (line.delayWhole, 321); // the filter's own read state is left to it
}
} // namespace
