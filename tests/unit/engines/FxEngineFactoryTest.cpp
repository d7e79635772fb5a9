// The effect-engine factory and the binding of engines to their units' trees.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "tests/unit/engines/FxTestTypes.h"

#include <gtest/gtest.h>

#include <set>

#include <string>
#include <vector>

namespace
{
// Checks how createFxEngine picks an engine for an id and how that engine follows its "F" child in
// the tree. An id is the type times 1000 plus an instance number. Stored properties reach the
// engine's setter at construction, later changes reach it through the tree, and rebindToTree sends
// the stored ones again. ProbeEngine makes this path visible by logging the calls to its setter in
// setterCalls, which the tests share and must clear before each step they measure.
juce::Identifier unitType (int fxId) { return "F" + juce::String (fxId); }

struct Rig
{
    MasterData data;
    juce::ValueTree master { "mastertree" };

    // The properties are set before the unit joins master, so an engine built afterwards finds
    // them in place. The returned handle refers to the node in the tree.
    juce::ValueTree addUnit (int fxId, std::initializer_list<std::pair<const char*, juce::var>> props = {})
    {
        juce::ValueTree unit (unitType (fxId));
        for (auto& [name, value] : props)
            unit.setProperty (name, value, nullptr);
        master.appendChild (unit, nullptr);
        return unit;
    }
};

// Stands in for a type's setter, to see each call the tree sends.
struct ProbeRecord
{
    Relaxed<float> last { 0.0f };
};
struct SetterCall
{
    juce::String name;
    float value;
    // Lets whole call lists be compared, order included. Values must match exactly, with no
    // tolerance.
    bool operator== (const SetterCall& o) const { return name == o.name && value == o.value; }
};
// Used by the test macros to print a call as "e0=0.5" when lists differ.
std::ostream& operator<< (std::ostream& os, const SetterCall& c) { return os << c.name << "=" << c.value; }

// Has to be global: the setter is a plain function given as a template argument and has no object
// of its own to log into.
std::vector<SetterCall> setterCalls;
void probeSetter (ProbeRecord& r, const juce::Identifier& name, float value)
{
    setterCalls.push_back ({ name.toString(), value });
    r.last = value;
}
using ProbeEngine = PassThroughEngine<ProbeRecord, &probeSetter>;

// The channels lie 1000 apart, so swapped or shifted audio shows up: with start 0.25, sample 3 is
// 3.25 on the left and 1003.25 on the right.
juce::AudioBuffer<float> ramp (int channels, int n, float start)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, start + (float) i + 1000.0f * (float) c);
    return b;
}

// Hands over the whole buffer as one block, in place.
void run (ZvFxEngineBase& e, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    e.process (context);
}
} // namespace

TEST (FxEngineFactory, BuildsTheEngineClassOfEveryType)
{
    Rig rig;
    const juce::dsp::ProcessSpec spec { 48000.0, 64, 2 };
    for (int type = 10; type <= 51; ++type)
    {
        SCOPED_TRACE ("type " + std::to_string (type));
        const int id = type * 1000 + 7;
        auto unit = rig.addUnit (id);
        auto engine = createFxEngine (id, rig.master, rig.data);
        ASSERT_NE (engine, nullptr);
        EXPECT_EQ (engine->getFxId(), id);
        EXPECT_EQ (engine->getUnitTree(), unit);

        // The scope is checked by a cast, the other types through their entry in the test table,
        // whose snapshot must hold a value for the engine given.
        if (type == 51)
            EXPECT_NE (dynamic_cast<ScopeEngine*> (engine.get()), nullptr);
        else
            EXPECT_TRUE (fxtest::engineTypeOf (type)->snapshot (*engine).has_value())
                << "not a " << fxtest::engineTypeOf (type)->className;

        // Until its DSP is in, a type passes audio through without latency; the types
        // with their DSP change the sound (their own tests measure how).
        // Every type but the scope, which only watches its input.
        static const std::set<int> typesWithDsp { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                                  27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                                                  44, 45, 46, 47, 48, 49, 50 };
        // False for type 51 alone, as the set lists 10 to 50.
        const bool hasDsp = typesWithDsp.count (type) > 0;
        engine->prepare (spec);
        auto buffer = ramp (2, 64, 0.25f);
        const auto before = buffer;
        run (*engine, buffer);
        // The pass-through has to be exact to the bit, hence no tolerance. With hasDsp set, the
        // loop does not run at all.
        for (int c = 0; c < 2 && ! hasDsp; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (c, i), before.getSample (c, i));
        // The ladder runs 2x oversampled and reports the oversampler's delay.
        if (type == 25)
            EXPECT_GT (engine->getLatencySamples(), 0);
        else if (! hasDsp)
            EXPECT_EQ (engine->getLatencySamples(), 0);
    }
}

TEST (FxEngineFactory, UnknownTypesBuildNothing)
{
    Rig rig;
    // The ids surround the valid types: 9999 is type 9, just below the first, and 52000 is type
    // 52, just above the last. The negative ids must not be taken for their positive counterparts.
    for (int id : { 0, 7, 9999, 52000, 52001, 99001, -15001, -1 })
    {
        // A unit exists for each id, so a null result comes from the type and not from a missing
        // child.
        rig.addUnit (id);
        EXPECT_EQ (createFxEngine (id, rig.master, rig.data), nullptr) << id;
    }
}

TEST (FxEngineFactory, TwoUnitsOfOneTypeGetTheirOwnEngines)
{
    Rig rig;
    auto first = rig.addUnit (15001, { { "c0", 0.1f } });
    auto second = rig.addUnit (15002, { { "c0", 0.2f } });
    auto e1 = createFxEngine (15001, rig.master, rig.data);
    auto e2 = createFxEngine (15002, rig.master, rig.data);
    // The cast to a reference throws if the factory built another class, which fails the test.
    auto& a = dynamic_cast<ChorusEngine&> (*e1);
    auto& b = dynamic_cast<ChorusEngine&> (*e2);
    EXPECT_EQ (a.getUnitTree(), first);
    EXPECT_EQ (b.getUnitTree(), second);
    EXPECT_FLOAT_EQ (a.getParams().rate.value, 0.1f);
    EXPECT_FLOAT_EQ (b.getParams().rate.value, 0.2f);

    // Both changes go to the second unit. The first engine must keep its rate of 0.1 and stay on,
    // although both units sit under the same master.
    second.setProperty ("c0", 0.9f, nullptr);
    second.setProperty ("a", false, nullptr);
    EXPECT_FLOAT_EQ (a.getParams().rate.value, 0.1f);
    EXPECT_TRUE (a.getParams().on);
    EXPECT_FLOAT_EQ (b.getParams().rate.value, 0.9f);
    EXPECT_FALSE (b.getParams().on);
}

TEST (FxEngineFactory, RecordDefaultsHoldForWhatTheTreeLacks)
{
    for (const auto& type : fxtest::engineTypes)
    {
        SCOPED_TRACE ("type " + std::to_string (type.type));
        Rig rig;
        // No "F" child at all: an invalid unit tree and the record's defaults.
        auto missing = createFxEngine (type.type * 1000 + 1, rig.master, rig.data);
        // An engine without a unit is still built and usable; it has just no tree to follow.
        EXPECT_FALSE (missing->getUnitTree().isValid());
        EXPECT_EQ (*type.snapshot (*missing), type.defaults());

        // A child holding only "a": that one field moves, the rest keep their defaults.
        rig.addUnit (type.type * 1000 + 2, { { "a", false } });
        auto partial = createFxEngine (type.type * 1000 + 2, rig.master, rig.data);
        auto expected = type.defaults();
        expected['a'].b = false;
        EXPECT_EQ (*type.snapshot (*partial), expected);
    }
}

TEST (FxEngineFactory, EachPropertyChangeCallsTheSetterOnce)
{
    Rig rig;
    auto unit = rig.addUnit (20001, { { "a", true }, { "e0", 0.25f }, { "b", 3 } });
    // Cleared before the engine exists, because construction already calls the setter.
    setterCalls.clear();
    ProbeEngine engine (20001, rig.master, rig.data);
    // Construction applies what is stored, in property order.
    EXPECT_EQ (setterCalls, (std::vector<SetterCall> { { "a", 1.0f }, { "e0", 0.25f }, { "b", 3.0f } }));

    struct Change
    {
        const char* what;
        std::function<void()> change;
        std::vector<SetterCall> calls;
    };
    auto other = rig.addUnit (20002, { { "e0", 0.0f } });
    // The rows run in order on one unit and build on each other: "same value" expects no call
    // because the row before has already stored 0.5. A removed property arrives as 0, and changes
    // to another unit or to the root must not reach this engine.
    const Change changes[] = {
        { "new value", [&] { unit.setProperty ("e0", 0.5f, nullptr); }, { { "e0", 0.5f } } },
        { "same value", [&] { unit.setProperty ("e0", 0.5f, nullptr); }, {} },
        { "bool", [&] { unit.setProperty ("a", false, nullptr); }, { { "a", 0.0f } } },
        { "new property", [&] { unit.setProperty ("e3", 12001, nullptr); }, { { "e3", 12001.0f } } },
        { "removed", [&] { unit.removeProperty ("b", nullptr); }, { { "b", 0.0f } } },
        { "other unit", [&] { other.setProperty ("e0", 0.75f, nullptr); }, {} },
        { "root", [&] { rig.master.setProperty ("Z_a", 1, nullptr); }, {} },
    };
    for (const auto& c : changes)
    {
        setterCalls.clear();
        c.change();
        EXPECT_EQ (setterCalls, c.calls) << c.what;
    }
}

TEST (FxEngineFactory, RebindAppliesEveryPropertyAgain)
{
    Rig rig;
    auto old = rig.addUnit (30004, { { "c0", 0.1f }, { "b", 1 } });
    ProbeEngine engine (30004, rig.master, rig.data);

    // Re-bound to the same child: everything once more, and still one call per change.
    setterCalls.clear();
    // Binding again must replace the old listener and not add a second one; otherwise the single
    // change below would be reported twice.
    ZvFxEngineBase::rebindToTree (engine, rig.master);
    EXPECT_EQ (setterCalls, (std::vector<SetterCall> { { "c0", 0.1f }, { "b", 1.0f } }));
    setterCalls.clear();
    old.setProperty ("c0", 0.2f, nullptr);
    EXPECT_EQ (setterCalls.size(), 1u);

    // A state load puts a new child of the same id in place of the old one.
    rig.master.removeChild (old, nullptr);
    // The new child has no "b", which the old one held. The expected list has no call for it: a
    // rebind sends what the new child stores and nothing for what it lacks.
    auto fresh = rig.addUnit (30004, { { "a", true }, { "c0", 0.6f }, { "d2", 50 } });
    setterCalls.clear();
    ZvFxEngineBase::rebindToTree (engine, rig.master);
    EXPECT_EQ (setterCalls, (std::vector<SetterCall> { { "a", 1.0f }, { "c0", 0.6f }, { "d2", 50.0f } }));
    EXPECT_EQ (engine.getUnitTree(), fresh);

    setterCalls.clear();
    // The handle keeps the removed child alive, so it can still change. The engine must no longer
    // listen to it.
    old.setProperty ("c0", 0.3f, nullptr);
    EXPECT_TRUE (setterCalls.empty());
    fresh.setProperty ("c0", 0.4f, nullptr);
    EXPECT_EQ (setterCalls, (std::vector<SetterCall> { { "c0", 0.4f } }));

    // The same through a real engine's record.
    auto clip = rig.addUnit (30005, { { "c0", 0.2f } });
    auto real = createFxEngine (30005, rig.master, rig.data);
    rig.master.removeChild (clip, nullptr);
    rig.addUnit (30005, { { "b", 2 }, { "c0", 0.8f } });
    ZvFxEngineBase::rebindToTree (*real, rig.master);
    auto& params = dynamic_cast<ClipEngine&> (*real).getParams();
    // The new child's "c0" of 0.8 has replaced 0.2 in drive, and its "b" of 2 has arrived as the
    // clip mode.
    EXPECT_FLOAT_EQ (params.drive.value, 0.8f);
    EXPECT_EQ (params.clipMode, 2);
}

TEST (FxEngineFactory, ScopeFeedsTheQueueOfItsInstanceAndLeavesTheAudio)
{
    struct Case
    {
        int fxId;
        int queue;
    };
    // The expected queue is the id modulo 100, held at 15: 51040 gives 40 and so 15, 51100 gives
    // 0, 51201 gives 1.
    for (auto c : { Case { 51003, 3 }, Case { 51040, 15 }, Case { 51100, 0 }, Case { 51115, 15 }, Case { 51201, 1 } })
    {
        Rig rig;
        rig.addUnit (c.fxId, { { "b", 1 }, { "c", 0.25f } });
        auto engine = createFxEngine (c.fxId, rig.master, rig.data);
        auto& scope = dynamic_cast<ScopeEngine&> (*engine);
        EXPECT_EQ (scope.getScopeQueue(), c.queue) << c.fxId;
        EXPECT_EQ (scope.getChannel(), 1) << "the stored source is applied at construction";

        // A rising right channel triggers; the block after the trigger lands in the queue.
        juce::AudioBuffer<float> stereo (2, 600);
        stereo.clear();
        // From sample 10 on, the value equals its index, so the numbers read from the queue tell
        // which input samples were captured. The left channel stays silent, so data from the wrong
        // channel would show as zeros.
        for (int i = 0; i < 600; ++i)
            stereo.setSample (1, i, i < 10 ? 0.0f : (float) i);
        const auto copy = stereo;
        run (scope, stereo);
        // The scope must leave both channels exactly as they were.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 600; ++i)
                ASSERT_EQ (stereo.getSample (ch, i), copy.getSample (ch, i));

        float out[512] {};
        ASSERT_TRUE (rig.data.scopeQueues.getQueue (c.queue).readBlock (out)) << c.fxId;
        // Sample 10 is the first to rise and triggers. The captured block begins with the next
        // one, 11, and its 512 samples end at 11 + 511 = 522, well inside the 600 supplied.
        EXPECT_EQ (out[0], 11.0f);
        EXPECT_EQ (out[511], 522.0f);
    }
}
