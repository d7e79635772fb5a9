// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BiquadDesign.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The floor of 1e-12 limits the result to -240 dB, so a perfect zero such as the centre of a notch
// gives a finite number and not minus infinity.
double db (double x) { return 20.0 * std::log10 (juce::jmax (x, 1.0e-12)); }

// JUCE's own maker for the same design, evaluated with JUCE's magnitude function.
juce::dsp::IIR::Coefficients<double>::Ptr reference (int type, double rate, double f, double q, double g)
{
    using C = juce::dsp::IIR::Coefficients<double>;
    // Only the shelves and the peak take the gain, a linear factor: 3.1623 is +10 dB. The high
    // shelf is served by the default branch, so each path returns a design.
    switch (type)
    {
        case biquad::lowPass: return C::makeLowPass (rate, f, q);
        case biquad::bandPass: return C::makeBandPass (rate, f, q);
        case biquad::highPass: return C::makeHighPass (rate, f, q);
        case biquad::notch: return C::makeNotch (rate, f, q);
        case biquad::lowShelf: return C::makeLowShelf (rate, f, q, g);
        case biquad::peak: return C::makePeakFilter (rate, f, q, g);
        default: return C::makeHighShelf (rate, f, q, g);
    }
}

// Magnitude of the running filter, measured from its impulse response.
double measured (biquad::StereoFilter& filter, double hz, double rate)
{
    std::vector<float> h (16384, 0.0f);
    h[0] = 1.0f;
    float* channels[] { h.data() };
    filter.process (juce::dsp::AudioBlock<float> (channels, 1, h.size()));
    std::complex<double> acc {};
    for (size_t i = 0; i < h.size(); ++i)
        acc += (double) h[i] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
    return std::abs (acc);
}
} // namespace

TEST (BiquadDesign, EveryTypeMatchesJuceMakersAndTheRunningFilter)
{
    struct Case { int type; double f, q, gain; };
    const Case cases[] { { biquad::lowPass, 1000.0, 0.7071, 1.0 }, { biquad::lowPass, 150.0, 4.0, 1.0 },
                         { biquad::bandPass, 2500.0, 2.0, 1.0 },  { biquad::highPass, 300.0, 0.5, 1.0 },
                         { biquad::notch, 4000.0, 1.0, 1.0 },     { biquad::lowShelf, 200.0, 0.75, 3.1623 },
                         { biquad::peak, 1200.0, 0.71, 0.3162 },  { biquad::highShelf, 8000.0, 0.75, 2.0 },
                         { biquad::highShelf, 12000.0, 0.9, 0.25 } };
    for (double rate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            biquad::Coefficients ours;
            ASSERT_TRUE (biquad::design (ours, c.type, rate, c.f, c.q, c.gain));
            // The two are compared by response and not by coefficient, so a different scaling by
            // a0 does not matter.
            const auto ref = reference (c.type, rate, c.f, c.q, c.gain);
            biquad::StereoFilter filter;
            filter.set (ours);
            for (double hz : { 40.0, 200.0, 1000.0, 3000.0, 10000.0, 18000.0 })
            {
                SCOPED_TRACE (juce::String (c.type) + " @" + juce::String (rate) + " " + juce::String (hz) + " Hz");
                const double want = db (ref->getMagnitudeForFrequency (hz, rate));
                EXPECT_NEAR (db (biquad::magnitude (ours, hz, rate)), want, 0.01);
                // A fixed float error weighs more in dB the weaker the output is. Below -40 dB
                // only the formula is compared, and the running filter is left out.
                if (want > -40.0)
                    EXPECT_NEAR (db (measured (filter, hz, rate)), want, 0.1);
            }
        }
}

TEST (BiquadDesign, CornersAtOrAboveNyquistStayStableWithoutAllocating)
{
    // The count is read straight after the loops, before the last design call, so it covers just
    // the designs in between.
    zvtest::ScopedAllocationCounter counter;
    for (double rate : { 22050.0, 32000.0 })
        for (int type = 0; type < biquad::numTypes; ++type)
            for (double f : { 0.45 * rate, 0.5 * rate, rate, 1.0e9, std::nan (""), -5.0 })
            {
                biquad::Coefficients c;
                ASSERT_TRUE (biquad::design (c, type, rate, f, 10.0, 4.0));
                // Stable: both poles inside the unit circle (|a2| < 1, |a1| < 1 + a2, normalised).
                const double a1 = c.a1 / c.a0, a2 = c.a2 / c.a0;
                EXPECT_LT (std::abs (a2), 1.0) << type << " " << f;
                EXPECT_LT (std::abs (a1), 1.0 + a2) << type << " " << f;
                // A first-order section has its single pole at -a1 / a0, so that ratio alone
                // decides whether it is stable.
                for (auto lp : { biquad::firstOrderLowPass (rate, f), biquad::firstOrderHighPass (rate, f) })
                    EXPECT_LT (std::abs (lp.a1 / lp.a0), 1.0);
            }
    EXPECT_EQ (counter.allocations(), 0);
    biquad::Coefficients untouched;
    // Type 7 is outside the valid range. The call must report failure and leave the coefficients
    // at their defaults, where b0 is 1.
    EXPECT_FALSE (biquad::design (untouched, 7, 48000.0, 1000.0, 1.0));
    EXPECT_EQ (untouched.b0, 1.0);
}
