// Every wiring at every common sample rate and at odd block sizes, crossovers at the
// extremes, and wiring changes at every block.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>


using namespace zvtest;

namespace
{
struct Wiring
{
    int mode, midPosition, routing;
};
const Wiring wirings[] = { { 2, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 1, 2, 0 }, { 0, 0, 0 },
                           { 0, 0, 1 }, { 0, 0, 2 }, { 0, 0, 3 }, { 0, 0, 4 }, { 3, 0, 0 } };
} // namespace

// Finite and bounded: a sine burst, then silence. Crossovers at both ends of their range; at
// low rates the top one lies beyond Nyquist unless it is limited. Run without the
// processor's denormal flushing, the silence must still end in exact zeros: the filters'
// flush leaves no subnormal tail that keeps costing time. (While a filter decays, subnormals
// can appear inside a block; the processor's flush-to-zero covers that.)
TEST (EngineRobustness, EveryWiringRateAndOddBlockSize)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (int blockSize : { 1, 7, 127, 509 })
            for (float crossover : { 0.0f, 1.0f })
                for (const auto& w : wirings)
                {
                    EngineRig r (rate, blockSize);
                    r.set ("Z_a", w.mode);
                    r.set ("Z_g", w.midPosition);
                    r.set ("Z_h", w.routing);
                    r.set ("Z_d", crossover);
                    r.set ("Z_e", 1.0f - crossover);
                    r.set ("Z_k", crossover);
                    r.setChain (0, "93013");
                    r.setChain (1, "91150");
                    r.setChain (2, "93007 91080");
                    const auto burst = r.samples (0.05);
                    const double hz = 0.3 * rate; // near the top crossover
                    auto out = r.run (r.samples (0.25), [&] (juce::int64 i)
                                      { return i < burst ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate) : 0.0f; });
                    int bad = 0, tail = 0;
                    float peak = 0;
                    for (size_t i = 0; i < out.size(); ++i)
                    {
                        bad += ! std::isfinite (out[i]);
                        tail += i >= (size_t) r.samples (0.2) && out[i] != 0.0f;
                        peak = std::max (peak, std::abs (out[i]));
                    }
                    ASSERT_EQ (bad, 0) << "rate " << rate << " block " << blockSize << " mode " << w.mode << "/" << w.midPosition
                                       << "/" << w.routing << " crossover " << crossover;
                    ASSERT_LT (peak, 2.0f) << "rate " << rate << " block " << blockSize << " mode " << w.mode << "/"
                                           << w.midPosition << "/" << w.routing << " crossover " << crossover;
                    ASSERT_EQ (tail, 0) << "rate " << rate << " block " << blockSize << " mode " << w.mode << "/"
                                        << w.midPosition << "/" << w.routing << " crossover " << crossover;
                }
}

// Band mode and routing changed at every block under a steady sine: no sample beyond twice
// the input's peak.
TEST (EngineRobustness, WiringChangedEveryBlockStaysBounded)
{
    for (int blockSize : { 32, 113, 512 })
        for (double hz : { 80.0, 700.0, 6000.0 })
        {
            const double rate = 48000.0;
            EngineRig r (rate, blockSize);
            juce::Random random (blockSize + (int) hz);
            const float peakIn = 0.5f;
            float peak = 0;
            for (int b = 0; b < 2000; ++b)
            {
                r.set ("Z_a", random.nextInt (3));
                r.set ("Z_g", random.nextInt (2));
                r.set ("Z_h", random.nextInt (4));
                auto out = r.run (blockSize, [&] (juce::int64 i)
                                  { return peakIn * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate); });
                for (float v : out)
                    peak = std::max (peak, std::abs (v));
            }
            EXPECT_LE (peak, 2.0f * peakIn) << "block " << blockSize << " at " << hz << " Hz";
        }
}

// The same bound for the simplest switching: three bands, a few blocks of two bands, a block
// of one band, three bands again. Crossover A runs at another cutoff in two bands, while
// crossover B and the high band's all-pass sit idle: resuming three bands with those old
// states gave peaks of 1.03 to 1.76 from a 0.5 sine.
TEST (EngineRobustness, ReturnToThreeBandsStaysBounded)
{
    struct Case
    {
        const char* what;
        int twoBandBlocks, oneBandBlocks;
        double hz;
    };
    const Case cases[] = {
        { "two bands, then three", 7, 0, 200.0 },
        { "two bands, one band, then three", 7, 1, 200.0 },
        { "two bands, one band, then three, at 80 Hz", 12, 8, 80.0 },
        { "one band, then three", 0, 14, 80.0 },
    };
    constexpr int blockSize = 113;
    for (const auto& c : cases)
    {
        EngineRig r (48000.0, blockSize);
        auto sine = [&] (juce::int64 i) { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * c.hz * (double) i / 48000.0); };
        r.set ("Z_a", 2);
        r.run (r.samples (0.3), sine);
        r.set ("Z_a", 1);
        r.run (blockSize * c.twoBandBlocks, sine);
        r.set ("Z_a", 0);
        r.run (blockSize * c.oneBandBlocks, sine);
        r.set ("Z_a", 2);
        const auto out = r.run (blockSize, sine);
        float peak = 0;
        for (float v : out)
            peak = std::max (peak, std::abs (v));
        EXPECT_LE (peak, 1.0f) << c.what;
    }
}
