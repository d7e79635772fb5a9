// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/Phasors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Distance on the cycle: 0.99999 and 0.00001 are neighbours.
double cyclicDistance (double a, double b)
{
    // Taking off the floor drops whole cycles, so callers may pass unwrapped values such as 3.7
    // against 0.7. The minimum then picks the shorter way round: 0.99999 and 0.00001 differ by
    // 0.99998, which reads as 0.00002.
    const double d = std::abs (a - b) - std::floor (std::abs (a - b));
    return std::min (d, 1.0 - d);
}

// Advance of the phase from a to b, taken in 0..1.
double cyclicStep (double a, double b)
{
    const double d = b - a;
    // A wrap makes d negative and the floor brings it back: from 0.95 to 0.05, d is -0.9, its
    // floor -1 and the step 0.1. A step backwards therefore reads as nearly a whole cycle, not as
    // a small negative number.
    return d - std::floor (d);
}

// Only the rate differs between tests; the block size of 512 and the two channels stay the same
// even where one channel is rendered.
juce::dsp::ProcessSpec specAt (double rate)
{
    return { rate, 512, 2 };
}

// Renders `total` samples in blocks cycling through `sizes`; returns the channels.
template <typename Phasor>
std::vector<std::vector<float>> renderIn (Phasor& phasor, int total, const std::vector<int>& sizes, int channels = 1)
{
    // The fill of -7 lies outside 0..1, so a sample the phasor leaves unwritten fails the callers'
    // checks.
    std::vector<std::vector<float>> out ((size_t) channels, std::vector<float> ((size_t) total, -7.0f));
    // These point into the inner vectors, so `out` must not be resized while blocks are being
    // rendered.
    std::vector<float*> ptrs;
    for (auto& ch : out)
        ptrs.push_back (ch.data());

    int pos = 0;
    // `sizes` needs at least one positive length: an empty list would divide by zero, and zeros
    // alone would never advance `pos`.
    for (size_t k = 0; pos < total; ++k)
    {
        // The last block is cut to fit: 100 samples in sizes {64, 37} render as 64 and 36.
        const int n = std::min (sizes[k % sizes.size()], total - pos);
        juce::dsp::AudioBlock<float> block (ptrs.data(), (size_t) channels, (size_t) pos, (size_t) n);
        // The phasor is held by reference and keeps its phase, so the blocks join up and a second
        // renderIn on it carries on where the first ended.
        phasor.render (block, n);
        pos += n;
    }
    return out;
}

// Setting current and target value together leaves no ramp to run, so the phase advances by `inc`
// from the very next sample. Callers do this after prepare.
template <typename Phasor>
void setSteadyIncrement (Phasor& p, float inc)
{
    p.increment.setCurrentAndTargetValue (inc);
}

//==============================================================================
template <typename Phasor>
void checkTenthSteps (Phasor& p, const char* name)
{
    SCOPED_TRACE (name);
    p.prepare (specAt (48000.0));
    setSteadyIncrement (p, 0.1f);

    // Seven steps of 0.1 stay below 1, so the values can be compared directly. The first output is
    // 0.1, not 0: these phasors step first and write afterwards.
    float first[7];
    float* ptr = first;
    p.render (juce::dsp::AudioBlock<float> (&ptr, 1, 7), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (first[i], 0.1 * (i + 1), 1e-6) << "sample " << i;
    // Between blocks `phase` holds the last value written, which is where the next block
    // continues.
    EXPECT_NEAR (p.phase, 0.7, 1e-6);

    // These six run 0.8, 0.9, 1.0, 0.1, 0.2, 0.3. Rounding may leave the third just under 1 or
    // wrap it to about 0, so the comparison is cyclic and 1.0 itself is allowed.
    float second[6];
    ptr = second;
    p.render (juce::dsp::AudioBlock<float> (&ptr, 1, 6), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_GE (second[i], 0.0f);
        EXPECT_LE (second[i], 1.0f);
        EXPECT_LT (cyclicDistance (second[i], 0.7 + 0.1 * (i + 1)), 1e-6) << "sample " << i;
    }
    EXPECT_NEAR (p.phase, 0.3, 1e-6);
}

TEST (Phasors, SteadyIncrementStepsOncePerSampleAndContinuesAcrossBlocks)
{
    BasicPhasor basic;
    StereoLfoPhasor stereo;
    SmoothPhasor smooth;
    checkTenthSteps (basic, "BasicPhasor");
    checkTenthSteps (stereo, "StereoLfoPhasor");
    checkTenthSteps (smooth, "SmoothPhasor");
}

//==============================================================================
// Block length 1 only ever takes single steps; long blocks take the four-lane
// path; odd lengths mix both with tails. All must give the exact phase
// (i + 1) x increment up to float rounding: each step of a phase below 4 rounds
// by at most 1.2e-7, so after i steps the paths may differ by that much per step
// (a lost or doubled step, or a lane off by one, is off by a whole increment).
double roundingBound (int i)
{
    // At the last of 4096 samples this is about 4.9e-4, still some 25 times smaller than the
    // smallest increment run through `compare`, 0.0123457, so a lost step cannot hide in it.
    return 1.0e-6 + 1.2e-7 * (i + 1);
}

// Renders the same phasor in several block partitions and holds each run against the single-step
// run and against the exact phase. The parameter is the increment in cycles per sample.
class PhasorVectorPath : public ::testing::TestWithParam<float>
{
protected:
    // The partition of ones must stay first, because `runs[0]` serves as the reference for the
    // others.
    const std::vector<std::vector<int>> partitions { { 1 }, { 4096 }, { 7, 3, 64, 13, 509, 1, 2 }, { 4, 8, 5 } };
    static constexpr int total = 4096;

    // `make` returns a freshly prepared phasor for each partition, so that no phase carries over
    // from one run to the next. With one channel, expectedOffset1 is not looked at.
    template <typename MakePhasor>
    void compare (MakePhasor make, int channels, double expectedOffset0, double expectedOffset1)
    {
        const float inc = GetParam();
        std::vector<std::vector<std::vector<float>>> runs;
        for (const auto& sizes : partitions)
        {
            auto p = make();
            setSteadyIncrement (p, inc);
            runs.push_back (renderIn (p, total, sizes, channels));
        }

        for (size_t r = 0; r < runs.size(); ++r)
            for (int ch = 0; ch < channels; ++ch)
            {
                const double offset = ch == 0 ? expectedOffset0 : expectedOffset1;
                for (int i = 0; i < total; ++i)
                {
                    const float v = runs[r][(size_t) ch][(size_t) i];
                    ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "run " << r << " sample " << i << " value " << v;
                    // Twice the bound, since each of the two runs may lie one bound away from the
                    // exact phase, on opposite sides.
                    ASSERT_LT (cyclicDistance (v, runs[0][(size_t) ch][(size_t) i]), 2.0 * roundingBound (i))
                        << "run " << r << " channel " << ch << " sample " << i;
                    // The expected phase is left unwrapped and cyclicDistance drops the whole
                    // cycles: with 0.37, sample 2 expects 1.11, which matches 0.11. Widening the
                    // float increment keeps its exact value, so the rounding of the literal does
                    // not build up as an error.
                    ASSERT_LT (cyclicDistance (v, (i + 1) * (double) inc + offset), roundingBound (i))
                        << "run " << r << " channel " << ch << " sample " << i;
                }
            }
    }
};

TEST_P (PhasorVectorPath, BasicPhasor)
{
    compare ([] { BasicPhasor p; p.prepare (specAt (48000.0)); return p; }, 1, 0.0, 0.0);
}

TEST_P (PhasorVectorPath, StereoLfoPhasorWithOffsets)
{
    // Channel 1 carries both offsets, 0.25 + 0.5 = 0.75, while channel 0 carries the phase offset
    // alone. Both are set without a glide, so they hold from the first sample.
    compare ([] {
        StereoLfoPhasor p;
        p.prepare (specAt (48000.0));
        p.phaseOffset.setCurrentAndTargetValue (0.25f);
        p.stereoOffset.setCurrentAndTargetValue (0.5f);
        return p;
    }, 2, 0.25, 0.75);
}

TEST_P (PhasorVectorPath, SmoothPhasorWithOffset)
{
    compare ([] { SmoothPhasor p; p.prepare (specAt (48000.0)); p.setOffset (0.3f); return p; }, 1, 0.3, 0.0);
}

TEST_P (PhasorVectorPath, SmoothPhasorOneShot)
{
    // At 1.3 the scaled increment is 0.013 and the limit is met at the 77th sample; at 0.0123457
    // the phase only gets to about 0.506 in 4096 samples, so that case tests the climb alone.
    const float inc = GetParam() * 0.01f; // slow enough to see the climb before the hold
    std::vector<std::vector<float>> runs;
    for (const auto& sizes : partitions)
    {
        SmoothPhasor p;
        p.prepare (specAt (48000.0));
        p.setOneShot (1.0f);
        setSteadyIncrement (p, inc);
        runs.push_back (renderIn (p, total, sizes)[0]);
    }
    for (size_t r = 0; r < runs.size(); ++r)
        for (int i = 0; i < total; ++i)
        {
            // A one-shot run stops at the limit instead of wrapping, so these checks are plain
            // differences: a phase that fell back to 0 would fail, where a cyclic distance would
            // hardly notice.
            const double exact = std::min ((i + 1) * (double) inc, (double) SmoothPhasor::oneShotLimit);
            ASSERT_NEAR (runs[r][(size_t) i], runs[0][(size_t) i], 2.0 * roundingBound (i)) << "run " << r << " sample " << i;
            ASSERT_NEAR (runs[r][(size_t) i], exact, roundingBound (i)) << "run " << r << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Increments, PhasorVectorPath, ::testing::Values (0.0123457f, 0.1f, 0.25f, 0.37f, 0.75f, 1.3f));

//==============================================================================
struct RampCase
{
    int kind; // 0 basic, 1 stereo, 2 smooth
    double rate;
    // Samples the increment takes to get from 0 to its target.
    int steps;
};

// Carries no state of its own; it exists to give these tests their own parameter type.
class PhasorIncrementRamp : public ::testing::TestWithParam<RampCase>
{
};

// Returns the advance of the phase at each sample after a rate change from standstill. The order
// matters: rate 0 followed by reset snaps the increment to 0, so the second setRate starts a ramp
// from there and not from an earlier increment.
template <typename Phasor>
std::vector<double> stepsAfterRateChange (Phasor& p, double rate, float hz, int total)
{
    p.prepare (specAt (rate));
    p.setRate (0.0f);
    p.reset();
    p.setRate (hz);
    const auto out = renderIn (p, total, { 64, 37 })[0];
    std::vector<double> steps ((size_t) total);
    // reset has put the phase at 0, so the first output is itself the first step.
    double previous = 0.0;
    for (int i = 0; i < total; ++i)
    {
        steps[(size_t) i] = cyclicStep (previous, out[(size_t) i]);
        previous = out[(size_t) i];
    }
    return steps;
}

TEST_P (PhasorIncrementRamp, RampLengthAndLinearShape)
{
    const auto c = GetParam();
    // 0.01 of the sample rate gives a target of 0.01 cycles per sample at either rate, so one
    // expected shape fits all cases.
    const float hz = -0.01f * (float) c.rate; // the sign of the rate is ignored
    // The 300 extra samples show that the increment stays on its target once the ramp is over.
    const int total = c.steps + 300;

    std::vector<double> steps;
    BasicPhasor basic;
    StereoLfoPhasor stereo;
    SmoothPhasor smooth;
    stereo.increment.setCurrentAndTargetValue (0.0f);
    if (c.kind == 0)
        steps = stepsAfterRateChange (basic, c.rate, hz, total);
    else if (c.kind == 1)
        steps = stepsAfterRateChange (stereo, c.rate, hz, total);
    else
        steps = stepsAfterRateChange (smooth, c.rate, hz, total);

    const double target = 0.01;
    for (int i = 0; i < total; ++i)
    {
        // The first sample already takes one ramp step. With 14 steps, sample 0 moves by 0.01 /
        // 14, sample 12 by 0.01 * 13 / 14, and sample 13 by the full 0.01.
        const double expected = i + 1 < c.steps ? target * (i + 1) / c.steps : target;
        ASSERT_NEAR (steps[(size_t) i], expected, 1e-6) << "sample " << i;
    }
}

// The exact lengths matter: if the ramp took 480 samples where 479 is expected, sample 478 would
// step by 0.009979 and miss the tolerance by a factor of about 20.
INSTANTIATE_TEST_SUITE_P (Lengths, PhasorIncrementRamp,
                          ::testing::Values (RampCase { 0, 48000.0, 14 }, RampCase { 0, 44100.0, 13 },
                                             RampCase { 1, 48000.0, 479 }, RampCase { 1, 44100.0, 440 },
                                             RampCase { 2, 48000.0, 239 }, RampCase { 2, 44100.0, 220 }));

//==============================================================================
template <typename Phasor>
void checkTempoFields (Phasor& p, const char* name)
{
    SCOPED_TRACE (name);
    EXPECT_FALSE (p.resyncPending);
    p.prepare (specAt (48000.0));
    EXPECT_TRUE (p.resyncPending);
    // 24000 samples per beat at 48 kHz means a tempo of 120 before any setBpm call.
    EXPECT_FLOAT_EQ (p.samplesPerBeat, 24000.0f);

    p.setBpm (90.0f);
    EXPECT_FLOAT_EQ (p.samplesPerBeat, 48000.0f * 60.0f / 90.0f);
    // Tempos below 10 are raised to 10, and the beat length follows the raised value: 48000 * 60 /
    // 10 = 288000.
    p.setBpm (5.0f);
    EXPECT_EQ (p.bpm, 10.0f);
    EXPECT_FLOAT_EQ (p.samplesPerBeat, 48000.0f * 6.0f);

    // Render leaves the tempo state to the owner.
    p.resyncPending = true;
    // Both flags are raised by hand so that a render which cleared either would show.
    p.synced = true;
    std::vector<float> scratch (256);
    float* ptr = scratch.data();
    p.render (juce::dsp::AudioBlock<float> (&ptr, 1, 256), 256);
    EXPECT_TRUE (p.resyncPending);
    EXPECT_TRUE (p.synced);

    // A new rate keeps the tempo and recomputes the beat length; rates floor at 1 kHz.
    p.resyncPending = false;
    p.setBpm (120.0f);
    p.prepare (specAt (96000.0));
    EXPECT_TRUE (p.resyncPending);
    EXPECT_FLOAT_EQ (p.samplesPerBeat, 48000.0f);
    // The floor of 1000 feeds the derived values too: the inverse rate is 0.001 and a beat at 120
    // is 1000 * 60 / 120 = 500 samples.
    p.prepare (specAt (500.0));
    EXPECT_EQ (p.sampleRate, 1000.0f);
    EXPECT_FLOAT_EQ (p.inverseRate, 0.001f);
    EXPECT_FLOAT_EQ (p.samplesPerBeat, 500.0f);
    // The sign is dropped: 250 / 1000 = 0.25. The target is read because the increment itself may
    // still be ramping.
    p.setRate (-250.0f);
    EXPECT_FLOAT_EQ (p.increment.getTargetValue(), 0.25f);
}

TEST (Phasors, TempoAndResyncFieldsBelongToTheOwner)
{
    BasicPhasor basic;
    StereoLfoPhasor stereo;
    SmoothPhasor smooth;
    checkTempoFields (basic, "BasicPhasor");
    checkTempoFields (stereo, "StereoLfoPhasor");
    checkTempoFields (smooth, "SmoothPhasor");

    // Both switches take a float and turn on strictly above one half, so 0.5 itself is off.
    for (auto [value, expected] : { std::pair { 0.51f, true }, std::pair { 0.5f, false }, std::pair { 1.0f, true }, std::pair { 0.0f, false } })
    {
        stereo.setSync (value);
        EXPECT_EQ (stereo.synced, expected) << value;
        smooth.setOneShot (value);
        EXPECT_EQ (smooth.oneShot, expected) << value;
    }
}

TEST (Phasors, ResetRestartsFromZeroWithTheRampSnapped)
{
    StereoLfoPhasor p;
    p.prepare (specAt (48000.0));
    p.setRate (480.0f);
    p.setPhaseOffset (0.2f);
    p.stereoOffset.setTargetValue (0.5f);
    // 100 samples end well inside the stereo phasor's 479-sample ramps, so reset finds them still
    // under way.
    auto out = renderIn (p, 100, { 100 }, 2);
    ASSERT_TRUE (p.increment.isSmoothing());

    p.reset();
    EXPECT_EQ (p.phase, 0.0f);
    EXPECT_FALSE (p.increment.isSmoothing() || p.phaseOffset.isSmoothing() || p.stereoOffset.isSmoothing());
    out = renderIn (p, 8, { 8 }, 2);
    for (int i = 0; i < 8; ++i)
    {
        // With the ramps snapped, the increment is 480 / 48000 = 0.01 and the offsets add up to
        // 0.2 and 0.7 at once. The highest value is 0.78, so nothing wraps and no cyclic
        // comparison is needed.
        EXPECT_NEAR (out[0][(size_t) i], 0.01 * (i + 1) + 0.2, 1e-6);
        EXPECT_NEAR (out[1][(size_t) i], 0.01 * (i + 1) + 0.7, 1e-6);
    }
}

// One sample per block takes single steps: each phase is exactly fmod (previous + increment,
// 1), and each offset phase exactly fmod (offset + phase, 1), bit for bit. Increments from
// none to many cycles per sample, past 2^23 (where every float is whole), and past the
// range of an int.
TEST (Phasors, SingleStepsAndOffsetsWrapExactlyAsFmod)
{
    for (const float inc : { 0.0f, 1.0e-5f, 0.37f, 1.3f, 12345.678f, 3.0e7f, 5.0e9f })
    {
        SCOPED_TRACE (inc);
        StereoLfoPhasor stereo;
        stereo.prepare (specAt (48000.0));
        setSteadyIncrement (stereo, inc);
        stereo.stereoOffset.setCurrentAndTargetValue (0.5f);
        SmoothPhasor smooth;
        smooth.prepare (specAt (48000.0));
        setSteadyIncrement (smooth, inc);
        smooth.setOffset (0.625f);

        const auto s = renderIn (stereo, 300, { 1 }, 2);
        const auto m = renderIn (smooth, 300, { 1 });
        float phase = 0.0f;
        for (size_t i = 0; i < 300; ++i)
        {
            // The model works in float, so its sums round as the phasor's must: at 1.3 the phase
            // goes to about 0.3, then 1.6 wraps to about 0.6. In double the last bits would
            // differ.
            phase = std::fmod (phase + inc, 1.0f);
            const float offset = std::fmod (0.5f + phase, 1.0f), shifted = std::fmod (phase + 0.625f, 1.0f);
            // Comparing bytes is stricter than ==, which would take -0 and +0 as equal.
            ASSERT_EQ (std::memcmp (&s[0][i], &phase, sizeof (float)), 0) << i << ": " << s[0][i] << " " << phase;
            ASSERT_EQ (std::memcmp (&s[1][i], &offset, sizeof (float)), 0) << i << ": " << s[1][i] << " " << offset;
            ASSERT_EQ (std::memcmp (&m[0][i], &shifted, sizeof (float)), 0) << i << ": " << m[0][i] << " " << shifted;
        }
    }
}

//==============================================================================
TEST (StereoLfoPhasor, StereoOffsetZeroCopiesAndNonZeroLeads)
{
    StereoLfoPhasor p;
    p.prepare (specAt (48000.0));
    p.setRate (1234.5f);
    p.reset();

    auto out = renderIn (p, 1000, { 128, 77 }, 2);
    // With no stereo offset the channels must agree bit for bit, not just within a tolerance.
    EXPECT_EQ (0, std::memcmp (out[0].data(), out[1].data(), sizeof (float) * 1000));

    p.stereoOffset.setCurrentAndTargetValue (0.5f);
    out = renderIn (p, 1000, { 128, 77 }, 2);
    for (int i = 0; i < 1000; ++i)
        ASSERT_LT (cyclicDistance (out[1][(size_t) i], out[0][(size_t) i] + 0.5), 1e-6) << i;

    // A new stereo target glides over the 10 ms ramp (479 samples at 48 kHz).
    p.stereoOffset.setTargetValue (0.25f);
    out = renderIn (p, 700, { 64 }, 2);
    for (int i = 0; i < 700; ++i)
    {
        const double expected = i + 1 < 479 ? 0.5 - 0.25 * (i + 1) / 479.0 : 0.25;
        // Measuring channel 1 from channel 0 cancels the running phase and leaves the offset
        // alone, which falls from 0.5 by 0.25 / 479 per sample.
        ASSERT_NEAR (cyclicStep (out[0][(size_t) i], out[1][(size_t) i]), expected, 1e-5) << i;
    }

    // A one-channel block gets channel 0 only.
    std::vector<float> mono (64, -1.0f);
    float* ptr = mono.data();
    // This one is deliberately rendered without prepare, so it shows the state the constructor
    // leaves.
    StereoLfoPhasor q;
    q.render (juce::dsp::AudioBlock<float> (&ptr, 1, 64), 64);
    EXPECT_NEAR (mono[0], 0.1f, 1e-6); // constructed with an increment of 0.1
}

TEST (StereoLfoPhasor, PhaseOffsetGlidesAndShiftsChannelZero)
{
    StereoLfoPhasor shifted, plain;
    // Both run at the same steady rate from phase 0, so any difference between their outputs comes
    // from the offset.
    for (auto* p : { &shifted, &plain })
    {
        p->prepare (specAt (48000.0));
        p->setRate (480.0f);
        p->reset();
    }

    shifted.setPhaseOffset (0.25f);
    // The stored value takes the new offset at once, while the audible offset glides towards it.
    EXPECT_EQ (shifted.phaseOffsetValue, 0.25f);
    const auto a = renderIn (shifted, 800, { 100 })[0];
    const auto b = renderIn (plain, 800, { 100 })[0];
    for (int i = 0; i < 800; ++i)
    {
        const double expected = i + 1 < 479 ? 0.25 * (i + 1) / 479.0 : 0.25;
        ASSERT_NEAR (cyclicStep (b[(size_t) i], a[(size_t) i]), expected, 1e-5) << i;
    }
    EXPECT_NEAR (shifted.phase, plain.phase, 1e-6); // the offset is not part of the running phase

    // Offsets are limited to 0..0.9999 and not wrapped: 1.5 becomes 0.9999, not 0.5.
    shifted.setPhaseOffset (1.5f);
    EXPECT_EQ (shifted.phaseOffsetValue, 0.9999f);
    EXPECT_EQ (shifted.phaseOffset.getTargetValue(), 0.9999f);
    shifted.setPhaseOffset (-0.5f);
    EXPECT_EQ (shifted.phaseOffsetValue, 0.0f);
}

//==============================================================================
TEST (SmoothPhasor, OffsetShiftsOutputOnly)
{
    SmoothPhasor withOffset, plain;
    for (auto* p : { &withOffset, &plain })
    {
        // Both phasors ramp alike, so the ramp cancels out. The offset has no glide here: the
        // difference is 0.3 from sample 0 on.
        p->prepare (specAt (44100.0));
        p->setRate (2000.0f); // ramps for 220 samples, then steady
    }
    withOffset.setOffset (0.3f);
    const auto a = renderIn (withOffset, 2000, { 128, 3 })[0];
    const auto b = renderIn (plain, 2000, { 128, 3 })[0];
    for (int i = 0; i < 2000; ++i)
        ASSERT_LT (cyclicDistance (a[(size_t) i], b[(size_t) i] + 0.3), 1e-6) << i;
    EXPECT_NEAR (withOffset.phase, plain.phase, 1e-6);

    for (auto [in, stored] : { std::pair { 1.2f, 0.9999f }, std::pair { -1.0f, 0.0f }, std::pair { 0.5f, 0.5f } })
    {
        withOffset.setOffset (in);
        EXPECT_EQ (withOffset.offset, stored) << in;
    }
}

TEST (SmoothPhasor, OneShotClimbsHoldsAndFinishesOnTheFirstSteadyBlock)
{
    SmoothPhasor p;
    p.prepare (specAt (48000.0));
    p.setOneShot (1.0f);
    setSteadyIncrement (p, 0.1f);

    auto out = renderIn (p, 5, { 5 })[0];
    EXPECT_NEAR (out[4], 0.5, 1e-6);
    EXPECT_FALSE (p.finished);

    out = renderIn (p, 11, { 11 })[0];
    // The run goes on from 0.5 and meets the limit at the fifth sample; the other six hold it.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR (out[(size_t) i], std::min (0.5 + 0.1 * (i + 1), 0.9999), 1e-6) << i;
    EXPECT_TRUE (p.finished);
    EXPECT_EQ (p.phase, SmoothPhasor::oneShotLimit);

    out = renderIn (p, 9, { 9 })[0];
    for (float v : out)
        EXPECT_EQ (v, SmoothPhasor::oneShotLimit);

    // While the increment ramps, reaching the top does not yet mark the run finished;
    // the next steady block does.
    p.reset();
    EXPECT_FALSE (p.finished);
    EXPECT_EQ (p.phase, 0.0f);
    // Four ramp steps from 0.1 to 0.5 give increments 0.2, 0.3, 0.4, 0.5 and phases 0.2, 0.5, 0.9
    // and then the limit. The ramp ends inside this block of six, yet the block started with it
    // running, so `finished` stays false.
    p.increment.reset (4);
    p.increment.setTargetValue (0.5f);
    out = renderIn (p, 6, { 6 })[0];
    EXPECT_EQ (out[5], SmoothPhasor::oneShotLimit);
    EXPECT_FALSE (p.finished);
    renderIn (p, 1, { 1 });
    EXPECT_TRUE (p.finished);
}

//==============================================================================
struct CarrierCase
{
    // Signed: a negative frequency runs the phase downwards.
    float hz;
    float startPhase;
};

class PhaseRampCarrier : public ::testing::TestWithParam<CarrierCase>
{
};

TEST_P (PhaseRampCarrier, RunsAtTheSignedFrequency)
{
    const auto c = GetParam();
    PhaseRamp r;
    r.prepare (48000.0, 480);
    r.setFrequency (c.hz);
    r.reset(); // glide snapped: steady from the first sample
    // Set after reset, so that the run starts from this phase whatever reset does to it.
    r.phase = c.startPhase;
    // Negative zero does not compare below zero, so the -0.0 case expects the flag to be clear.
    EXPECT_EQ (r.negative, c.hz < 0.0f);

    juce::AudioBuffer<float> buffer (2, 300);
    juce::dsp::AudioBlock<float> block (buffer);
    std::vector<float> all;
    for (int k = 0; k < 4; ++k)
    {
        r.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), buffer.getReadPointer (1), sizeof (float) * 300));
        all.insert (all.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 300);
    }
    for (size_t i = 0; i < all.size(); ++i)
    {
        ASSERT_TRUE (all[i] >= 0.0f && all[i] <= 1.0f) << i;
        // The expected phase uses i, not i + 1, and may be negative: at -480 Hz sample 1 expects
        // -0.01, which is the same point on the cycle as 0.99.
        ASSERT_LT (cyclicDistance (all[i], c.startPhase + (double) i * c.hz / 48000.0), 1e-4) << i;
    }
    EXPECT_EQ (all[0], c.startPhase); // the phase is written before it steps
}

INSTANTIATE_TEST_SUITE_P (Frequencies, PhaseRampCarrier,
                          ::testing::Values (CarrierCase { 480.0f, 0.0f }, CarrierCase { -480.0f, 0.0f },
                                             CarrierCase { 0.0f, 0.3f }, CarrierCase { -0.0f, 0.6f },
                                             CarrierCase { 3111.7f, 0.9f }, CarrierCase { -20011.0f, 0.5f }));

TEST (PhaseRamp, MagnitudeGlidesAndSignFlipsAtOnce)
{
    PhaseRamp r;
    r.prepare (48000.0, 480);
    r.setFrequency (480.0f); // glides from 0 to 480 Hz over 480 samples
    juce::AudioBuffer<float> buffer (1, 600);
    juce::dsp::AudioBlock<float> block (buffer);
    r.process (juce::dsp::ProcessContextReplacing<float> (block));
    const float* out = buffer.getReadPointer (0);
    for (int i = 1; i < 600; ++i)
    {
        // Each step is taken between two neighbouring outputs, so the loop starts at 1: the first
        // step is 0.01 / 480 and the 480th the full 0.01.
        const double expected = i < 480 ? 0.01 * i / 480.0 : 0.01;
        ASSERT_NEAR (cyclicStep (out[i - 1], out[i]), expected, 1e-6) << i;
    }

    r.setFrequency (-480.0f); // same magnitude: no glide, the direction turns
    r.process (juce::dsp::ProcessContextReplacing<float> (block));
    // The arguments are swapped to measure the step backwards, which reads as 0.01 when the phase
    // falls. `out` still points at the buffer, now holding the new block.
    for (int i = 1; i < 600; ++i)
        ASSERT_NEAR (cyclicStep (out[i], out[i - 1]), 0.01, 1e-6) << i;

    // Absurd frequencies keep the phase in range and the call short.
    r.setFrequency (1.0e30f);
    r.reset();
    r.process (juce::dsp::ProcessContextReplacing<float> (block));
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE (out[i] >= 0.0f && out[i] <= 1.0f) << i;
}
} // namespace
