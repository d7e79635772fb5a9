// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LevTracker.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace
{
// Checks a two-channel peak level in decibels: a louder block shows at once, a quieter one lets
// the level fall block by block, and no block size or non-finite sample upsets it. The tracker
// tests hand buffers to process and read getLevel per channel; feed builds a silent pair with one
// peak each, negated on channel 1, and needs n of at least 4. The last test counts the steps of
// JUCE's ramps one by one.
void feed (LevTracker& t, float peak, int n = 64)
{
    std::vector<float> a ((size_t) n, 0.0f), b ((size_t) n, 0.0f);
    a[(size_t) n / 2] = peak;
    b[3] = -peak;
    const float* ch[2] = { a.data(), b.data() };
    t.process (ch, 2, n);
}
} // namespace

TEST (LevTracker, AttackAndBlockCountedRelease)
{
    LevTracker t;
    EXPECT_EQ (t.getLevel (0), -100.0f);
    feed (t, 0.0f);
    EXPECT_EQ (t.getLevel (0), -100.0f);
    feed (t, 2.0f);
    EXPECT_NEAR (t.getLevel (0), 6.0206f, 1e-3f);
    EXPECT_NEAR (t.getLevel (1), 6.0206f, 1e-3f); // a negative peak counts by magnitude
    feed (t, 1.0f);
    EXPECT_LT (t.getLevel (0), 6.0f); // release, not a jump down

    LevTracker r;
    feed (r, 1.0f);
    EXPECT_NEAR (r.getLevel (0), 0.0f, 1e-6f);
    // From 0 dB the fall towards -100 is exponential over 24 blocks: 16 silent blocks give -100 *
    // (1 - exp(-16/24)) = -48.7.
    const std::pair<int, float> releases[] = { { 16, -48.7f }, { 17, -50.8f } };
    int done = 0;
    for (auto [k, db] : releases)
    {
        // done carries over between the two cases, so the second adds one block to the sixteen
        // already fed.
        for (; done < k; ++done)
            feed (r, 0.0f);
        EXPECT_NEAR (r.getLevel (0), db, 0.05f) << k;
        EXPECT_NEAR (r.getLevel (0), -100.0f * (1.0f - std::exp (-k / 24.0f)), 0.01f) << k;
    }
    feed (r, 0.5f); // a louder block shows at once
    EXPECT_NEAR (r.getLevel (0), -6.0206f, 1e-3f);
}

// The peak is seen wherever it lies in a block, in the four-at-a-time part or the tail.
TEST (LevTracker, PeakCountsWhereverItLies)
{
    // 1 and 3 are all tail, 4 and 64 have none, and 7 and 131 end in a tail of three.
    for (int n : { 1, 3, 4, 7, 64, 131 })
        for (int at = 0; at < n; ++at)
        {
            // A fresh tracker per position starts at -100, so a missed peak cannot hide behind the
            // level of the previous one.
            LevTracker t;
            std::vector<float> a ((size_t) n, 0.01f), b ((size_t) n, -0.01f);
            a[(size_t) at] = -0.5f;
            b[(size_t) (n - 1 - at)] = 0.25f;
            const float* ch[2] = { a.data(), b.data() };
            t.process (ch, 2, n);
            EXPECT_NEAR (t.getLevel (0), -6.0206f, 1e-3f) << n << " " << at;
            EXPECT_NEAR (t.getLevel (1), -12.0412f, 1e-3f) << n << " " << at;
        }
}

TEST (LevTracker, NonFiniteInputKeepsLevelsFinite)
{
    LevTracker t;
    feed (t, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isfinite (t.getLevel (0)));
    feed (t, std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isfinite (t.getLevel (0)));
}

TEST (Ramps, StepCountsFromSinglePrecisionSeconds)
{
    // 0.02f is slightly below 0.02, so 48000 * 0.02f is just under 960 and is cut down to 959
    // steps.
    const std::tuple<double, float, int> cases[] = { { 48000.0, 0.02f, 959 }, { 44100.0, 0.02f, 881 },
                                                     { 44100.0, 0.04f, 1763 } };
    for (auto [sr, seconds, steps] : cases)
    {
        juce::dsp::Gain<float> g;
        g.prepare ({ sr, 64, 1 });
        g.setRampDurationSeconds (seconds);
        g.setGainLinear (0.0f);
        // reset snaps the current gain to the target 0, so the next target starts a full ramp.
        g.reset();
        g.setGainLinear (1.0f);
        int n = 0;
        juce::AudioBuffer<float> one (1, 1);
        while (g.isSmoothing() && n < 100000)
        {
            one.setSample (0, 0, 1.0f);
            juce::dsp::AudioBlock<float> b (one);
            g.process (juce::dsp::ProcessContextReplacing<float> (b));
            ++n;
        }
        EXPECT_EQ (n, steps) << sr << " " << seconds;
    }

    // A new target half-way restarts from the current value over the full length.
    juce::SmoothedValue<float> s;
    s.reset (100);
    s.setCurrentAndTargetValue (0.0f);
    s.setTargetValue (1.0f);
    for (int i = 0; i < 50; ++i)
        s.getNextValue();
    s.setTargetValue (0.0f);
    int n = 0;
    while (s.isSmoothing())
    {
        s.getNextValue();
        ++n;
    }
    EXPECT_EQ (n, 100);
}
