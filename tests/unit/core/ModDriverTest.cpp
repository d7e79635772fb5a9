// The modulation driver in the engine: the rack list makes and deletes engines through
// the message-thread builder, macros publish before any engine runs, a reload re-reads
// every property, a deleted source's targets keep its last value, and sources move the
// sums effect engines publish, block by block, without allocating on the audio thread.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "engines/FxEngines.h"
#include "modulation/ModEngineFactory.h"
#include "modulation/ZvModEngineBase.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using zvtest::EngineRig;

// Runs the modulation driver inside a whole engine rig and checks which sources exist, what they
// publish and when. A test writes properties or the rack list to the tree, pump lets the JUCE
// message loop handle timers and callbacks, and a processed block lets the audio side act on the
// result. TestSource gives predictable output and counts its calls, while Rack wraps the waiting
// between the two sides. Results are read from shared tables keyed by unit id, or by unit id times
// 100 plus a knob index.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// A source whose output is a constant: "v" (the value), "c" bipolar (shifts by -0.5),
// "a" power, "g" + digit a modulatable level knob; each block adds "s" (a step) to the value.
class TestSource : public ZvModEngineBase
{
public:
    TestSource (int id, juce::ValueTree& tree, MasterData& data) : ZvModEngineBase (id, tree, data)
    {
        // Called from this body and not left to the base constructor: only here do virtual calls
        // reach this class's setParam, with the fields below already initialised.
        applyAllProperties (unitTree);
    }

    void prepare (const juce::dsp::ProcessSpec& s) override
    {
        ZvModEngineBase::prepare (s);
        // Sized once for the largest block, so process only has to fill it.
        allocateOutputBuffer ((int) s.maximumBlockSize, 1);
        ++prepares;
    }
    void reset() override
    {
        // Starts the step count again, so the next block puts out the plain value.
        blocks = 0;
        ++resets;
    }
    void process (const juce::dsp::ProcessContextReplacing<float>& c) override
    {
        const int n = (int) c.getOutputBlock().getNumSamples();
        // Read before anything else in the block, so a macro published too late would show here as
        // the previous block's value.
        macroSeen = master->sourceValues.read (20100);
        ++processed;
        // A source that is off publishes 0 and does not advance blocks, so its steps go on from
        // where they stopped.
        if (! on)
        {
            clearOutput (n);
            publishValue (0.0f);
            return;
        }
        // With value 0.1 and step 0.2 the third block gives 0.1 + 0.2 * 2 = 0.5, or 0 when
        // bipolar. The result is not limited here.
        const float v = value + step * (float) blocks++ - (bipolar ? 0.5f : 0.0f);
        std::fill (output.getChannelPointer (0), output.getChannelPointer (0) + n, v);
        publishOutput (n);
        publishPolarity (bipolar);
        // Publishes the modulated sum of the level knob as knob 0 of this unit, which for unit
        // 11001 is key 1100100.
        knobSum (0, level);
    }
    void publishDisplayValues() override { publishDisplay (0, (float) processed); }
    void restartSequence() override { ++restarts; }
    void setParam (const juce::String& id, float v) override
    {
        // Records every id, also those the switch ignores, so a test can tell exactly which
        // properties were applied.
        applied[id] = v;
        switch (id[0])
        {
            case 'a': on = v > 0.5f; break;
            case 'c': bipolar = v > 0.5f; break;
            case 'v': value = v; break;
            case 's': step = v; break;
            case 'g': ModParam::setField (level, id, v); break;
            default: break;
        }
    }

    Relaxed<bool> on { true }, bipolar { false };
    Relaxed<float> value { 0.0f }, step { 0.0f };
    ModParam level { 1.0f };
    std::map<juce::String, float> applied; // message thread only
    int prepares = 0, resets = 0, processed = 0, restarts = 0, blocks = 0;
    // Lies outside the 0 to 1 range the macro test writes, so an engine that never ran cannot pass
    // for one that read 0.
    float macroSeen = -1.0f;
};

// Makes a TestSource for every type the driver lets through.
ModEngineBuilder::Factory testSources()
{
    // Makes an engine for any id at all, so when a listed unit gets none, it was the driver that
    // held it back.
    return [] (int id, juce::ValueTree& tree, MasterData& data) -> std::unique_ptr<ZvModEngineBase>
    { return std::make_unique<TestSource> (id, tree, data); };
}

struct Rack
{
    EngineRig rig;

    // The factory goes in before any rack list is written, so no engine comes from another one.
    Rack() { rig.engine->getModEngine().getBuilder().setFactory (testSources()); }

    ModEngineMain& mod() { return rig.engine->getModEngine(); }

    // Finds or creates the child "M" + id and sets the given properties on it. A second call for
    // the same id changes the existing child, which is how tests turn a knob on a running engine.
    juce::ValueTree unit (int id, std::initializer_list<std::pair<const char*, juce::var>> props = {})
    {
        auto t = rig.tree.getChildWithName ("M" + juce::String (id));
        if (! t.isValid())
        {
            t = juce::ValueTree ("M" + juce::String (id));
            rig.tree.appendChild (t, nullptr);
        }
        for (auto& p : props)
            t.setProperty (p.first, p.second, nullptr);
        return t;
    }

    // Writes the rack list, waits out the debounce and lets the audio side take the list.
    void setRack (const juce::String& ids)
    {
        rig.set ("Z_b", "MOD: " + ids);
        // The list is read after a 100 ms debounce, later on a loaded machine: wait it out.
        pump (110);
        // Polls in steps of 10 ms for at most 5 s, so a stuck change ends in a failed expectation
        // and not in a hang.
        for (int waited = 0; waited < 5000 && rig.data.modSources.isListChangePending(); waited += 10)
            pump (10);
        pump (20);
        // This block also runs the engines once, so counters and stepped values have already moved
        // when setRack returns.
        block();
        // The builder frees what the audio side dropped on the message thread: wait for it.
        auto& builder = mod().getBuilder();
        // The counts agree once every engine the driver has dropped is really deleted, which makes
        // numEnginesAlive dependable after setRack.
        for (int waited = 0; waited < 5000 && builder.numEnginesAlive() != mod().getNumEngines(); waited += 10)
            pump (10);
    }

    // One block of the full prepared size with silent input.
    void block() { rig.run (rig.spec.maximumBlockSize, [] (juce::int64) { return 0.0f; }); }

    // Lists the ids in the driver's own order, so comparing with a vector checks order as well as
    // membership.
    std::vector<int> engineIds()
    {
        std::vector<int> ids;
        for (int i = 0; i < mod().getNumEngines(); ++i)
            ids.push_back (mod().getEngine (i)->getUnitId());
        return ids;
    }

    // Gives null when the unit is not in the rack. The engine stays owned by the rack, so the
    // pointer must not be used after a setRack that drops the unit.
    TestSource* source (int id)
    {
        for (int i = 0; i < mod().getNumEngines(); ++i)
            if (mod().getEngine (i)->getUnitId() == id)
                return dynamic_cast<TestSource*> (mod().getEngine (i));
        return nullptr;
    }
};
} // namespace

TEST (ModDriver, RackListMakesAndDeletesEngines)
{
    struct Case
    {
        const char* what;
        const char* list;
        std::vector<int> engines;
    };
    // Steps of one rack, in order.
    const Case steps[] = {
        { "two sources", "10001 13001", { 10001, 13001 } },
        { "a third added", "10001 13001 15001", { 10001, 13001, 15001 } },
        { "the middle one removed", "10001 15001", { 10001, 15001 } },
        { "notepad, macros and Y outputs make none", "10001 25001 20001 12001 16001 15001", { 10001, 15001 } },
        { "unknown types make none", "9001 26001 0 -10001 15001", { 15001 } },
        { "listed twice runs once", "15001 15001 17001", { 15001, 17001 } },
        { "empty rack", "", {} },
    };
    // One rack goes through all the steps, so each list is a change from the one before and
    // removals are tested along with additions.
    Rack r;
    for (const auto& s : steps)
    {
        r.setRack (s.list);
        EXPECT_EQ (r.engineIds(), s.engines) << s.what;
        // Counts engines that still exist, not just those in use: a removed one that was never
        // freed would fail here.
        EXPECT_EQ (r.mod().getBuilder().numEnginesAlive(), (int) s.engines.size()) << s.what;
    }
}

TEST (ModDriver, ListChangeWaitsForTheDebounce)
{
    Rack r;
    r.rig.set ("Z_b", "MOD: 10001");
    // This block runs before the message loop has had a chance to handle the delayed list, so the
    // driver has nothing to take yet.
    r.block();
    EXPECT_EQ (r.mod().getNumEngines(), 0); // not at once
    pump (110);
    for (int waited = 0; waited < 5000 && r.rig.data.modSources.isListChangePending(); waited += 10)
        pump (10);
    pump (20);
    r.block();
    EXPECT_EQ (r.mod().getNumEngines(), 1);
    EXPECT_FALSE (r.rig.data.modSources.unitsChanged.load()); // the driver took it
}

TEST (ModDriver, RealFactoryMakesNothingForTypesNotBuiltYet)
{
    MasterData data;
    juce::ValueTree tree ("mastertree");
    for (int id : { 12001, 16001, 20001, 25001, 9001, 26001, 0 })
        EXPECT_EQ (createModEngine (id, tree, data), nullptr) << id;
    // Leaves twelve types with an engine: 10 to 24 without 12, 16 and 20.
    for (int type = 0; type < 30; ++type)
        EXPECT_EQ (modTypeHasEngine (type), type >= 10 && type <= 24 && type != 12 && type != 16 && type != 20) << type;
}

TEST (ModDriver, NewEngineStartsFromStoredPropertiesAndFollowsChanges)
{
    Rack r;
    // Written before the rack list, so the values must come from the engine's first read of its
    // properties and not from a later change.
    r.unit (10001, { { "v", 0.25f }, { "c", 0 } });
    r.setRack ("10001");
    auto* s = r.source (10001);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->prepares, 1);
    EXPECT_FLOAT_EQ (s->value, 0.25f);
    // Published by the block that setRack runs.
    EXPECT_FLOAT_EQ (r.rig.data.sourceValues.read (10001), 0.25f);
    r.unit (10001, { { "v", 0.75f } });
    r.block();
    EXPECT_FLOAT_EQ (r.rig.data.sourceValues.read (10001), 0.75f);
}

TEST (ModDriver, MacrosPublishBeforeEnginesRun)
{
    Rack r;
    r.setRack ("10001");
    auto* s = r.source (10001);
    ASSERT_NE (s, nullptr);
    // Neighbouring values differ, so a macro arriving one block late would be caught: the second
    // pass would see 0.1 where 0.9 is due.
    const float values[] = { 0.1f, 0.9f, 0.0f, 0.5f };
    for (float v : values)
    {
        r.rig.param ("A_a", v);
        // The eighth macro gets the opposite value, which shows that letters a to h map to keys
        // 20100 to 20107 without mixing them up.
        r.rig.param ("A_h", 1.0f - v);
        r.block();
        EXPECT_FLOAT_EQ (s->macroSeen, v) << "engine saw this block's macro";
        EXPECT_FLOAT_EQ (r.rig.data.sourceValues.read (20100), v);
        EXPECT_FLOAT_EQ (r.rig.data.sourceValues.read (20107), 1.0f - v);
    }
}

TEST (ModDriver, ReloadReReadsEveryPropertyFromTheNewChild)
{
    Rack r;
    r.unit (10001, { { "v", 0.2f }, { "s", 0.0f }, { "c", 0 } });
    r.setRack ("10001");
    auto* s = r.source (10001);
    ASSERT_NE (s, nullptr);
    r.block();
    const int resetsBefore = s->resets;

    // A loaded document replaces the unit's child with one of the same id.
    r.rig.tree.removeChild (r.rig.tree.getChildWithName ("M10001"), nullptr);
    juce::ValueTree fresh ("M10001");
    fresh.setProperty ("v", 0.6f, nullptr).setProperty ("s", 0.0f, nullptr).setProperty ("c", 1, nullptr);
    fresh.setProperty ("g0", 0.3f, nullptr);
    r.rig.tree.appendChild (fresh, nullptr);
    // Cleared after the children are swapped, so that what is counted below comes from the reload
    // alone.
    s->applied.clear();

    r.rig.data.modSources.requestReload();
    r.block();
    EXPECT_EQ (r.source (10001), s) << "the same engine, re-bound";
    // Exactly the four properties of the new child, each applied under its own id.
    EXPECT_EQ (s->applied.size(), 4u);
    for (const char* id : { "v", "s", "c", "g0" })
        EXPECT_EQ (s->applied.count (id), 1u) << id;
    EXPECT_FLOAT_EQ (s->value, 0.6f);
    EXPECT_TRUE (s->bipolar);
    EXPECT_GT (s->resets, resetsBefore) << "reset at the swap";
    EXPECT_FALSE (r.rig.data.modSources.reload.load());
    // The new child is bipolar with no step: 0.6 - 0.5 = 0.1.
    EXPECT_NEAR (r.rig.data.sourceValues.read (10001), 0.1f, 1e-6f);

    // It follows the new child from now on, and no longer the old one.
    fresh.setProperty ("v", 0.9f, nullptr);
    r.block();
    EXPECT_NEAR (r.rig.data.sourceValues.read (10001), 0.4f, 1e-6f);
}

// A deleted source's value and polarity stay published, so every target that still names
// it keeps where it was; the keys of its panel displays are freed.
TEST (ModDriver, DeletedSourceLeavesItsLastValueToItsTargets)
{
    Rack r;
    // Bipolar, so it publishes 0.7 - 0.5 = 0.2. Its own level knob takes source 10001 at 50
    // percent depth.
    r.unit (11001, { { "v", 0.7f }, { "c", 1 }, { "g1", 10001 }, { "g2", 50.0f } });
    r.unit (10001, { { "v", 0.4f } });
    r.setRack ("10001 11001");
    r.block();
    auto& d = r.rig.data;
    EXPECT_FLOAT_EQ (d.sourceValues.read (11001), 0.2f);
    EXPECT_EQ (d.sourcePolarity.read (11001), 1);
    EXPECT_FLOAT_EQ (d.unitValues.read (1100100), 0.2f); // 50 % of 0.4
    // Key of the unit's first panel display: unit id times 100 plus 50.
    EXPECT_TRUE (d.unitValues.contains (1100150));

    r.setRack ("10001");
    EXPECT_EQ (r.mod().getBuilder().numEnginesAlive(), 1);
    for (int b = 0; b < 3; ++b)
    {
        r.block();
        EXPECT_FLOAT_EQ (d.sourceValues.read (11001), 0.2f);
        EXPECT_EQ (d.sourcePolarity.read (11001), 1);
    }
    EXPECT_FALSE (d.sourceValues.contains (12001)) << "never published";
    // Both the knob sum and the display key must go, while the source value checked above stays.
    for (int key : { 1100100, 1100150 })
        EXPECT_FALSE (d.unitValues.contains (key)) << key;
    EXPECT_FLOAT_EQ (d.sourceValues.read (10001), 0.4f) << "the other source stays";
}

TEST (ModDriver, RestartsAndResetsReachEveryEngine)
{
    Rack r;
    r.setRack ("10001 13001 17001");
    std::vector<TestSource*> sources;
    for (int id : { 10001, 13001, 17001 })
        sources.push_back (r.source (id));
    for (auto* s : sources)
        ASSERT_NE (s, nullptr);

    r.mod().restartSequences();
    // Called twice without a block in between: each call must reach the engines and not be merged
    // into one.
    r.mod().restartSequences();
    for (auto* s : sources)
        EXPECT_EQ (s->restarts, 2);

    // Transport start resets every engine.
    std::vector<int> resetsBefore;
    for (auto* s : sources)
        resetsBefore.push_back (s->resets);
    bool play = false;
    // Captures play by reference, so changing the variable below starts the transport for the
    // blocks that follow.
    r.rig.transport = [&play] (juce::int64)
    { return juce::Optional<juce::AudioPlayHead::PositionInfo> (play ? zvtest::playing (0.0) : zvtest::stopped()); };
    r.block();
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ (sources[i]->resets, resetsBefore[i]) << "stopped: " << i;
    play = true;
    r.block();
    // A second playing block: only the change from stopped to playing may reset, so the count
    // still rises by one.
    r.block();
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ (sources[i]->resets, resetsBefore[i] + 1) << "started: " << i;
}

TEST (ModDriver, SourceMovesAnEffectKnobsPublishedSumBlockByBlock)
{
    struct Case
    {
        const char* what;
        float value, step, depthPercent;
        bool bipolar;
        std::vector<float> sums; // what knob "h" (knob index 3) of the delay publishes, per block
    };
    // The limit of 1 applies to the sum after depth, not to the source: in the sixth block the
    // source is at 1.1, which gives 1.0 at full depth but 0.55 at half.
    const Case cases[] = {
        { "unipolar, full depth", 0.1f, 0.2f, 100.0f, false, { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f } },
        { "unipolar, half depth", 0.1f, 0.2f, 50.0f, false, { 0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f } },
        { "negative depth", 0.1f, 0.2f, -100.0f, false, { -0.1f, -0.3f, -0.5f, -0.7f, -0.9f, -1.0f } },
        { "bipolar shifts by -0.5", 0.0f, 0.2f, 100.0f, true, { -0.5f, -0.3f, -0.1f, 0.1f, 0.3f, 0.5f } },
        { "bipolar, negative depth", 0.0f, 0.2f, -50.0f, true, { 0.25f, 0.15f, 0.05f, -0.05f, -0.15f, -0.25f } },
        { "no depth", 0.5f, 0.1f, 0.0f, false, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        Rack r;
        // Rack replaces only the modulation factory; the lane needs the real effect factory to
        // build the delay.
        r.rig.engine->getLane (0).getBuilder().setFactory (createFxEngine);
        r.unit (13001, { { "v", c.value }, { "s", c.step }, { "c", c.bipolar ? 1 : 0 } });
        auto fx = juce::ValueTree ("F10001");
        // Slot 0 is the knob's own position, 1 the source and 2 the depth in percent. The sums
        // expected above hold the modulation alone, without the 0.3.
        fx.setProperty ("h0", 0.3f, nullptr).setProperty ("h1", 13001, nullptr).setProperty ("h2", c.depthPercent, nullptr);
        r.rig.tree.appendChild (fx, nullptr);
        r.rig.setChain (0, "10001");
        for (int i = 0; i < 20; ++i)
            r.block(); // the lane fades out and swaps the chain in
        r.setRack ("13001");
        ASSERT_NE (r.source (13001), nullptr) << c.what;
        // setRack ran one block: the source restarts its steps at a reset only.
        r.source (13001)->reset();

        for (size_t b = 0; b < c.sums.size(); ++b)
        {
            r.block();
            EXPECT_NEAR (r.rig.data.fxValues.read (1000100 + 3), c.sums[b], 1e-5f) << c.what << " block " << b;
            EXPECT_EQ (r.rig.data.fxValues.read (1000100 + 0), 0.0f) << c.what << ": knob e is not modulated";
        }

        // The source leaves the rack: the knob its slot still names stays where the source
        // left it (dropping to 0 would be a jump in the sound), block after block.
        r.setRack ("");
        ASSERT_EQ (r.source (13001), nullptr) << c.what;
        for (int b = 0; b < 3; ++b)
        {
            r.block();
            EXPECT_NEAR (r.rig.data.fxValues.read (1000100 + 3), c.sums.back(), 1e-5f) << c.what << ": source deleted";
        }
    }
}

TEST (ModDriver, KnobIndicesFollowLetterOrder)
{
    // The index is the place among the modulatable letters, and it is also what the published keys
    // add to the unit's base.
    KnobModulation<DlParams> delay;
    const char expected[] = { 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l' };
    ASSERT_EQ (delay.size(), (int) std::size (expected));
    for (int k = 0; k < delay.size(); ++k)
        EXPECT_EQ (delay.letter (k), expected[k]) << k;
    KnobModulation<GrnDlParams> grain;
    EXPECT_EQ (grain.indexOf ('p'), 8);
    // A letter that is not a modulatable knob gives -1.
    EXPECT_EQ (grain.indexOf ('a'), -1);
}

TEST (ModDriver, SteadyProcessingWithAFullRackAllocatesNothing)
{
    // Without a hook on operator new a count of 0 would prove nothing, so the test is skipped.
    const auto coverage = zvtest::allocationCoverage();
    if (! coverage.operatorNew)
        GTEST_SKIP() << "the counter sees " << coverage.description;

    Rack r;
    for (int lane = 0; lane < 3; ++lane)
        r.rig.engine->getLane (lane).getBuilder().setFactory (createFxEngine);
    juce::String list;
    const int types[] = { 10, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24 };
    for (int i = 0; i < ModSrcData::maxUnits - 8; ++i)
    {
        // Cycles through the twelve types that have an engine and raises the unit number after
        // each round: i = 0 gives 10001, i = 12 gives 10002.
        const int id = types[i % 12] * 1000 + 1 + i / 12;
        r.unit (id, { { "v", 0.3f }, { "s", 0.001f }, { "g1", 20100 }, { "g2", 40.0f } });
        list << id << " ";
    }
    // These three make no engine, so the count asserted below leaves them out.
    list << "25001 20001 12001";
    for (int lane = 0; lane < 3; ++lane)
    {
        juce::String chain;
        // The lanes share out types 10 to 50 in steps of three: lane 0 takes 10, 13 and so on,
        // lane 1 takes 11, 14 and so on.
        for (int type = 10 + lane; type <= 50; type += 3)
        {
            const int id = type * 1000 + 1 + lane;
            auto fx = juce::ValueTree ("F" + juce::String (id));
            // Every letter gets a source and a depth whether the effect has that knob or not, so
            // all knobs that can be modulated are.
            for (char letter = 'a'; letter <= 'z'; ++letter)
                fx.setProperty (juce::String::charToString (letter) + "1", 10001, nullptr)
                    .setProperty (juce::String::charToString (letter) + "2", 30.0f, nullptr);
            r.rig.tree.appendChild (fx, nullptr);
            chain << id << " ";
        }
        r.rig.setChain (lane, chain);
    }
    r.setRack (list);
    // Gives the lanes time to fade out and swap in their chains, which must not fall inside the
    // counted part.
    for (int i = 0; i < 20; ++i)
        r.block();
    ASSERT_EQ (r.mod().getNumEngines(), ModSrcData::maxUnits - 8);
    ASSERT_GT (r.rig.engine->getLane (1).getNumEngines(), 10);

    auto& rig = r.rig;
    juce::dsp::AudioBlock<float> io (rig.io);
    long allocations = 0;
    {
        // Lives only around the blocks: setup comes before it and the expectations after it, so
        // neither adds to the count.
        zvtest::ScopedAllocationCounter counter;
        for (int i = 0; i < 50; ++i)
        {
            // Moves the macro in each block, so the level knobs that follow 20100 keep getting new
            // sums.
            rig.data.macros[0] = (float) i / 50.0f;
            rig.processBlock (io);
        }
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0);
    // Guards against an empty pass: no allocations would mean little if the modulation were not
    // running.
    EXPECT_NE (rig.data.fxValues.read (1000100 + 0), 0.0f) << "the delay's first knob is modulated";
}
