// A real latent effect in a lane: the oversampled ladder reports its delay, the lane aligns
// its dry share to it, and a half-mixed impulse comes out as one peak at that delay.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/Oversampler2x.h"
#include "engines/FxEngineFactory.h"
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>

using namespace zvtest;

TEST (LatentEffectLane, HalfMixedLadderGivesOneAlignedPeak)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        EngineRig r (rate, 256);
        r.engine->getLane (0).getBuilder().setFactory (
            [] (int id, juce::ValueTree& tree, MasterData& data) { return createFxEngine (id, tree, data); });
        r.set ("Z_a", 0); // one band
        r.set ("Z_h", 0);
        constexpr int ladderId = 25001;
        juce::ValueTree unit ("F" + juce::String (ladderId));
        unit.setProperty ("c0", 1.0f, nullptr); // cutoff at the top: the wet part is nearly the impulse
        unit.setProperty ("d0", 0.0f, nullptr);
        unit.setProperty ("e0", 0.0f, nullptr);
        r.tree.appendChild (unit, nullptr);
        r.setChain (0, juce::String (ladderId));
        r.param ("C_m", 0.5f);

        const auto start = r.samples (0.5);
        const auto out = r.run (start + 2048, [&] (juce::int64 i) { return i == start ? 0.5f : 0.0f; });

        const int latency = Oversampler2x::filterLatency;
        ASSERT_GT (latency, 0);
        EXPECT_EQ (r.engine->getLaneLatency (0), latency);
        EXPECT_EQ (r.latency, latency);

        size_t peakAt = 0;
        for (size_t i = (size_t) start; i < out.size(); ++i)
            if (std::abs (out[i]) > std::abs (out[peakAt]))
                peakAt = i;
        EXPECT_NEAR ((double) ((juce::int64) peakAt - start), (double) latency, 1.0);
        // No early, undelayed dry copy.
        for (size_t i = (size_t) start; i + 2 < (size_t) start + (size_t) latency; ++i)
            EXPECT_LT (std::abs (out[i]), 0.02f) << (juce::int64) i - start;
    }
}

// The ladder runs without oversampling from 192 kHz on: a new rate brings a new latency,
// and the host and the lane's dry path follow it.
TEST (LatentEffectLane, LatencyFollowsTheRate)
{
    EngineRig r (48000.0, 256);
    r.engine->getLane (0).getBuilder().setFactory (
        [] (int id, juce::ValueTree& tree, MasterData& data) { return createFxEngine (id, tree, data); });
    r.set ("Z_a", 0);
    r.set ("Z_h", 0);
    r.tree.appendChild (juce::ValueTree ("F25001"), nullptr);
    r.setChain (0, "25001");
    r.run (r.samples (0.2), [] (juce::int64) { return 0.0f; });
    const int at48 = r.latency;
    EXPECT_GT (at48, 0);

    for (double rate : { 192000.0, 48000.0 })
    {
        r.spec.sampleRate = rate;
        r.engine->prepare (r.spec);
        r.run (256, [] (juce::int64) { return 0.0f; });
        EXPECT_EQ (r.latency, rate < 192000.0 ? at48 : 0) << rate;
        EXPECT_EQ (r.engine->getLaneLatency (0), r.latency) << rate;
    }
}
