// Chain swaps at the bottom of the lane's fade, the engine's fade around state loads,
// and what a reset does to a swap in flight and to a muted lane.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int laneFadeSteps = 1440; // floor (0.03 x 48000)
constexpr int engineFadeSteps = 1919; // floor (0.04f x 48000): 0.04 in single precision

float dc (juce::int64) { return 0.5f; }

float largestStep (const std::vector<float>& v, size_t from = 1)
{
    float worst = 0;
    for (size_t i = juce::jmax<size_t> (1, from); i < v.size(); ++i)
        worst = std::max (worst, std::abs (v[i] - v[i - 1]));
    return worst;
}

EngineRig& serialRig (EngineRig& r)
{
    r.set ("Z_a", 0);
    r.set ("Z_h", 1);
    return r;
}
} // namespace

// A new order list: the lane fades to silence over 0.03 s, swaps at the start of the first
// block that begins at silence, and fades in over 0.03 s; the engines then run in list order
// ("add 0.1" and "x 2" do not commute).
TEST (LaneRebuild, SwapAtSilenceThenListOrder)
{
    struct Case
    {
        const char* what;
        const char* ids;
        float expected; // from DC 0.5
        int engines;
    };
    const Case cases[] = {
        { "add then double", "92100 91200", 1.2f, 2 },
        { "double then add", "91200 92100", 1.1f, 2 },
        { "an id listed twice runs once, at its first place", "92100 91200 92100", 1.2f, 2 },
        { "an id with no engine type is skipped", "92100 77001 91200", 1.2f, 2 },
    };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        serialRig (r);
        r.run (r.samples (0.2), dc);
        auto& laneZero = r.engine->getLane (0);
        ASSERT_EQ (laneZero.getNumEngines(), 0);

        r.setChain (0, c.ids);
        std::vector<float> out;
        int swapBlock = -1;
        for (int b = 0; b < 40; ++b)
        {
            auto y = r.run (block, dc);
            if (swapBlock < 0 && laneZero.getNumEngines() > 0)
                swapBlock = b;
            out.insert (out.end(), y.begin(), y.end());
        }
        ASSERT_GE (swapBlock, 0) << c.what;
        const int swapStart = swapBlock * block;
        EXPECT_GE (swapStart, laneFadeSteps - 1) << c.what << ": swapped before the fade reached silence";
        EXPECT_LT (swapStart, laneFadeSteps + block) << c.what << ": swap later than the first silent block";
        EXPECT_LT (std::abs (out[(size_t) swapStart]), 0.002f) << c.what << ": the swap block must start at silence";
        // No jump anywhere: a swap at any gain above silence would step by 0.7 x that gain.
        EXPECT_LT (largestStep (out), 0.002f) << c.what;
        // Fade back in over 0.03 s.
        EXPECT_NEAR (out[(size_t) (swapStart + laneFadeSteps / 2 - 1)], 0.5f * c.expected, 0.01f) << c.what;
        EXPECT_NEAR (out.back(), c.expected, 1e-5f) << c.what;
        EXPECT_EQ (laneZero.getNumEngines(), c.engines) << c.what;
        EXPECT_EQ (r.engine->getLane (1).getNumEngines(), 0);
    }
}

// Re-ordering existing engines swaps them too, at silence, and keeps the engine objects.
TEST (LaneRebuild, ReorderKeepsEnginesAndSwapsAtSilence)
{
    EngineRig r (rate, block);
    serialRig (r);
    r.setChain (0, "92100 91200");
    r.run (r.samples (0.3), dc);
    auto& lane = r.engine->getLane (0);
    ASSERT_EQ (lane.getNumEngines(), 2);
    auto* add = lane.getEngine (0);
    auto* twice = lane.getEngine (1);
    EXPECT_NEAR (r.run (block, dc).back(), 1.2f, 1e-5f);

    r.setChain (0, "91200 92100");
    auto out = r.run (r.samples (0.2), dc);
    EXPECT_NEAR (out.back(), 1.1f, 1e-5f);
    EXPECT_LT (*std::min_element (out.begin(), out.end()), 0.002f);
    EXPECT_LT (largestStep (out), 0.002f);
    ASSERT_EQ (lane.getNumEngines(), 2);
    EXPECT_EQ (lane.getEngine (0), twice);
    EXPECT_EQ (lane.getEngine (1), add);

    // Emptying the list leaves the input through at full level again.
    r.setChain (0, "");
    out = r.run (r.samples (0.2), dc);
    EXPECT_EQ (lane.getNumEngines(), 0);
    EXPECT_NEAR (out.back(), 0.5f, 1e-6f);
}

// The engine output fades in over 0.04 s after prepare; requestFade (a state load) fades it
// out over 0.04 s and, from the first block after it reached silence, in again over 0.04 s.
TEST (EngineFade, RampsAfterPrepareAndAroundStateLoads)
{
    struct Case
    {
        const char* what;
        bool request;
    };
    for (const auto& c : { Case { "after prepare: fade in", false }, Case { "requestFade: out, then in", true } })
    {
        EngineRig r (rate, block);
        serialRig (r);
        if (c.request)
        {
            r.run (r.samples (0.2), dc);
            r.engine->requestFade();
        }
        const auto out = r.run (r.samples (0.25), dc);
        size_t rise = 0;
        if (c.request)
        {
            // Down: gain 1 - (k + 1) / 1919 at sample k.
            for (int k : { 0, 479, 959, 1439, 1800 })
                EXPECT_NEAR (out[(size_t) k], 0.5f * (1.0f - (float) (k + 1) / engineFadeSteps), 1e-4f) << c.what << " " << k;
            EXPECT_LT (std::abs (out[(size_t) engineFadeSteps - 1]), 1e-5f) << c.what;
            // The rise starts with the first block after silence.
            rise = (size_t) ((engineFadeSteps + block - 1) / block) * block;
            for (size_t i = (size_t) engineFadeSteps; i < rise; ++i)
                ASSERT_LT (std::abs (out[i]), 1e-5f) << c.what << " " << i;
        }
        for (int k : { 0, 479, 959, 1439, 1800 })
            EXPECT_NEAR (out[rise + (size_t) k], 0.5f * (float) (k + 1) / engineFadeSteps, 1e-4f) << c.what << " up " << k;
        EXPECT_NEAR (out[rise + engineFadeSteps + 10], 0.5f, 1e-6f) << c.what;
        EXPECT_NEAR (out.back(), 0.5f, 1e-6f) << c.what;
    }
}

// A change of band mode or routing is taken at the bottom of the engine's fade: the output
// passes through silence and never steps faster than the sine itself. Fails today for the
// rows that enter a split: after the switch the crossovers glide from their old cutoffs for
// 38 blocks, and each per-block coefficient step jumps the output (0.06 on this 0.5 sine).
TEST (EngineFade, WiringChangesSwitchAtSilence)
{
    struct Case
    {
        const char* what;
        int fromMode, fromRouting, toMode, toRouting;
    };
    const Case cases[] = {
        { "serial to three bands", 0, 1, 2, 0 },
        { "three bands to two", 2, 0, 1, 0 },
        { "two bands to parallel", 1, 0, 0, 0 },
        { "parallel to serial", 0, 0, 0, 1 },
        { "serial to Hi|Lo then Mid", 0, 1, 0, 3 },
    };
    const double hz = 200.0;
    auto sine = [&] (juce::int64 i) { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate); };
    const float sineStep = 0.5f * 1.04f * (float) (juce::MathConstants<double>::twoPi * hz / rate);
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        r.set ("Z_a", c.fromMode);
        r.set ("Z_h", c.fromRouting);
        r.run (r.samples (0.3), sine);
        r.set ("Z_a", c.toMode);
        r.set ("Z_h", c.toRouting);
        auto out = r.run (r.samples (0.3), sine);
        EXPECT_LT (largestStep (out), sineStep + 0.002f) << c.what;
        const auto envelopeLow = std::min_element (out.begin(), out.begin() + r.samples (0.1),
                                                   [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_LT (std::abs (*envelopeLow), 1e-3f) << c.what;
        EXPECT_EQ (r.engine->getActiveWiring().bandMode, c.toMode) << c.what;
        EXPECT_EQ (r.engine->getActiveWiring().routing, c.toRouting) << c.what;
        // Back at full level in the new wiring.
        const float expectedPeak = 0.5f * (c.toMode == 0 && c.toRouting == 0 ? 1.03923048f : (c.toMode == 0 ? 1.0f : 0.96f));
        float peak = 0;
        for (size_t i = out.size() - (size_t) r.samples (0.05); i < out.size(); ++i)
            peak = std::max (peak, std::abs (out[i]));
        EXPECT_NEAR (peak, expectedPeak, 0.01f) << c.what;
    }
}

// A chain change whose fade is cut by a reset (transport start or engine reset) still
// happens, in the next block, and starts from silence.
TEST (LaneRebuild, PendingChangeSurvivesResetMidFade)
{
    struct Case
    {
        const char* what;
        bool viaTransport;
    };
    for (const auto& c : { Case { "engine reset", false }, Case { "transport start", true } })
    {
        EngineRig r (rate, block);
        serialRig (r);
        bool isPlaying = false;
        if (c.viaTransport)
            r.transport = [&] (juce::int64 t) -> juce::Optional<juce::AudioPlayHead::PositionInfo>
            { return isPlaying ? playing ((double) t / rate * 2.0) : stopped(); };
        r.run (r.samples (0.2), dc);
        r.setChain (0, "91200");
        auto mid = r.run (2 * block, dc); // fade under way
        ASSERT_GT (mid.back(), 0.2f);
        ASSERT_LT (mid.back(), 0.45f);
        ASSERT_EQ (r.engine->getLane (0).getNumEngines(), 0);

        if (c.viaTransport)
            isPlaying = true;
        else
            r.engine->reset();
        auto next = r.run (block, dc);
        EXPECT_EQ (r.engine->getLane (0).getNumEngines(), 1) << c.what << ": the swap must happen in the next block";
        EXPECT_LT (std::abs (next.front()), 0.002f) << c.what << ": the swap happens at silence";
        auto later = r.run (r.samples (0.1), dc);
        EXPECT_NEAR (later.back(), 1.0f, 1e-5f) << c.what;
        EXPECT_FALSE (r.engine->getLane (0).isRebuildPending()) << c.what;
    }
}

// A lane muted by its own mute or by another lane's solo stays silent across a reset, and
// the lanes that sound keep sounding without a dip.
TEST (LaneRebuild, MutedLaneStaysSilentAcrossReset)
{
    struct Case
    {
        const char* what;
        const char* param;
        float expected; // zero input, parallel: 0.34641 x the sounding lanes' tags
        bool viaTransport;
    };
    const Case cases[] = {
        { "Mid muted, engine reset", "C_e", 0.34641016f * 0.05f, false },
        { "Mid muted, transport start", "C_e", 0.34641016f * 0.05f, true },
        { "Hi soloed, transport start", "C_b", 0.34641016f * 0.01f, true },
    };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        r.set ("Z_a", 0);
        r.set ("Z_h", 0);
        bool isPlaying = false;
        if (c.viaTransport)
            r.transport = [&] (juce::int64) -> juce::Optional<juce::AudioPlayHead::PositionInfo>
            { return isPlaying ? playing (0.0) : stopped(); };
        r.setChain (0, "92010");
        r.setChain (1, "92020");
        r.setChain (2, "92040");
        r.param (c.param, 1.0f);
        auto zero = [] (juce::int64) { return 0.0f; };
        auto before = r.run (r.samples (0.3), zero);
        ASSERT_NEAR (before.back(), c.expected, 1e-6f) << c.what;

        if (c.viaTransport)
            isPlaying = true;
        else
            r.engine->reset();
        auto after = r.run (r.samples (0.1), zero);
        float worst = 0;
        for (float v : after)
            worst = std::max (worst, std::abs (v - c.expected));
        EXPECT_LT (worst, 1e-6f) << c.what;
    }
}

// Through the processor: a state load gives the engine's fade out and in, the lanes rebuild
// from the loaded document, and the level comes back with the same chain.
TEST (EngineFade, StateLoadDipsAndRecovers)
{
    AudioPluginAudioProcessor p;
    for (int i = 0; i < 3; ++i)
        p.engine->getLane (i).getBuilder().setFactory (testFactory());
    p.masterTree.setProperty ("Z_a", 0, nullptr);
    p.masterTree.setProperty ("Z_h", 1, nullptr);
    p.masterTree.setProperty ("Z_c0", orderText ("91200"), nullptr);
    p.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (3, block);
    juce::MidiBuffer midi;
    auto runFor = [&] (double seconds)
    {
        std::vector<float> out;
        for (int b = 0; b < (int) (seconds * rate) / block; ++b)
        {
            for (int ch = 0; ch < 3; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch < 2 ? 0.25f : 0.0f, block);
            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        return out;
    };
    auto before = runFor (0.3);
    ASSERT_NEAR (before.back(), 0.5f, 1e-5f);

    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
    auto after = runFor (0.3);
    const auto low = std::min_element (after.begin(), after.end());
    EXPECT_LT (*low, 0.5f * 0.01f);
    EXPECT_LT (low - after.begin(), (long) (0.06 * rate)); // the fades last 0.03 and 0.04 s
    EXPECT_NEAR (after.back(), 0.5f, 1e-5f);
    EXPECT_EQ (p.engine->getLane (0).getNumEngines(), 1);
}
