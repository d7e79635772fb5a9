// The one-pass finish of a source's block against the step-by-step one, bit for bit, with
// the values where the vector library's clip differs between its body and its tail.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/Phasors.h"
#include "modulation/sources/SourceCycle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
std::vector<float> edgeValues()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    return { -0.0f, 0.0f, nan, 1.0f, -0.5f, 0.5f, 0.5f, -0.0f, 1.5f, -2.0f, tiny, -tiny, 0.25f, 1.0f, nan, -0.0f, 0.75f };
}

bool sameBits (const float* a, const float* b, int n)
{
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}
} // namespace

TEST (SourceCycle, OnePassFinishMatchesTheStepsBitForBit)
{
    const auto in = edgeValues();
    struct Level
    {
        float from, to;
    };
    // Steady at 1 (no multiply), steady below 1, steady at a -0 level, and a ramp.
    const Level levels[] { { 1.0f, 1.0f }, { 0.9999999f, 0.9999999f }, { -0.0f, -0.0f }, { 0.2f, 0.9f } };

    for (int start = 0; start < 4; ++start)
        for (int n = 1; n + start <= (int) in.size(); ++n)
            for (bool bipolar : { false, true })
                for (const auto& l : levels)
                {
                    SCOPED_TRACE (testing::Message() << "start " << start << " n " << n << " bipolar " << bipolar
                                                     << " level " << l.from << ".." << l.to);
                    zvsrc::LinearRamp stepsLevel, oneLevel;
                    for (auto* r : { &stepsLevel, &oneLevel })
                    {
                        r->reset (8);
                        r->setCurrentAndTargetValue (l.from);
                        r->setTargetValue (l.to);
                    }

                    std::vector<float> steps (in.begin() + start, in.begin() + start + n);
                    zvsrc::finishOutput (steps.data(), n, bipolar, stepsLevel);

                    std::vector<float> one (in.begin() + start, in.begin() + start + n);
                    float* o = one.data();
                    zvsrc::finishOutputOf (o, n, bipolar, oneLevel, [o] (int i) { return o[i]; });

                    EXPECT_TRUE (sameBits (steps.data(), one.data(), n));
                    EXPECT_EQ (stepsLevel.getCurrentValue(), oneLevel.getCurrentValue());
                }
}

namespace
{
int firstBreakReference (const float* p, int n, float before, float end)
{
    float previous = before;
    for (int i = 0; i < n; ++i)
    {
        if (p[i] < previous || p[i] > end)
            return i;
        previous = p[i];
    }
    return n;
}
} // namespace

// Rising phases with one fall, one pass of the end or one NaN put at every place of blocks
// of every length around the four-at-a-time steps.
TEST (SourceCycle, FirstBreakFindsTheFirstFallOrPassAnywhere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float end = 0.8f;
    for (int n = 0; n <= 13; ++n)
        for (int at = -1; at < n; ++at)
            for (float odd : { 0.01f, 0.95f, nan, -0.0f })
                for (float before : { 0.0f, 0.02f, nan })
                {
                    std::vector<float> p ((size_t) n);
                    for (int i = 0; i < n; ++i)
                        p[(size_t) i] = 0.03f + 0.05f * (float) i;
                    if (at >= 0)
                        p[(size_t) at] = odd;
                    SCOPED_TRACE (testing::Message() << "n " << n << " at " << at << " value " << odd << " before " << before);
                    EXPECT_EQ (zvsrc::firstBreak (p.data(), n, before, end), firstBreakReference (p.data(), n, before, end));
                }
}

// The shortcut that spares a scan for a fall: true only for blocks of a phasor's phases that
// never fall (the scan's answer), steady and ramping, wrapping up to several times a block;
// and true for most blocks that do not wrap, or it would spare nothing.
TEST (SourceCycle, NeverFallsOnlyForPhasesThatNeverFall)
{
    int spared = 0, rising = 0;
    for (float rate : { 0.5f, 7.0f, 20.0f, 400.0f, 5000.0f, 21000.0f })
        for (bool ramp : { false, true })
        {
            SmoothPhasor phasor;
            phasor.prepare ({ 48000.0, 4096, 1 });
            phasor.setRate (rate);
            phasor.reset();
            std::vector<float> p (4096);
            float* data = p.data();
            juce::dsp::AudioBlock<float> block (&data, 1, p.size());
            for (int b = 0; b < 60; ++b)
            {
                const int n = 1 + (b * 397) % 3000;
                if (ramp)
                    phasor.setRate (rate * (b % 2 == 0 ? 1.5f : 0.7f));
                const float maxStep = zvsrc::largestStep (phasor);
                phasor.render (block, n);
                const bool falls = firstBreakReference (data, n, data[0], std::numeric_limits<float>::infinity()) < n;
                SCOPED_TRACE (testing::Message() << "rate " << rate << " ramp " << ramp << " block " << b);
                if (zvsrc::neverFalls (data, n, maxStep))
                {
                    EXPECT_FALSE (falls);
                    ++spared;
                }
                rising += falls ? 0 : 1;
            }
        }
    EXPECT_GT (spared, rising * 3 / 4);
}
