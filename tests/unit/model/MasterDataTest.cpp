// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MasterData.h"
#include "model/ModParam.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
std::vector<int> laneIds (const FxData& lane)
{
    int ids[FxData::maxUnits];
    int n = 0;
    EXPECT_TRUE (lane.readFxIds (ids, n));
    return { ids, ids + n };
}
} // namespace

TEST (MasterData, SetValueDispatch)
{
    MasterData d;
    struct Case
    {
        const char* id;
        float value;
        std::function<bool (const MasterData&)> holds;
    };
    const Case cases[] = {
        { "C_d", 0.5f, [] (auto& m) { return m.lanes[0]->gain == 0.5f; } },
        { "C_m", 0.2f, [] (auto& m) { return m.lanes[0]->mix == 0.2f; } },
        { "C_a", 0.6f, [] (auto& m) { return m.lanes[0]->mute.load(); } },
        { "C_f", 1.0f, [] (auto& m) { return m.lanes[1]->solo.load(); } },
        { "C_k", 1.0f, [] (auto& m) { return m.lanes[2]->bypass.load(); } },
        { "C_l", 0.25f, [] (auto& m) { return m.lanes[2]->gain == 0.25f; } },
        { "C_o", 0.3f, [] (auto& m) { return m.lanes[2]->mix == 0.3f; } },
        { "A_c", 0.7f, [] (auto& m) { return m.macros[2] == 0.7f; } },
        { "A_z", 0.4f, [] (auto& m) { return m.macros[7] == 0.4f; } },   // last letter past 'h' -> macro 8
        { "A_0", 0.9f, [] (auto& m) { return m.macros[0] == 0.9f; } },   // sorts before 'a' -> macro 1
        { "Z_a", 1.9f, [] (auto& m) { return m.bandMode == 1 && m.latencyDirty.load(); } },
        { "Z_g", 1.0f, [] (auto& m) { return m.midLanePosition == 1; } },
        { "Z_h", 3.0f, [] (auto& m) { return m.singleBandRouting == 3; } },
        { "Z_d", 0.1f, [] (auto& m) { return m.crossoverLow == 0.1f; } },
        { "Z_e", 0.9f, [] (auto& m) { return m.crossoverHigh == 0.9f; } },
        { "Z_i", -12.0f, [] (auto& m) { return m.inputGainDb == -12.0f; } },
        { "Z_j", 3.0f, [] (auto& m) { return m.outputGainDb == 3.0f; } },
        { "Z_k", 0.4f, [] (auto& m) { return m.crossoverTwoBand == 0.4f; } },
        { "Z_p", 0.25f, [] (auto& m) { return m.masterMix == 0.25f; } },
        { "X_qX", 0.0f, [] (auto& m) { return ! m.masterPower; } },     // any first character, 4 chars
    };
    for (const auto& c : cases)
    {
        d.latencyDirty = false;
        d.setValue (c.id, c.value);
        EXPECT_TRUE (c.holds (d)) << c.id;
    }

    // A five-character id with 'q' third does nothing; 'B' and 'D' ids do nothing.
    d.setValue ("Z_qqq", 1.0f);
    EXPECT_FALSE (d.masterPower);
    d.setValue ("B_a", 1.0f);
    d.setValue ("D_a", 0.0f);
    EXPECT_EQ (d.bandMode, 1);
}

TEST (MasterData, NonFiniteValuesReadAsDefaults)
{
    MasterData d;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (float v : bad)
    {
        d.setValue ("Z_a", v);
        EXPECT_EQ (d.bandMode, 2);
        d.setValue ("Z_i", v);
        EXPECT_EQ (d.inputGainDb, 0.0f);
        d.setValue ("Z_p", v);
        EXPECT_EQ (d.masterMix, 1.0f);
        d.setValue ("Z_q", v);
        EXPECT_TRUE (d.masterPower);
        d.setValue ("C_d", v);
        EXPECT_EQ (d.lanes[0]->gain, 0.5f);
        d.setValue ("C_n", v);
        EXPECT_EQ (d.lanes[1]->mix, 1.0f);
        d.setValue ("Z_d", v);
        EXPECT_EQ (d.crossoverLow, 0.3333f);
        d.setValue ("A_b", v);
        EXPECT_EQ (d.macros[1], 0.0f);
    }
}

TEST (MasterData, TreePropertiesReachTheModel)
{
    MasterData d;
    juce::ValueTree tree ("mastertree");
    d.attachToMasterTree (tree);

    tree.setProperty ("Z_c1", "FX: 12001 45002", nullptr);
    EXPECT_EQ (laneIds (*d.lanes[1]), (std::vector<int> { 12001, 45002 }));
    EXPECT_TRUE (d.lanes[1]->orderChanged.exchange (false));

    tree.setProperty ("Z_c1", "FX:12001", nullptr); // the first three characters go, whatever they are
    EXPECT_EQ (laneIds (*d.lanes[1]), (std::vector<int> { 12001 }));
    tree.setProperty ("Z_c1", "FX: 5 abc\t7\n", nullptr);
    EXPECT_EQ (laneIds (*d.lanes[1]), (std::vector<int> { 5, 0, 7 }));

    d.lanes[1]->orderChanged = false;
    tree.removeProperty ("Z_c1", nullptr);
    EXPECT_TRUE (laneIds (*d.lanes[1]).empty());
    EXPECT_TRUE (d.lanes[1]->orderChanged.load());

    // A list id whose last character is 7 selects lane 2; a non-digit selects lane 0.
    tree.setProperty ("Z_c7", "FX: 99", nullptr);
    EXPECT_TRUE (d.lanes[2]->orderChanged.load());
    EXPECT_TRUE (laneIds (*d.lanes[2]).empty()); // it reads "Z_c2", which is absent

    tree.setProperty ("Z_a", 0, nullptr);
    EXPECT_EQ (d.bandMode, 0);
    tree.setProperty ("Z_a", "nan", nullptr);
    EXPECT_EQ (d.bandMode, 2);
    tree.setProperty ("Z_a", 1, nullptr);
    tree.removeProperty ("Z_a", nullptr); // absent means three bands
    EXPECT_EQ (d.bandMode, 2);

    // A unit child's property never reaches setValue.
    juce::ValueTree unit ("F15001");
    tree.appendChild (unit, nullptr);
    unit.setProperty ("Z_a", 0, nullptr);
    EXPECT_EQ (d.bandMode, 2);
    tree.removeListener (&d);
}

TEST (ModSrcData, UnitListIsDebounced)
{
    MasterData d;
    juce::ValueTree tree ("mastertree");
    d.attachToMasterTree (tree);
    tree.setProperty ("Z_b", "MOD: 10001 13001", nullptr);

    int ids[ModSrcData::maxUnits], n = 0;
    ASSERT_TRUE (d.modSources.readUnitIds (ids, n));
    EXPECT_EQ (std::vector<int> (ids, ids + n), (std::vector<int> { 10001, 13001 }));
    EXPECT_FALSE (d.modSources.unitsChanged.load()); // not at once

    // Quick changes raise the flags once, after the last, however long the burst lasts (six
    // changes 30 ms apart outlast the 100 ms debounce). A loaded machine can stretch a pause
    // past the debounce, and then an earlier change rightly raises them: judge only while
    // every change so far came within 90 ms of the one before.
    constexpr int burst = 6;
    bool allQuick = true;
    auto last = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < burst; ++i)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        allQuick = allQuick && now - last < 90.0;
        last = now;
        tree.setProperty ("Z_b", "MOD: " + juce::String (10001 + i), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        allQuick = allQuick && juce::Time::getMillisecondCounterHiRes() - last < 90.0;
        if (allQuick)
            EXPECT_FALSE (d.modSources.unitsChanged.load()) << i;
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    for (int waited = 0; waited < 5000 && ! d.modSources.unitsChanged.load(); waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (d.modSources.unitsChanged.exchange (false));
    EXPECT_TRUE (d.modSources.unitsChangedForGui.exchange (false));
    ASSERT_TRUE (d.modSources.readUnitIds (ids, n));
    EXPECT_EQ (std::vector<int> (ids, ids + n), (std::vector<int> { 10000 + burst }));

    tree.setProperty ("Z_b", "MOD:", nullptr);
    ASSERT_TRUE (d.modSources.readUnitIds (ids, n));
    EXPECT_EQ (n, 0);
    tree.removeListener (&d);
}

TEST (ModParam, SetFieldSlotsAndModulatedFlag)
{
    ModParam p (0.3f);
    ModParam::setField (p, "d0", 0.75f);
    EXPECT_EQ (p.value, 0.75f);
    ModParam::setField (p, "d3", 12001.0f);
    EXPECT_EQ (p.source[1], 12001);
    EXPECT_FALSE (p.modulated); // no depth yet
    ModParam::setField (p, "d4", 50.0f);
    EXPECT_FLOAT_EQ (p.depth[1], 0.5f);
    EXPECT_TRUE (p.modulated);
    ModParam::setField (p, "d4", 0.0f);
    EXPECT_FALSE (p.modulated);
    ModParam::setField (p, "d2", std::numeric_limits<float>::quiet_NaN());
    ModParam::setField (p, "d1", 10001.0f);
    EXPECT_TRUE (p.modulated); // a NaN depth counts as not 0
    ModParam::setField (p, "d7", 5.0f); // no such slot
    ModParam::setField (p, "dx", 0.1f); // a non-digit is the base value
    EXPECT_EQ (p.value, 0.1f);
    ModParam::setField (p, "d5", std::numeric_limits<float>::infinity());
    EXPECT_EQ (p.source[2], 0);
}

TEST (ValueMaps, MissingKeysReadZeroAndAreNotInserted)
{
    zv::AtomicValueMap<float> map (16);
    EXPECT_EQ (map.read (1500101), 0.0f);
    EXPECT_FALSE (map.contains (1500101));
    EXPECT_TRUE (map.publish (1500101, 0.25f));
    EXPECT_EQ (map.read (1500101), 0.25f);
    map.resetIfPresent (1500150);
    EXPECT_FALSE (map.contains (1500150));

    // A full table drops new keys and keeps the old ones.
    for (int k = 1; map.publish (k, (float) k); ++k)
        ASSERT_LT (k, 17);
    EXPECT_FALSE (map.publish (999999, 1.0f));
    EXPECT_EQ (map.read (999999), 0.0f);
    EXPECT_EQ (map.read (1500101), 0.25f);

    // Freed keys make room again.
    map.eraseRange (1500100, 1500199);
    EXPECT_EQ (map.read (1500101), 0.0f);
    EXPECT_TRUE (map.publish (999999, 1.0f));
    EXPECT_EQ (map.read (999999), 1.0f);
}

TEST (ValueMaps, PublishingWithAHintFollowsTheKeyWhereverItGoes)
{
    // A writer that keeps the slot of its key (as the knob sums do, every block): once the
    // key is erased and its slot taken by another, what it publishes must land under its
    // own key or nowhere, never on the other's value.
    zv::AtomicValueMap<float> map (4);
    int hint = -1;
    EXPECT_TRUE (map.publish (1500101, 0.25f, hint));
    ASSERT_GE (hint, 0);
    EXPECT_TRUE (map.publish (1500101, 0.5f, hint));
    EXPECT_EQ (map.read (1500101), 0.5f);

    // Erased, then four other keys fill every slot, its old one among them.
    map.erase (1500101);
    for (int k = 1; k <= 4; ++k)
        ASSERT_TRUE (map.publish (k, (float) k));
    EXPECT_FALSE (map.publish (1500101, 0.75f, hint));
    EXPECT_EQ (hint, -1);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (map.read (k), (float) k);

    // Room again: the key is claimed anew and the hint follows it.
    map.erase (3);
    EXPECT_TRUE (map.publish (1500101, 0.75f, hint));
    EXPECT_TRUE (map.publish (1500101, 1.0f, hint));
    EXPECT_EQ (map.read (1500101), 1.0f);
    for (int k : { 1, 2, 4 })
        EXPECT_EQ (map.read (k), (float) k);
}

TEST (ValueMaps, WriterAndReaderOnTwoThreadsNeverTear)
{
    // Values whose bit pattern shows tearing: each is k * 1.0 for a whole k.
    zv::AtomicValueMap<float> map (256);
    zv::SeqLockRecord<double, 64> record;
    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        double buf[64];
        for (int i = 1; ! stop.load(); ++i)
        {
            for (int k = 0; k < 100; ++k)
                map.publish (k + 1, (float) i);
            for (auto& b : buf)
                b = i;
            record.write (buf, 1 + i % 64);
            // The plug-in writes a record at most once a block; a writer that never
            // pauses can starve the reader for good on a slow (instrumented) build.
            std::this_thread::yield();
        }
    });
    double copy[64];
    int bad = 0, reads = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    for (int round = 0; round < 20000 || (reads == 0 && std::chrono::steady_clock::now() < giveUp); ++round)
    {
        const float v = map.read (1 + round % 100);
        bad += v != std::floor (v);
        int n = 0;
        if (record.read (copy, n))
        {
            ++reads;
            for (int k = 1; k < n; ++k)
                bad += copy[k] != copy[0];
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ (bad, 0);
    EXPECT_GT (reads, 0);
}
