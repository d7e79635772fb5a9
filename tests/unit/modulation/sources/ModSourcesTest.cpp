// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ModSources.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A master tree with one unit child, the model, and a block to drive engines with.
template <typename Engine>
struct EngineRig
{
    // The unit gets its properties and joins the tree before the engine is built, so the engine
    // finds them as stored state and not as later changes. n sets both the buffer length and the
    // block size announced in prepare().
    EngineRig (int id, std::initializer_list<std::pair<const char*, float>> props = {}, int n = 512)
        : unitId (id), buffer (2, n)
    {
        unit = juce::ValueTree ("M" + juce::String (id));
        for (auto& p : props)
            unit.setProperty (p.first, p.second, nullptr);
        tree.appendChild (unit, nullptr);
        engine = std::make_unique<Engine> (id, tree, data);
        engine->prepare ({ 48000.0, (juce::uint32) n, 2 });
    }

    // Processes the first n samples, or the whole buffer when n is negative. Display values are
    // published after process(), so they describe the block just made.
    void block (int n = -1)
    {
        juce::dsp::AudioBlock<float> b (buffer);
        if (n >= 0)
            b = b.getSubBlock (0, (size_t) n);
        engine->process (juce::dsp::ProcessContextReplacing<float> (b));
        engine->publishDisplayValues();
    }

    float source (int key) const { return data.sourceValues.read (key); }
    // Display values share one table, keyed by unit id times 100 plus k: value 51 of unit 10002
    // sits under 1000251. k must stay below 100 or it would run into the next unit's keys.
    float unitValue (int k) const { return data.unitValues.read (unitId * 100 + k); }
    int polarity (int key) const { return data.sourcePolarity.read (key); }
    const float* out (int ch = 0) const { return engine->getOutput().getChannelPointer ((size_t) ch); }

    int unitId;
    // The model and the tree are declared before the engine that is handed them, so they are built
    // first and destroyed last.
    MasterData data;
    juce::ValueTree tree { "mastertree" };
    juce::ValueTree unit;
    juce::AudioBuffer<float> buffer;
    std::unique_ptr<Engine> engine;
};

TEST (ZvLfoEngine, StartsFromTheStoredPropertiesAndFollowsChanges)
{
    EngineRig<ZvLfoEngine> rig (10001, { { "b", 1.0f }, { "d", 5.0f }, { "f0", 0.9f }, { "h0", 0.5f } });
    // Held by reference, so the checks below see changes made through the tree without fetching
    // the parameters again.
    const auto& p = rig.engine->getParams();
    EXPECT_TRUE (p.synced);
    EXPECT_EQ (p.wave1, 5);
    EXPECT_FLOAT_EQ (p.rate.value, 0.9f);
    EXPECT_FLOAT_EQ (p.level.value, 0.5f);

    // Cleared first, so that only the property change on the next line can have raised it.
    rig.data.modSources.bipolarChanged = false;
    rig.unit.setProperty ("c", 1.0f, nullptr);
    EXPECT_TRUE (p.bipolar);
    EXPECT_TRUE (rig.data.modSources.bipolarChanged.load());
    rig.unit.setProperty ("e", "7", nullptr); // text values are read as numbers
    EXPECT_EQ (p.wave2, 7);
}

TEST (ZvLfoEngine, PublishesSample35PolarityKnobSumsAndDisplay)
{
    EngineRig<ZvLfoEngine> rig (10002, { { "c", 1.0f }, { "d", 13.0f }, { "f1", 13001.0f }, { "f2", 50.0f } });
    // Published before the first block, so that the rate's first slot (f1 names 13001) has a value
    // to read.
    rig.data.sourceValues.publish (13001, 0.4f);
    for (int b = 0; b < 4; ++b)
        rig.block();

    EXPECT_EQ (rig.source (10002), rig.out()[35]);
    EXPECT_EQ (rig.polarity (10002), 1);
    EXPECT_FLOAT_EQ (rig.unitValue (0), 0.2f); // 50 % of 0.4 on the rate
    EXPECT_FLOAT_EQ (rig.unitValue (1), 0.0f);
    EXPECT_FLOAT_EQ (rig.unitValue (2), 0.0f);
    EXPECT_FLOAT_EQ (rig.unitValue (52), 1.0f);
    // The display runs from 0 to 1, so a bipolar output between -0.5 and 0.5 is shifted up by 0.5.
    EXPECT_FLOAT_EQ (rig.unitValue (51), rig.out()[511] + 0.5f);
    // A rising ramp: the last output sits at the published phase.
    EXPECT_NEAR (rig.unitValue (51), rig.unitValue (50), 1e-4f);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_GE (rig.out()[i], -0.5f);
        ASSERT_LE (rig.out()[i], 0.5f);
    }

    // A 16-sample block publishes its last sample; unipolar writes 0 polarity.
    rig.unit.setProperty ("c", 0.0f, nullptr);
    rig.block (16);
    EXPECT_EQ (rig.source (10002), rig.out()[15]);
    EXPECT_EQ (rig.polarity (10002), 0);
    EXPECT_FLOAT_EQ (rig.unitValue (52), 0.0f);
}

TEST (ZvLfoEngine, OffPublishesZeroAndClearsTheBlock)
{
    EngineRig<ZvLfoEngine> rig (10003, { { "d", 18.0f } });
    for (int b = 0; b < 3; ++b)
        rig.block();
    // The source must be clearly above zero here, or the zero after switching off would prove
    // nothing.
    ASSERT_GT (rig.source (10003), 0.5f);
    rig.unit.setProperty ("a", 0.0f, nullptr);
    rig.block();
    EXPECT_EQ (rig.source (10003), 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (rig.out()[i], 0.0f);
}

TEST (ZvLfoEngine, SyncedPhaseFollowsTheHostTransport)
{
    // 1/8 bar: 4 Hz at 120 BPM, two cycles per beat.
    EngineRig<ZvLfoEngine> rig (10004, { { "b", 1.0f }, { "f0", 19.5f / 25.5f } });
    rig.data.bpm = 120.0f;
    for (int b = 0; b < 3; ++b)
        rig.block();
    rig.engine->reset(); // the transport starts
    rig.data.isPlaying = true;
    // The positions jump forwards and back to 2.3, so a phase that merely kept counting from block
    // to block would miss the expected values.
    for (float ppq : { 2.3f, 2.35333f, 9.1f, 2.3f })
    {
        rig.data.ppqPosition = ppq;
        rig.block();
        // The published phase is the one at the end of the block. For ppq 2.3 that is 4.6 cycles
        // plus 512 * 4 / 48000 = 0.0427, so 4.6427, and 0.6427 once the whole cycles are removed.
        double expected = ppq * 2.0 + 512.0 * 4.0 / 48000.0;
        expected -= std::floor (expected);
        EXPECT_NEAR (rig.unitValue (50), expected, 1e-4) << ppq;
    }
}

TEST (ZvRndEngine, PublishesValuePolarityAndDisplay)
{
    EngineRig<ZvRndEngine> rig (13002, { { "c", 1.0f }, { "e0", 1.0f }, { "g1", 10001.0f }, { "g2", -50.0f } });
    rig.data.sourceValues.publish (10001, 0.2f);
    for (int b = 0; b < 20; ++b)
        rig.block();
    EXPECT_EQ (rig.source (13002), rig.out()[35]);
    EXPECT_EQ (rig.polarity (13002), 1);
    // -50 % of the published 0.2 gives a level sum of -0.1.
    EXPECT_FLOAT_EQ (rig.unitValue (2), -0.1f);
    EXPECT_NEAR (rig.unitValue (51), rig.out()[511] + 0.5f, 2e-7f);
    EXPECT_GE (rig.unitValue (50), 0.0f);
    EXPECT_LT (rig.unitValue (50), 1.0f);
    // The sum lowers the level from its default 1 to 0.9, which narrows the bipolar range to -0.45
    // to 0.45.
    EXPECT_GE (rig.out()[0], -0.5f * 0.9f - 1e-6f);
    EXPECT_LE (rig.out()[0], 0.5f * 0.9f);

    rig.unit.setProperty ("a", 0.0f, nullptr);
    rig.block();
    EXPECT_EQ (rig.source (13002), 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (rig.out()[i], 0.0f);
}

TEST (ZvXyEngine, XUnderTheUnitIdAndYUnderIdPlus1000)
{
    EngineRig<ZvXyEngine> rig (15001, { { "b0", 1.0f }, { "c0", 0.25f } });
    for (int b = 0; b < 2; ++b)
        rig.block();
    // The position stops just below 1 and the source is the position minus 0.5, so x = 1 gives
    // 0.4999999 and y = 0.25 gives -0.25. Values 52 and 53 below still show the knobs as set,
    // while 50 and 51 show the limited positions.
    EXPECT_NEAR (rig.source (15001), 0.4999999f, 1e-6f);
    EXPECT_NEAR (rig.source (16001), -0.25f, 1e-6f);
    EXPECT_EQ (rig.polarity (15001), 1);
    EXPECT_EQ (rig.polarity (16001), 1);
    EXPECT_FLOAT_EQ (rig.unitValue (52), 1.0f);
    EXPECT_FLOAT_EQ (rig.unitValue (53), 0.25f);
    EXPECT_NEAR (rig.unitValue (50), 0.9999999f, 1e-6f);
    EXPECT_NEAR (rig.unitValue (51), 0.25f, 1e-6f);
    EXPECT_NEAR (rig.out (1)[100], -0.25f, 1e-6f);
}

TEST (ZvXyEngine, ModulationMovesThePositionAndIsPublished)
{
    EngineRig<ZvXyEngine> rig (15002, { { "b1", 10003.0f }, { "b2", 100.0f } });
    rig.data.sourceValues.publish (10003, 0.25f);
    for (int b = 0; b < 2; ++b)
        rig.block();
    EXPECT_FLOAT_EQ (rig.unitValue (0), 0.25f);
    EXPECT_FLOAT_EQ (rig.unitValue (1), 0.0f);
    // 100 % of 0.25 moves x from its centre 0.5 to 0.75, which is published as 0.25. Y has no
    // source and stays at the centre, published as 0.
    EXPECT_NEAR (rig.source (15002), 0.25f, 1e-6f);
    EXPECT_NEAR (rig.source (16002), 0.0f, 1e-6f);
}

TEST (ZvXyEngine, OffPublishesZeroForBothAtOnceAndKeepsThePolarity)
{
    // Opposite corners put both outputs far from zero, so the zeros below can only come from the
    // switch.
    EngineRig<ZvXyEngine> rig (15003, { { "b0", 0.0f }, { "c0", 1.0f } });
    for (int b = 0; b < 2; ++b)
        rig.block();
    rig.unit.setProperty ("a", 0.0f, nullptr);
    // Overwritten with the wrong polarity, so that the 1 read below must have been written by the
    // block that ran while off.
    rig.data.sourcePolarity.publish (15003, 0);
    rig.block();
    EXPECT_EQ (rig.source (15003), 0.0f);
    EXPECT_EQ (rig.source (16003), 0.0f);
    EXPECT_EQ (rig.polarity (15003), 1);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (rig.out (0)[i], 0.0f);
        ASSERT_EQ (rig.out (1)[i], 0.0f);
    }
}

TEST (ModSourceEngines, ProcessDoesNotAllocate)
{
    EngineRig<ZvLfoEngine> lfo (10005, { { "b", 1.0f }, { "g1", 13001.0f }, { "g2", 30.0f } });
    EngineRig<ZvRndEngine> rnd (13005, { { "d", 1.0f }, { "f0", 0.5f } });
    EngineRig<ZvXyEngine> xy (15005, { { "b1", 10005.0f }, { "b2", 40.0f } });
    // First blocks claim their map slots; later ones only overwrite them.
    lfo.block();
    rnd.block();
    xy.block();
    zvtest::ScopedAllocationCounter counter;
    for (int b = 0; b < 100; ++b)
    {
        // The transport starts and stops during the counted blocks, so the synced LFO is measured
        // both playing and stopped.
        lfo.data.isPlaying = b % 3 == 0;
        lfo.block();
        rnd.block();
        xy.block();
    }
    EXPECT_EQ (counter.allocations(), 0);
}
} // namespace
