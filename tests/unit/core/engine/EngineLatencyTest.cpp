// Latency: what computeLatency reports for each wiring, that the output really is delayed
// by exactly that, that lane and master dry signals stay aligned with the wet ones, and that
// the host hears of a change once.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/ProcessorRig.h"

#include <gtest/gtest.h>

using namespace zvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

struct Wiring
{
    const char* name;
    int mode, midPosition, routing;
};

void applyWiring (juce::ValueTree& tree, const Wiring& w)
{
    tree.setProperty ("Z_a", w.mode, nullptr);
    tree.setProperty ("Z_g", w.midPosition, nullptr);
    tree.setProperty ("Z_h", w.routing, nullptr);
}

juce::String delayIds (int samples) { return samples > 0 ? juce::String (93000 + samples) : juce::String(); }
} // namespace

// Lanes with pure delays of 10 (Hi), 30 (Mid) and 70 (Lo) samples.
TEST (EngineLatency, ComputeLatencyForEveryWiring)
{
    struct Case
    {
        Wiring wiring;
        int total;
        std::array<int, 3> alignment;
        std::array<int, 3> laneLatency;
    };
    const Case cases[] = {
        { { "three bands", 2, 0, 0 }, 70, { 60, 40, 0 }, { 10, 30, 70 } },
        { { "one band parallel", 0, 0, 0 }, 70, { 60, 40, 0 }, { 10, 30, 70 } },
        { { "one band serial", 0, 0, 1 }, 110, { 0, 0, 0 }, { 10, 30, 70 } },
        { { "one band, Mid then Hi|Lo", 0, 0, 2 }, 100, { 60, 0, 0 }, { 10, 30, 70 } },
        { { "one band, Hi|Lo then Mid", 0, 0, 3 }, 100, { 60, 0, 0 }, { 10, 30, 70 } },
        { { "two bands, Mid before the split", 1, 0, 0 }, 100, { 60, 0, 0 }, { 10, 30, 70 } },
        { { "two bands, Mid after the split", 1, 1, 0 }, 100, { 60, 0, 0 }, { 10, 30, 70 } },
        // No lane runs, so none takes its new chain, and nothing is delayed.
        { { "one band, routing out of range", 0, 0, 4 }, 0, { 0, 0, 0 }, { 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        applyWiring (r.tree, c.wiring);
        r.setChain (0, delayIds (10));
        r.setChain (1, delayIds (30));
        r.setChain (2, delayIds (70));
        r.run (r.samples (0.2), [] (juce::int64) { return 0.0f; });
        EXPECT_EQ (r.engine->computeLatency(), c.total) << c.wiring.name;
        EXPECT_EQ (r.latency, c.total) << c.wiring.name << ": the rebuild must raise the latency check";
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (r.engine->getLaneLatency (i), c.laneLatency[(size_t) i]) << c.wiring.name;
            EXPECT_EQ (r.engine->getLane (i).getAlignmentDelay(), c.alignment[(size_t) i]) << c.wiring.name << " lane " << i;
        }
    }

    // A lane latency beyond the largest the host can be told is limited to it.
    EngineRig r (rate, block);
    applyWiring (r.tree, { "one band serial", 0, 0, 1 });
    juce::String many;
    for (int i = 0; i < 20; ++i)
        many << " " << (93900 + i); // 20 delays of 900..919 samples: 18190 in all
    r.setChain (0, many);
    r.run (r.samples (0.2), [] (juce::int64) { return 0.0f; });
    EXPECT_EQ (r.engine->computeLatency(), EngineMain::maxLatencySamples);
}

// The output is the zero-latency output delayed by exactly the reported latency: every
// path through the lanes (and every band of a split) is aligned.
TEST (EngineLatency, OutputIsDelayedByTheReportedLatency)
{
    struct Case
    {
        Wiring wiring;
        std::array<int, 3> delays;
    };
    const Case cases[] = {
        { { "three bands", 2, 0, 0 }, { 10, 30, 70 } },
        { { "three bands, Hi slowest", 2, 0, 0 }, { 500, 0, 7 } },
        { { "two bands, Mid before the split", 1, 0, 0 }, { 10, 30, 70 } },
        { { "two bands, Mid after the split", 1, 1, 0 }, { 70, 30, 10 } },
        { { "one band parallel", 0, 0, 0 }, { 10, 30, 70 } },
        { { "one band serial", 0, 0, 1 }, { 10, 30, 70 } },
        { { "one band, Mid then Hi|Lo", 0, 0, 2 }, { 10, 30, 70 } },
        { { "one band, Hi|Lo then Mid", 0, 0, 3 }, { 70, 30, 10 } },
        { { "one band, routing out of range", 0, 0, 4 }, { 10, 30, 70 } },
    };
    for (const auto& c : cases)
    {
        // Both rigs get engines in every lane, so their fades and swaps happen alike; the
        // reference's engines scale by 1 and add no delay.
        EngineRig latent (rate, block), reference (rate, block);
        for (auto* r : { &latent, &reference })
        {
            applyWiring (r->tree, c.wiring);
            for (int i = 0; i < 3; ++i)
                r->setChain (i, r == &latent ? delayIds (c.delays[(size_t) i]) + " 91100" : juce::String ("91100"));
        }
        juce::Random random (3);
        std::vector<float> noise ((size_t) latent.samples (0.6));
        for (auto& v : noise)
            v = random.nextFloat() - 0.5f;
        auto fill = [&] (juce::int64 i) { return noise[(size_t) i]; };
        const auto a = latent.run ((juce::int64) noise.size(), fill);
        const auto b = reference.run ((juce::int64) noise.size(), fill);
        const int lag = latent.latency;
        EXPECT_EQ (reference.latency, 0) << c.wiring.name;

        float worst = 0, level = 0;
        for (size_t i = (size_t) latent.samples (0.4); i < a.size(); ++i)
        {
            worst = std::max (worst, std::abs (a[i] - b[i - (size_t) lag]));
            level = std::max (level, std::abs (b[i]));
        }
        EXPECT_GT (level, 0.1f) << c.wiring.name;
        EXPECT_LT (worst, 1e-5f) << c.wiring.name << " (reported " << lag << ")";
    }
}

// A lane whose dry share meets a latent chain (mix below 1, or bypassed) gives one impulse,
// not a delayed and an undelayed copy.
TEST (LaneAlignment, LatentLaneDryAndWetStayTogether)
{
    struct Case
    {
        const char* what;
        Wiring wiring;
        std::array<int, 3> delays;
        std::array<float, 3> mix;
        int bypassMask;
        int expectedLatency;
        float expectedPeak;
    };
    const Case cases[] = {
        { "serial, Hi mix 0.5", { "", 0, 0, 1 }, { 50, 0, 0 }, { 0.5f, 1, 1 }, 0, 50, 1.0f },
        { "serial, Hi mix 0.25", { "", 0, 0, 1 }, { 50, 0, 0 }, { 0.25f, 1, 1 }, 0, 50, 1.0f },
        { "serial, Hi bypassed", { "", 0, 0, 1 }, { 50, 0, 0 }, { 1, 1, 1 }, 1, 50, 1.0f },
        { "parallel, aligned lanes half dry", { "", 0, 0, 0 }, { 50, 20, 0 }, { 0.5f, 0.5f, 0.5f }, 0, 50, 1.03923048f },
        { "parallel, aligned lanes bypassed", { "", 0, 0, 0 }, { 0, 20, 300 }, { 1, 1, 1 }, 7, 300, 1.03923048f },
        { "Hi|Lo then Mid, mixed", { "", 0, 0, 3 }, { 40, 20, 10 }, { 1, 1, 0.5f }, 2, 60, 1.0f },
        { "Mid then Hi|Lo, mixed", { "", 0, 0, 2 }, { 40, 20, 10 }, { 0.3f, 0.5f, 1 }, 4, 60, 1.0f },
    };
    const char* mixIds[3] = { "C_m", "C_n", "C_o" };
    const char* bypassIds[3] = { "C_c", "C_g", "C_k" };
    for (const auto& c : cases)
    {
        EngineRig r (rate, block);
        applyWiring (r.tree, c.wiring);
        for (int i = 0; i < 3; ++i)
        {
            r.setChain (i, delayIds (c.delays[(size_t) i]));
            r.param (mixIds[i], c.mix[(size_t) i]);
            r.param (bypassIds[i], (c.bypassMask >> i) & 1 ? 1.0f : 0.0f);
        }
        const auto start = r.samples (0.3);
        auto out = r.run (start + r.samples (0.1), [&] (juce::int64 i) { return i == start ? 1.0f : 0.0f; });
        EXPECT_EQ (r.latency, c.expectedLatency) << c.what;
        int peaks = 0;
        for (size_t i = (size_t) start; i < out.size(); ++i)
            if (std::abs (out[i]) > 1e-6f)
            {
                ++peaks;
                EXPECT_EQ ((juce::int64) i - start, c.expectedLatency) << c.what;
                EXPECT_NEAR (out[i], c.expectedPeak, 1e-5f) << c.what;
            }
        EXPECT_EQ (peaks, 1) << c.what;
    }
}

//==============================================================================
namespace
{
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& d) override
    {
        if (d.latencyChanged)
            told.push_back (p->getLatencySamples());
    }
    std::vector<int> told;
};

// The shared processor rig at this file's rate and block size, wired as w.
struct WiredRig : zvtest::ProcessorRig
{
    explicit WiredRig (const Wiring& w) : zvtest::ProcessorRig (rate, block, w.mode, w.midPosition, w.routing) {}
};

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Runs blocks and pumps until the processor reports the latency (the lanes are rebuilt and
// the latency polled on timers, which a loaded machine delays), at most five seconds.
int runUntilLatency (WiredRig& r, int expected)
{
    auto silence = [] (juce::int64) { return 0.0f; };
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (r.p.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < end)
    {
        r.run (4, silence);
        pump (10);
    }
    return r.p.getLatencySamples();
}
} // namespace

// The host is told each new latency once, after the message thread's poll.
TEST (EngineLatency, HostIsToldAChangeOnce)
{
    WiredRig r ({ "one band serial", 0, 0, 1 });
    LatencyListener listener;
    r.p.addListener (&listener);
    auto silence = [] (juce::int64) { return 0.0f; };
    r.run (20, silence);
    pump (100);
    EXPECT_EQ (r.p.getLatencySamples(), 0);
    EXPECT_TRUE (listener.told.empty());

    r.setChain (0, delayIds (100));
    r.setChain (1, delayIds (50));
    EXPECT_EQ (runUntilLatency (r, 150), 150);
    r.run (40, silence);
    pump (150);
    EXPECT_EQ (listener.told, (std::vector<int> { 150 }));

    // Parallel lanes: the slowest lane sets it.
    r.p.masterTree.setProperty ("Z_h", 0, nullptr);
    EXPECT_EQ (runUntilLatency (r, 100), 100);
    r.run (10, silence);
    pump (150);
    EXPECT_EQ (listener.told, (std::vector<int> { 150, 100 }));
    r.p.removeListener (&listener);
}

// At Master Mix 0.5 the master dry signal is delayed by the reported latency: in one band an
// impulse gives one impulse; where dry and wet are the same signal (split modes, serial
// empty-gain lanes) the half-mixed output equals the fully wet one.
TEST (EngineLatency, MasterMixStaysAligned)
{
    struct Case
    {
        Wiring wiring;
        std::array<int, 3> delays;
    };
    const Case cases[] = {
        { { "one band serial", 0, 0, 1 }, { 100, 0, 0 } },
        { { "one band parallel", 0, 0, 0 }, { 10, 30, 70 } },
        { { "three bands", 2, 0, 0 }, { 10, 30, 70 } },
        { { "two bands, Mid before the split", 1, 0, 0 }, { 10, 30, 70 } },
        { { "two bands, Mid after the split", 1, 1, 0 }, { 70, 30, 10 } },
    };
    for (const auto& c : cases)
    {
        WiredRig half (c.wiring), full (c.wiring);
        for (auto* r : { &half, &full })
            for (int i = 0; i < 3; ++i)
                r->setChain (i, delayIds (c.delays[(size_t) i]));
        half.setParam ("Z_p", 0.5f);
        full.setParam ("Z_p", 1.0f);

        const juce::int64 start = 100 * block;
        auto impulse = [&] (juce::int64 i) { return i == start ? 0.5f : 0.0f; };
        const auto a = half.run (120, impulse);
        const auto b = full.run (120, impulse);
        if (! (c.wiring.mode == 0 && c.wiring.routing == 0)) // parallel lanes are not unity gain
        {
            float worst = 0, level = 0;
            for (size_t i = (size_t) start; i < a.size(); ++i)
            {
                worst = std::max (worst, std::abs (a[i] - b[i]));
                level = std::max (level, std::abs (b[i]));
            }
            EXPECT_GT (level, 0.1f) << c.wiring.name;
            EXPECT_LT (worst, 1e-5f) << c.wiring.name << ": dry and wet are not aligned";
        }

        if (c.wiring.mode == 0)
        {
            // One band: a single impulse, at the reported latency.
            const int latency = c.wiring.routing == 1 ? c.delays[0] + c.delays[1] + c.delays[2]
                                                      : std::max ({ c.delays[0], c.delays[1], c.delays[2] });
            int peaks = 0;
            for (size_t i = (size_t) start; i < a.size(); ++i)
                if (std::abs (a[i]) > 1e-6f)
                {
                    ++peaks;
                    EXPECT_EQ ((juce::int64) i - start, latency) << c.wiring.name;
                }
            EXPECT_EQ (peaks, 1) << c.wiring.name;
        }
    }
}
