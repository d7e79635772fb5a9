// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BlockDryWetMixer.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Block = juce::dsp::AudioBlock<float>;
using ConstBlock = juce::dsp::AudioBlock<const float>;
using Rule = BlockDryWetMixer::MixingRule;

constexpr double pi = juce::MathConstants<double>::pi;

// The channel index is added to the phase in radians, so channel 1 runs one radian ahead of
// channel 0 and swapped or copied channels show up in a comparison.
juce::AudioBuffer<float> sine (int channels, int length, double cyclesPerSample, double phase = 0.0)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, (float) std::sin (2.0 * pi * cyclesPerSample * i + phase + ch));
    return b;
}

// A fixed seed makes the signal repeatable from run to run. One generator fills the channels in
// turn, so channel 1 continues the random sequence where channel 0 ended and the two differ.
juce::AudioBuffer<float> noise (int channels, int length, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, dist (gen));
    return b;
}

juce::AudioBuffer<float> constant (int channels, int length, float value)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, length);
    return b;
}

// One owner step: push the dry input, then mix the wet block of the same length in place.
void step (BlockDryWetMixer& m, const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet, int start, int length)
{
    // The push has to come first, because the mix takes its dry samples out of what is stored.
    // Both sub-blocks refer to the callers' buffers, so the mix overwrites that part of wet.
    m.pushDrySamples (ConstBlock (dry).getSubBlock ((size_t) start, (size_t) length));
    m.mixWetSamples (Block (wet).getSubBlock ((size_t) start, (size_t) length));
}

// Runs whole signals through the mixer in owner-sized steps; returns the mixed output.
juce::AudioBuffer<float> run (BlockDryWetMixer& m, const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet, int blockSize)
{
    // Mixing works in place, so the wet input is copied and the caller's buffer stays as it was
    // for later comparison.
    juce::AudioBuffer<float> out (wet);
    // The last step is cut to what is left: 300 samples in steps of 64 give four full steps and
    // one of 44.
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
        step (m, dry, out, start, juce::jmin (blockSize, out.getNumSamples() - start));
    return out;
}

// Plain dot product, summed in double so that rounding over a block stays far below the tolerances
// used on the gains. Divided by a signal's product with itself, it gives that signal's gain in the
// output.
double correlate (const float* a, const float* b, int length)
{
    double s = 0.0;
    for (int i = 0; i < length; ++i)
        s += (double) a[i] * (double) b[i];
    return s;
}
} // namespace

//==============================================================================
struct RuleCase
{
    // Held as an int and not as the enum so that a case can pass numbers that name no rule, such
    // as -3 or 42.
    int rule;
    float mix;
    double wetGain, dryGain;
};

class BlockDryWetMixerRule : public ::testing::TestWithParam<RuleCase>
{
};

// Since the output is wetGain * wet + dryGain * dry and the two sines are orthogonal, correlating
// the output with one of them cancels the other. Each gain can then be read from the mixed signal
// without access to the mixer's internals.
TEST_P (BlockDryWetMixerRule, SettledGainsMeasuredOnOrthogonalSines)
{
    const auto c = GetParam();
    constexpr int block = 480; // 10 and 25 whole cycles at 48 kHz: the two sines are orthogonal
    const auto wet = sine (2, block, 1000.0 / 48000.0);
    const auto dry = sine (2, block, 2500.0 / 48000.0, 0.3);

    // The lent ring holds exactly one block, which is enough because each step pushes a block and
    // mixes it out again.
    juce::AudioBuffer<float> store (2, block);
    BlockDryWetMixer m (128);
    m.prepare ({ 48000.0, (juce::uint32) block, 2 });
    m.setDryBlock (Block (store));
    m.setMixingRule (c.rule);
    // Set after prepare, so the gains glide to the new mix and the measurement has to wait for the
    // ramp to end.
    m.setWetMixProportion (c.mix);

    juce::AudioBuffer<float> out;
    // Six blocks make 2880 samples. The ramp fills blocks 0 to 4, since 5 * 480 = 2400, and the
    // measurement uses what block 5 leaves in out.
    for (int b = 0; b < 6; ++b) // 2400-sample ramp, then one settled block
    {
        // The previous step replaced the contents of out with the mix, so the wet signal has to be
        // restored before each step or the gains would multiply up.
        out.makeCopyOf (wet);
        step (m, dry, out, 0, block);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* o = out.getReadPointer (ch);
        // With the dry part cancelled, this is (wetGain * wet·wet) / (wet·wet), which leaves the
        // wet gain. It is computed per channel because the channels carry different phases.
        const double measuredWet = correlate (o, wet.getReadPointer (ch), block) / correlate (wet.getReadPointer (ch), wet.getReadPointer (ch), block);
        const double measuredDry = correlate (o, dry.getReadPointer (ch), block) / correlate (dry.getReadPointer (ch), dry.getReadPointer (ch), block);
        EXPECT_NEAR (measuredWet, c.wetGain, 2e-5) << "rule " << c.rule << " mix " << c.mix << " ch " << ch;
        EXPECT_NEAR (measuredDry, c.dryGain, 2e-5) << "rule " << c.rule << " mix " << c.mix << " ch " << ch;

        // Nothing but the two scaled inputs is left in the output.
        double residual = 0.0;
        // The two correlations cannot see a component that is orthogonal to both sines, such as an
        // offset or distortion. Subtracting the expected mix sample by sample exposes it, and the
        // largest deviation is kept.
        for (int i = 0; i < block; ++i)
            residual = std::max (residual, std::abs (o[i] - c.wetGain * wet.getSample (ch, i) - c.dryGain * dry.getSample (ch, i)));
        EXPECT_LT (residual, 2e-5) << "rule " << c.rule << " mix " << c.mix;
    }
}

// At mix 0.2 the rules separate: rule 2 gives sin(18°) = 0.309 and cos(18°) = 0.951, rule 3 raises
// those to the power 1.5, and rule 4 squares them. Rule 5 gives sqrt(0.2) and sqrt(0.8), rule 6
// the power 0.75 of 0.2 and 0.8. The unknown rule 42 expects 0.2 and 0.5, which fits each share
// being capped at one half. Finite proportions are clamped to 0..1, while NaN and both infinities
// count as fully wet, so minus infinity does not behave like -0.4.
INSTANTIATE_TEST_SUITE_P (BlockDryWetRules, BlockDryWetMixerRule,
                          ::testing::Values (
                              // rule, mix, wet gain, dry gain
                              RuleCase { 0, 0.5f, 0.5, 0.5 },
                              RuleCase { 1, 0.5f, 1.0, 1.0 },
                              RuleCase { 2, 0.5f, 0.7071068, 0.7071068 },
                              RuleCase { 3, 0.5f, 0.5946036, 0.5946036 },
                              RuleCase { 4, 0.5f, 0.5, 0.5 },
                              RuleCase { 5, 0.5f, 0.7071068, 0.7071068 },
                              RuleCase { 6, 0.5f, 0.5946036, 0.5946036 },
                              RuleCase { 7, 0.5f, 0.5, 0.5 },
                              RuleCase { -3, 0.5f, 0.5, 0.5 },
                              // an uneven mix tells the dry gain from the wet one
                              RuleCase { 0, 0.2f, 0.2, 0.8 },
                              RuleCase { 1, 0.2f, 0.4, 1.0 },
                              RuleCase { 2, 0.2f, 0.3090170, 0.9510565 },
                              RuleCase { 3, 0.2f, 0.1717804, 0.9274905 },
                              RuleCase { 4, 0.2f, 0.0954915, 0.9045085 },
                              RuleCase { 5, 0.2f, 0.4472136, 0.8944272 },
                              RuleCase { 6, 0.2f, 0.2990698, 0.8458970 },
                              RuleCase { 42, 0.2f, 0.2, 0.5 },
                              // out-of-range and non-finite proportions
                              RuleCase { 0, 1.7f, 1.0, 0.0 },
                              RuleCase { 0, -0.4f, 0.0, 1.0 },
                              RuleCase { 0, std::numeric_limits<float>::quiet_NaN(), 1.0, 0.0 },
                              RuleCase { 5, std::numeric_limits<float>::infinity(), 1.0, 0.0 },
                              RuleCase { 5, -std::numeric_limits<float>::infinity(), 1.0, 0.0 }));

//==============================================================================
class BlockDryWetMixerRing : public ::testing::TestWithParam<int>
{
};

// Checks the wrap twice: first by looking straight into the lent buffer after the push, then by
// reading the samples back through a mix that has to cross the same edge.
TEST_P (BlockDryWetMixerRing, WrappedPushReadsBackInOrder)
{
    constexpr int capacity = 256;
    juce::AudioBuffer<float> store (2, capacity);
    store.clear();

    BlockDryWetMixer m (GetParam());
    // The mix is set before prepare here, so no ramp runs and the dry samples can be compared for
    // exact equality.
    m.setWetMixProportion (0.0f); // snapped by prepare: dry at unity, wet silent
    m.prepare ({ 48000.0, capacity, 2 });
    m.setDryBlock (Block (store));

    // Bring the read position to C - 30 with an empty ring.
    auto lead = noise (2, capacity - 30, 1);
    // The lead-in is pushed and mixed in full, 226 samples, which moves both ring positions
    // forward and leaves nothing stored. Only 30 slots then remain before the end of the ring.
    auto leadOut = constant (2, capacity - 30, 0.0f);
    step (m, lead, leadOut, 0, capacity - 30);
    ASSERT_EQ (m.getNumStoredSamples(), 0u);

    // Whole numbers are exact in float, and each one names its place: channel 0 holds 1 to 100,
    // channel 1 holds 1001 to 1100. A misplaced sample therefore shows where it came from.
    juce::AudioBuffer<float> ramp (2, 100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 100; ++i)
            ramp.setSample (ch, i, (float) (1 + i + 1000 * ch));

    m.pushDrySamples (ConstBlock (ramp));
    EXPECT_EQ (m.getNumStoredSamples(), 100u);
    for (int ch = 0; ch < 2; ++ch)
    {
        // The first 30 samples fill slots 226 to 255, and the other 70 continue at slot 0, so ramp
        // sample 30 is expected in slot 0 and sample 99 in slot 69.
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ (store.getSample (ch, capacity - 30 + i), ramp.getSample (ch, i)) << "end of ring, " << i;
        for (int i = 30; i < 100; ++i)
            EXPECT_EQ (store.getSample (ch, i - 30), ramp.getSample (ch, i)) << "start of ring, " << i;
    }

    auto out = noise (2, 100, 2); // the wet signal is muted at mix 0
    // One call has to gather both pieces in order, 30 samples from the end of the ring and 70 from
    // its start.
    m.mixWetSamples (Block (out));
    EXPECT_EQ (m.getNumStoredSamples(), 0u);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (out.getSample (ch, i), ramp.getSample (ch, i)) << "ch " << ch << " sample " << i;
}

// Latency 0 copies into the ring; otherwise the samples pass the (zero) delay line.
INSTANTIATE_TEST_SUITE_P (BlockDryWetMaxLatency, BlockDryWetMixerRing, ::testing::Values (0, 128, 512));

//==============================================================================
TEST (BlockDryWetMixer, TruncatedPushAndPartialMixesKeepOrder)
{
    // The length of the lent block sets the ring's capacity, here 64 samples, so the push of 100
    // below must be cut.
    juce::AudioBuffer<float> store (1, 64);
    BlockDryWetMixer m (0);
    m.setWetMixProportion (0.0f);
    m.prepare ({ 48000.0, 64, 1 });
    m.setDryBlock (Block (store));

    juce::AudioBuffer<float> in (1, 100);
    // Values start at 1 so that a stored sample can be told from the 0 that stands for missing dry
    // signal.
    for (int i = 0; i < 100; ++i)
        in.setSample (0, i, (float) (i + 1));

    m.pushDrySamples (ConstBlock (in)); // only 64 fit
    EXPECT_EQ (m.getNumStoredSamples(), 64u);

    struct Read
    {
        // dryLength is how many samples of the read still find stored dry signal; it is smaller
        // than length only when the ring runs out.
        int length, firstValue, dryLength;
    };
    // A mix longer than what is stored leaves its tail without dry signal.
    const Read reads[] = { { 40, 1, 40 }, { 10, 41, 10 }, { 30, 51, 14 } };
    // The reads consume 40 + 10 + 14 = 64 samples. The last one asks for 30 but finds only the
    // values 51 to 64, so its final 16 samples keep the silent wet input.
    for (const auto& r : reads)
    {
        auto out = constant (1, r.length, 0.0f);
        m.mixWetSamples (Block (out));
        for (int i = 0; i < r.length; ++i)
            EXPECT_EQ (out.getSample (0, i), i < r.dryLength ? (float) (r.firstValue + i) : 0.0f) << r.firstValue << " + " << i;
    }
    EXPECT_EQ (m.getNumStoredSamples(), 0u);
}

//==============================================================================
struct LatencyCase
{
    // The latency is a float so that NaN and the infinities can be passed, while the resulting lag
    // is a whole number of samples.
    float latency;
    int blockSize;
    int expectedLag;
};

class BlockDryWetMixerLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// With the mix fully dry and settled, the output is the delayed dry input alone. Comparing each
// sample exactly catches a wrong lag as well as any smearing of the impulse or leak of the wet
// noise.
TEST_P (BlockDryWetMixerLatency, ImpulseInDryPathLagsByLatency)
{
    const auto c = GetParam();
    constexpr int length = 1024, impulseAt = 37;

    // The ring is only one block long, even for a lag of 64 with a block size of 1. The delayed
    // samples must therefore live inside the mixer and not in the lent storage.
    juce::AudioBuffer<float> store (2, c.blockSize);
    BlockDryWetMixer m (128);
    m.setWetMixProportion (0.0f);
    m.prepare ({ 48000.0, (juce::uint32) c.blockSize, 2 });
    m.setDryBlock (Block (store));
    m.setWetLatency (c.latency);

    auto dry = constant (2, length, 0.0f);
    // The channels get different heights and signs so that a swap or a copy between them cannot
    // pass.
    dry.setSample (0, impulseAt, 1.0f);
    dry.setSample (1, impulseAt, -0.5f);
    const auto out = run (m, dry, noise (2, length, 3), c.blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (out.getSample (ch, i), i == impulseAt + c.expectedLag ? dry.getSample (ch, impulseAt) : 0.0f)
                << "latency " << c.latency << " block " << c.blockSize << " ch " << ch << " sample " << i;
}

// The lag follows the latency limited to 0..128, the maximum given to the constructor. Plus
// infinity ends at the upper limit, minus infinity and NaN at 0. With blocks of 48 the impulse
// enters at 37 in the first block and leaves at 101 in the third.
INSTANTIATE_TEST_SUITE_P (BlockDryWetLatencies, BlockDryWetMixerLatency,
                          ::testing::Values (
                              // latency, block size, lag
                              LatencyCase { 0.0f, 256, 0 },
                              LatencyCase { 1.0f, 256, 1 },
                              LatencyCase { 64.0f, 256, 64 },
                              LatencyCase { 64.0f, 48, 64 }, // the impulse crosses a block boundary
                              LatencyCase { 64.0f, 1, 64 },
                              LatencyCase { 128.0f, 256, 128 },
                              LatencyCase { 500.0f, 256, 128 }, // limited to the maximum
                              LatencyCase { -5.0f, 256, 0 },
                              LatencyCase { std::numeric_limits<float>::quiet_NaN(), 256, 0 },
                              LatencyCase { std::numeric_limits<float>::infinity(), 256, 128 },
                              LatencyCase { -std::numeric_limits<float>::infinity(), 256, 0 }));

//==============================================================================
class BlockDryWetMixerRamp : public ::testing::TestWithParam<std::pair<double, int>>
{
};

// The signals are chosen so that the output is the gain curve itself, which lets the ramp's
// length, slope and end value be checked sample by sample.
TEST_P (BlockDryWetMixerRamp, MixChangeRampsLinearlyOverFloorOfRampSeconds)
{
    const auto [sampleRate, steps] = GetParam();
    // The 500 extra samples show that the gains stay on their targets once the ramp is over.
    const int length = steps + 500;

    juce::AudioBuffer<float> store (2, 256);
    BlockDryWetMixer m (0);
    m.prepare ({ sampleRate, 256, 2 }); // mix 1, linear: dry gain 0, wet gain 1
    m.setDryBlock (Block (store));
    // This starts the ramp under test: dry goes from 0 to 1 while wet goes from 1 to 0.
    m.setWetMixProportion (0.0f);

    // Channel 0 reads the dry gain, channel 1 the wet gain, one per frame.
    juce::AudioBuffer<float> dry (2, length), wet (2, length);
    for (int i = 0; i < length; ++i)
    {
        dry.setSample (0, i, 1.0f);
        dry.setSample (1, i, 0.0f);
        wet.setSample (0, i, 0.0f);
        wet.setSample (1, i, 1.0f);
    }
    // Blocks of 256 split the ramp over several mix calls, so its position has to carry over from
    // one call to the next without a jump.
    const auto out = run (m, dry, wet, 256);

    // Equal single-precision steps: each increment is the slope within rounding near 1, and
    // the value strays from the exact line only by the rounding it accumulates; the last
    // step lands on the target and absorbs that.
    const float slope = 1.0f / (float) steps;
    for (int i = 0; i < steps; ++i)
    {
        // The gain moves before it is applied, hence i + 1: with 2400 steps the first sample
        // already has 1/2400 and sample 2399 reaches 1.
        ASSERT_NEAR (out.getSample (0, i), (float) (i + 1) / (float) steps, 1e-4f) << i;
        ASSERT_NEAR (out.getSample (1, i), 1.0f - (float) (i + 1) / (float) steps, 1e-4f) << i;
        // Sample 0 has no predecessor to compare with, and the last step may differ from the slope
        // because it lands on the target whatever rounding has built up.
        if (i > 0 && i < steps - 1)
        {
            ASSERT_NEAR (out.getSample (0, i) - out.getSample (0, i - 1), slope, 2.5e-7f) << i;
            ASSERT_NEAR (out.getSample (1, i - 1) - out.getSample (1, i), slope, 2.5e-7f) << i;
        }
    }
    // The sample before the last must still be short of the target, so a ramp that ends a step
    // early fails here.
    EXPECT_LT (out.getSample (0, steps - 2), 1.0f);
    // From the last ramp step on the gains must be exact, not merely close, or a fully dry mix
    // would not return the input unchanged.
    for (int i = steps - 1; i < length; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), 1.0f) << i;
        ASSERT_EQ (out.getSample (1, i), 0.0f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (BlockDryWetRates, BlockDryWetMixerRamp,
                          ::testing::Values (std::pair { 48000.0, 2400 }, std::pair { 44100.0, 2205 }, std::pair { 96000.0, 4800 }));

TEST (BlockDryWetMixerRobustness, ResetSnapsGainsAndUnusableRateGivesNoRamp)
{
    // For none of these can a sensible number of ramp steps be computed from the rate, so a mix
    // change must take effect at once.
    const double rates[] = { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    for (double rate : rates)
    {
        juce::AudioBuffer<float> store (1, 64);
        BlockDryWetMixer m (64);
        m.prepare ({ rate, 64, 1 });
        m.setDryBlock (Block (store));
        m.setWetMixProportion (0.0f); // no ramp: the dry gain is 1 at once

        // The wet level of 3.0 is far from the dry 0.25, so even a small remaining wet gain breaks
        // the equality.
        const auto out = run (m, constant (1, 64, 0.25f), constant (1, 64, 3.0f), 64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out.getSample (0, i), 0.25f) << rate << " " << i;
    }

    // At a usable rate a reset in the middle of a ramp jumps to the target.
    juce::AudioBuffer<float> store (1, 64);
    BlockDryWetMixer m (0);
    m.prepare ({ 48000.0, 64, 1 });
    m.setDryBlock (Block (store));
    m.setWetMixProportion (0.0f);
    // Runs 64 samples of a 2400-sample ramp, so the dry gain has only come to about 0.027 when the
    // reset follows. The output itself is not needed.
    run (m, constant (1, 64, 1.0f), constant (1, 64, 1.0f), 64);
    m.reset();
    // New levels make a leftover of either input visible: only a dry gain of 1 and a wet gain of 0
    // give 0.5.
    const auto out = run (m, constant (1, 64, 0.5f), constant (1, 64, 9.0f), 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.5f) << i;
}

//==============================================================================
TEST (BlockDryWetMixer, MixZeroReturnsDelayedDryAtUnity)
{
    // The latency is shorter than the block of 128, so each output block joins the end of the
    // previous dry block to the start of the current one.
    constexpr int length = 2048, latency = 100;
    juce::AudioBuffer<float> store (2, 128);
    BlockDryWetMixer m (512);
    m.setMixingRule (Rule::squareRoot3dB);
    // Exact equality below depends on this rule yielding a dry gain of exactly 1 and a wet gain of
    // exactly 0 at mix 0.
    m.setWetMixProportion (0.0f);
    m.prepare ({ 48000.0, 128, 2 });
    m.setDryBlock (Block (store));
    m.setWetLatency ((float) latency);

    const auto dry = noise (2, length, 4);
    const auto out = run (m, dry, noise (2, length, 5), 128);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (out.getSample (ch, i), i < latency ? 0.0f : dry.getSample (ch, i - latency)) << ch << " " << i;
}

//==============================================================================
TEST (BlockDryWetMixer, WithoutLentStorageOnlyTheWetIsScaled)
{
    // Has channels but no samples, so the block made from it is a ring of capacity zero and must
    // be handled like no ring at all.
    juce::AudioBuffer<float> empty (2, 0);
    const std::pair<const char*, bool> cases[] = { { "never lent", false }, { "lent an empty block", true } };
    for (auto [name, lend] : cases)
    {
        for (int maxLatency : { 0, 128 })
        {
            BlockDryWetMixer m (maxLatency);
            m.setWetMixProportion (0.25f);
            m.prepare ({ 48000.0, 64, 2 });
            if (lend)
                m.setDryBlock (Block (empty));
            // Set in both variants, including the one with a maximum latency of 0, to show that a
            // latency does not delay or alter the wet path.
            m.setWetLatency (10.0f);

            const auto wet = noise (2, 300, 6);
            const auto out = run (m, noise (2, 300, 7), wet, 64);
            // Without storage a push must drop its samples instead of counting them as stored.
            EXPECT_EQ (m.getNumStoredSamples(), 0u);
            // Wet gain 0.25 is a power of two, so the product is exact and equality can be
            // required.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 300; ++i)
                    ASSERT_EQ (out.getSample (ch, i), 0.25f * wet.getSample (ch, i)) << name << " " << maxLatency << " " << i;
        }
    }
}

//==============================================================================
TEST (BlockDryWetMixer, MixersTakingTurnsOnOneLentBlockMatchOwnStorage)
{
    // Sharing works only because each step pushes and mixes a whole block: the ring is empty again
    // before the next mixer writes to it. Whatever has to last longer, such as delay contents and
    // ramps, must stay inside each mixer, and comparing with mixers that own their ring proves it.
    constexpr int block = 96, length = 96 * 40;
    struct Setup
    {
        int maxLatency;
        Rule rule;
        float latency, mixAtStart, mixLater;
    };
    // The setups differ in rule, latency and maximum latency, so state that leaked from one mixer
    // to another would change the result.
    const Setup setups[] = { { 0, Rule::linear, 0.0f, 0.5f, 0.9f },
                             { 512, Rule::squareRoot3dB, 32.0f, 0.25f, 0.0f },
                             { 128, Rule::balanced, 7.0f, 0.7f, 0.3f } };

    auto makeMixer = [] (const Setup& s, Block storage)
    {
        auto m = std::make_unique<BlockDryWetMixer> (s.maxLatency);
        m->setMixingRule (s.rule);
        m->setWetMixProportion (s.mixAtStart);
        m->prepare ({ 48000.0, block, 2 });
        m->setDryBlock (storage);
        m->setWetLatency (s.latency);
        return m;
    };

    juce::AudioBuffer<float> shared (2, block);
    std::vector<juce::AudioBuffer<float>> own;
    std::vector<std::unique_ptr<BlockDryWetMixer>> sharing, alone;
    // All the buffers are created before a block is taken from one of them, so growth of the
    // vector cannot move a buffer that a mixer already refers to.
    for (size_t k = 0; k < std::size (setups); ++k)
        own.emplace_back (2, block);
    for (size_t k = 0; k < std::size (setups); ++k)
    {
        sharing.push_back (makeMixer (setups[k], Block (shared)));
        alone.push_back (makeMixer (setups[k], Block (own[k])));
    }

    std::vector<juce::AudioBuffer<float>> dry, wet, outShared, outAlone;
    for (size_t k = 0; k < std::size (setups); ++k)
    {
        dry.push_back (noise (2, length, 10 + (unsigned) k));
        wet.push_back (noise (2, length, 20 + (unsigned) k));
        // The outputs start as copies of the wet signal because step mixes in place.
        outShared.push_back (wet.back());
        outAlone.push_back (wet.back());
    }

    for (int start = 0; start < length; start += block)
    {
        // The change comes at sample 1920. The remaining 1920 samples are fewer than the 2400 of a
        // ramp, so the gains are still moving in every later step.
        if (start == length / 2) // mid-run mix changes ramp while the block is shared
            for (size_t k = 0; k < std::size (setups); ++k)
            {
                sharing[k]->setWetMixProportion (setups[k].mixLater);
                alone[k]->setWetMixProportion (setups[k].mixLater);
            }

        // The sharing mixers run one after the other within the same block, so each finds the ring
        // holding what its predecessor wrote.
        for (size_t k = 0; k < std::size (setups); ++k)
            step (*sharing[k], dry[k], outShared[k], start, block);
        for (size_t k = 0; k < std::size (setups); ++k)
            step (*alone[k], dry[k], outAlone[k], start, block);
    }

    // Both groups do the same arithmetic on the same input, so the results must match exactly and
    // no tolerance is allowed.
    for (size_t k = 0; k < std::size (setups); ++k)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (outShared[k].getSample (ch, i), outAlone[k].getSample (ch, i)) << "mixer " << k << " ch " << ch << " " << i;
}

// A one-channel push into a two-channel ring leaves channel 1 without input. That channel has to
// read as silence and not as the samples the other mixer stored there before.
TEST (BlockDryWetMixerRobustness, ChannelsMissingFromTheDryInputGetNoOtherMixersSamples)
{
    juce::AudioBuffer<float> shared (2, 64);
    BlockDryWetMixer stereo (0), mono (0);
    for (auto* m : { &stereo, &mono })
    {
        m->setWetMixProportion (0.0f);
        m->prepare ({ 48000.0, 64, 2 });
        m->setDryBlock (Block (shared));
    }

    run (stereo, noise (2, 64, 8), constant (2, 64, 0.0f), 64); // leaves its samples in the store

    const auto monoDry = noise (1, 64, 9);
    // The wet signal is silent, so anything other than 0 in channel 1 can only have come from the
    // shared store.
    auto out = constant (2, 64, 0.0f);
    mono.pushDrySamples (ConstBlock (monoDry));
    mono.mixWetSamples (Block (out));
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), monoDry.getSample (0, i)) << i;
        ASSERT_EQ (out.getSample (1, i), 0.0f) << i;
    }
}

TEST (BlockDryWetMixerRobustness, ShorterNewBlockStartsWithAnEmptyRing)
{
    // After the partial mix the read position is 150, which lies outside a ring of 32. Lending a
    // new block must therefore drop the positions together with the waiting samples.
    juce::AudioBuffer<float> large (1, 256), small (1, 32);
    BlockDryWetMixer m (0);
    m.setWetMixProportion (0.0f);
    m.prepare ({ 48000.0, 256, 1 });
    m.setDryBlock (Block (large));

    auto out = constant (1, 200, 0.0f);
    const auto first = noise (1, 200, 11);
    m.pushDrySamples (ConstBlock (first));
    m.mixWetSamples (Block (out).getSubBlock (0, 150)); // 50 samples still waiting at position 150

    m.setDryBlock (Block (small));
    EXPECT_EQ (m.getNumStoredSamples(), 0u);

    const auto second = noise (1, 96, 12);
    // Three pushes of 32 each fill the small ring completely, so a start position or count left
    // over from the large ring would lose or reorder samples.
    const auto result = run (m, second, constant (1, 96, 0.0f), 32);
    for (int i = 0; i < 96; ++i)
        ASSERT_EQ (result.getSample (0, i), second.getSample (0, i)) << i;
}

TEST (BlockDryWetMixerRobustness, ChannelsBeyondTheDelayLinesPassUndelayed)
{
    // Fed two channels, the delay line knows one (or none before prepare): the others must
    // not reach its state, and keep their dry signal.
    for (int preparedChannels : { 0, 1 })
    {
        juce::AudioBuffer<float> store (2, 64);
        BlockDryWetMixer m (128);
        m.setWetMixProportion (0.0f);
        if (preparedChannels > 0)
            m.prepare ({ 48000.0, 64, (juce::uint32) preparedChannels });
        // Prepare would normally snap the gains to the mix set earlier. With no channels prepared
        // it is not called, so reset has to do it.
        m.reset(); // snap the gains in the unprepared case as well
        m.setDryBlock (Block (store));
        m.setWetLatency (16.0f);

        const auto dry = noise (2, 256, 13);
        const auto out = run (m, dry, constant (2, 256, 0.0f), 64);
        for (int ch = 0; ch < 2; ++ch)
        {
            // With one prepared channel, channel 0 comes out 16 samples late and channel 1 at
            // once; without prepare both come out at once.
            const int lag = ch < preparedChannels ? 16 : 0;
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (out.getSample (ch, i), i < lag ? 0.0f : dry.getSample (ch, i - lag)) << preparedChannels << " " << ch << " " << i;
        }
    }
}

//==============================================================================
TEST (BlockDryWetMixer, PushAndMixDoNotAllocate)
{
    // Buffers, prepare and the test signals all come before the counter, so only the mix change
    // and the processing steps are measured.
    juce::AudioBuffer<float> store (2, 512);
    BlockDryWetMixer m (512);
    m.setMixingRule (Rule::sin3dB);
    m.prepare ({ 48000.0, 512, 2 });
    m.setDryBlock (Block (store));
    m.setWetLatency (200.0f);

    const auto dry = noise (2, 512, 14);
    auto wet = noise (2, 512, 15);

    zvtest::ScopedAllocationCounter counter;
    m.setWetMixProportion (0.4f); // a ramp in progress on the per-sample path
    // Each pass handles 512 + 300 = 812 samples. The 2400-sample ramp therefore ends in the third
    // pass, and both the ramping and the settled path are covered. The shorter step also shifts
    // the ring position so that later pushes wrap.
    for (int i = 0; i < 8; ++i)
    {
        step (m, dry, wet, 0, 512);
        step (m, dry, wet, 100, 300);
    }
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.deallocations(), 0);
}

// The owner may skip a mixer that reports wet-only: that must hold exactly while the
// output would be the wet block unchanged, and never while a ramp or a latency runs.
// A mixer whose delay is always fed delays what was pushed before a latency appeared.
TEST (BlockDryWetMixer, WetOnlyAndAlwaysFedDelay)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 64, 2 };
    juce::AudioBuffer<float> ring (2, 64), dry (2, 64), wet (2, 64);
    BlockDryWetMixer m (128);
    m.prepare (spec);
    m.setDryBlock (juce::dsp::AudioBlock<float> (ring));
    // Freshly prepared, the mixer stands at mix 1 with no latency, so the answer must be true
    // without an explicit setting.
    EXPECT_TRUE (m.isWetOnly());
    m.setWetMixProportion (0.5f);
    EXPECT_FALSE (m.isWetOnly());
    m.setWetMixProportion (1.0f); // ramping back
    EXPECT_FALSE (m.isWetOnly());
    // Putting the target back to 1 was not enough; the ramp has to be over, which reset brings
    // about at once.
    m.reset();
    EXPECT_TRUE (m.isWetOnly());
    // A latency alone must clear the flag even though the gains are fully wet, and removing it
    // restores the flag straight away.
    m.setWetLatency (3.0f);
    EXPECT_FALSE (m.isWetOnly());
    m.setWetLatency (0.0f);
    EXPECT_TRUE (m.isWetOnly());

    for (bool fed : { false, true })
    {
        BlockDryWetMixer d (128);
        d.setDelayAlwaysFed (fed);
        d.prepare (spec);
        d.setDryBlock (juce::dsp::AudioBlock<float> (ring));
        d.setWetMixProportion (0.0f);
        d.reset(); // fully dry now
        // Both blocks together count from 1 to 128 on both channels, so an output value tells
        // directly which input sample it was.
        for (int i = 0; i < 64; ++i)
            for (int ch = 0; ch < 2; ++ch)
                dry.setSample (ch, i, (float) (i + 1));
        wet.clear();
        d.pushDrySamples (juce::dsp::AudioBlock<float> (dry));
        d.mixWetSamples (juce::dsp::AudioBlock<float> (wet));
        EXPECT_EQ (wet.getSample (0, 63), 64.0f);
        // The latency appears between two blocks. An always-fed line already holds the first block
        // by now, the other one starts out empty.
        d.setWetLatency (3.0f);
        for (int i = 0; i < 64; ++i)
            for (int ch = 0; ch < 2; ++ch)
                dry.setSample (ch, i, (float) (i + 65));
        wet.clear();
        d.pushDrySamples (juce::dsp::AudioBlock<float> (dry));
        d.mixWetSamples (juce::dsp::AudioBlock<float> (wet));
        // Fed: the three samples before the latency appeared come out first.
        EXPECT_EQ (wet.getSample (1, 0), fed ? 62.0f : 0.0f) << fed;
        EXPECT_EQ (wet.getSample (1, 2), fed ? 64.0f : 0.0f) << fed;
        EXPECT_EQ (wet.getSample (1, 3), 65.0f) << fed;
    }
}

// A fully dry mixer with a latency plays its input delayed: a reset (an engine switched back
// on) snaps the gains but leaves no gap, and a glided latency change of an always-fed line
// crossfades from the old delay to the new one instead of jumping.
TEST (BlockDryWetMixer, ResetLeavesNoGapAndGlidedLatencyDoesNotJump)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 64, 2 };
    // Each sample's value is its position plus one, so a gap or a jump in the delay shows up as a
    // wrong number at that place.
    auto ramp = [] (int i) { return (float) (i + 1); };
    for (bool glide : { false, true })
    {
        SCOPED_TRACE (glide ? "glided latency" : "reset");
        juce::AudioBuffer<float> ring (2, 64), block (2, 64);
        BlockDryWetMixer m (128);
        m.setDelayAlwaysFed (true);
        m.prepare (spec);
        m.setDryBlock (juce::dsp::AudioBlock<float> (ring));
        m.setWetMixProportion (0.0f);
        m.setWetLatency (3.0f);
        m.reset();
        // Computed from the mixer's own constant, so the expected crossfade follows if the ramp
        // time is changed.
        const int steps = (int) std::floor (BlockDryWetMixer::rampSeconds * spec.sampleRate);
        std::vector<float> out;
        // The event comes at block 10, sample 640. A glide of 2400 steps ends at sample 3040,
        // which leaves 800 of the 3840 samples to check the new delay.
        for (int start = 0; start < 64 * 60; start += 64)
        {
            if (start == 64 * 10)
            {
                if (glide)
                    m.glideWetLatency (40.0f);
                else
                    m.reset();
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    block.setSample (ch, i, ramp (start + i));
            m.pushDrySamples (juce::dsp::AudioBlock<float> (block));
            block.clear();
            m.mixWetSamples (juce::dsp::AudioBlock<float> (block));
            out.insert (out.end(), block.getReadPointer (1), block.getReadPointer (1) + 64);
        }
        // The first three outputs precede any delayed input, so the check begins where sample 0
        // arrives.
        for (int i = 3; i < (int) out.size(); ++i)
        {
            // 640 is the sample at which the reset or glide above takes place and has to change
            // together with it.
            const int at = i - 640;
            float expected = ramp (i - 3);
            if (glide && at >= 0)
            {
                const float g = juce::jmin (1.0f, (float) (at + 1) / (float) steps);
                // The crossfade mixes the taps at 3 and 40 samples, which differ by 37. Half way
                // through, at i = 1839, g is 0.5 and the expected value is 1837 - 18.5 = 1818.5.
                expected = ramp (i - 3) + g * (ramp (i - 40) - ramp (i - 3));
            }
            ASSERT_NEAR (out[(size_t) i], expected, 1e-3f) << i;
        }
    }
}

//==============================================================================
// A sample that is no number in the dry input leaves the delay as silence and starts the
// line again, wherever it comes out in the block (its start, its four-sample body, its odd
// tail) and whichever channel carries it; every other sample stays exact.
TEST (BlockDryWetMixerRobustness, NonFiniteDrySamplesComeOutAsSilence)
{
    // A block of 63 is fifteen groups of four plus a tail of three, so the bad sample can be made
    // to leave at any of these places.
    constexpr int length = 63 * 4, block = 63, latency = 20;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    // Position 40 leaves at 60, in the tail of the first block, and 43 leaves at 63, the first
    // sample of the second. Position 240 would leave at 260, past the 252 samples of the run, so
    // it must have no effect on the output.
    const int positions[] = { 0, 40, 43, 64, 105, 188, 240 }; // out at 20, 60, 63, 84, 125, 208, never
    for (const float value : bad)
        for (const int at : positions)
            for (int badChannel = 0; badChannel < 2; ++badChannel)
            {
                SCOPED_TRACE (testing::Message() << value << " at " << at << " channel " << badChannel);
                juce::AudioBuffer<float> store (2, block);
                BlockDryWetMixer m (64);
                m.setWetMixProportion (0.0f);
                m.prepare ({ 48000.0, (juce::uint32) block, 2 });
                m.setDryBlock (Block (store));
                m.setWetLatency ((float) latency);

                auto dry = noise (2, length, 6);
                dry.setSample (badChannel, at, value);
                const auto out = run (m, dry, noise (2, length, 7), block);
                // The bad sample comes out in block b; after it the line restarts from
                // silence, so what it still held is lost on both channels.
                const int silentFrom = ((at + latency) / block + 1) * block;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < length; ++i)
                    {
                        const int from = i - latency;
                        // Silence has three causes: the start-up delay, the bad sample itself on
                        // its own channel, and the refill after the restart on both channels. The
                        // rest of the block in which the bad sample leaves must still be exact.
                        const bool silent = from < 0 || (from == at && ch == badChannel)
                                            || (i >= silentFrom && i < silentFrom + latency);
                        ASSERT_EQ (out.getSample (ch, i), silent ? 0.0f : dry.getSample (ch, from)) << ch << " " << i;
                    }
            }
}
