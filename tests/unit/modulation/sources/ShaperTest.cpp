// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ShaperEngine.h"
#include "modulation/sources/ShaperModel.h"
#include "modulation/sources/ShaperShape.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// At the 48000 Hz used in makeEngine a block lasts about 10.7 ms, so the four blocks of settle()
// cover about 43 ms.
constexpr int blockSize = 512;

// Reference for the default points (0, 0) and (0.5, 1), with the second half running back to the
// first level: phase 0.25 and phase 0.75 both give 0.5.
float triangle (float phase)
{
    return phase < 0.5f ? phase * 2.0f : 2.0f - phase * 2.0f;
}

// A master tree with one shaper unit, the model, and a block to drive the engine with.
struct ShaperRig
{
    // The properties are set before the unit joins the tree, and no engine exists yet, so an
    // engine made later finds them already in place rather than as changes.
    explicit ShaperRig (int id = 19001, std::initializer_list<std::pair<const char*, float>> props = {})
        : unitId (id), buffer (2, blockSize)
    {
        unit = juce::ValueTree ("M" + juce::String (id));
        for (auto& p : props)
            unit.setProperty (p.first, p.second, nullptr);
        tree.appendChild (unit, nullptr);
    }

    // Kept apart from the constructor so that a test can first add a model, swap unitId and unit,
    // or write a shape. The engine takes unitId as it stands at this call.
    void makeEngine()
    {
        engine = std::make_unique<ZvShaperEngine> (unitId, tree, data);
        engine->prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
    }

    // Publishing follows processing, so that what a test then reads from data belongs to the block
    // just played. Needs makeEngine() first.
    void block()
    {
        juce::dsp::AudioBlock<float> b (buffer);
        engine->process (juce::dsp::ProcessContextReplacing<float> (b));
        engine->publishDisplayValues();
    }

    // Runs past the output level's fade-in.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            block();
    }

    // Dereferences the engine, so it is valid only after makeEngine(). Tests fetch the pointer
    // again for each read instead of keeping it across blocks.
    const float* out() const { return engine->getOutput().getChannelPointer (0); }

    // Publishes a list straight into the map, as any writer could, and signals it.
    void publishRaw (std::initializer_list<ShaperPoint> pts)
    {
        std::vector<float> flat;
        for (auto& p : pts)
            flat.insert (flat.end(), { p.x, p.y, p.curve });
        data.shaperPoints.publish (unitId, flat.data(), (int) flat.size());
        unit.setProperty ("Z", (int) unit.getProperty ("Z", 0) + 1, nullptr);
    }

    int unitId;
    MasterData data;
    juce::ValueTree tree { "mastertree" };
    // A ValueTree is a handle to a shared node, so setting a property here changes the child
    // inside tree and reaches its listeners.
    juce::ValueTree unit;
    juce::AudioBuffer<float> buffer;
    // Declared last and so destroyed first, while the data and tree it was built on still exist.
    std::unique_ptr<ZvShaperEngine> engine;
};

// The points "S1".. up to the end mark, as written (no checks).
std::vector<ShaperPoint> rawPoints (const juce::ValueTree& shape)
{
    std::vector<ShaperPoint> pts;
    for (int n = 1; n <= 1000; ++n)
    {
        // A negative position ends the walk, as the "-1.,-1.,-1." mark has. Nothing is sorted,
        // clamped or dropped here, so a badly written point shows up in the checks instead of
        // being repaired by the reader.
        const auto p = parseShaperPoint (shape.getProperty ("S" + juce::String (n)).toString());
        if (p.x < 0.0f)
            break;
        pts.push_back (p);
    }
    return pts;
}
} // namespace

TEST (ShaperCurve, SegmentValues)
{
    struct Case
    {
        float x, x0, y0, x1, y1, curve, expected, tolerance;
    };
    // A positive curve pulls the middle of a rising segment below the straight line, a negative
    // one above it, and at 1 or -1 the midpoint reaches the start or end level. The falling case
    // is 1 - 250/1000 = 0.75. With zero width taken as 1, x = 11 is (11 - 10)/1 = a full step,
    // hence 0.8.
    const Case cases[] = {
        { 500, 0, 0, 1000, 1, 0.0f, 0.5f, 1e-6f },
        { 500, 0, 0, 1000, 1, 0.0005f, 0.5f, 1e-6f }, // below 0.001: straight
        { 500, 0, 0, 1000, 1, 0.1f, 0.424f, 2e-3f },
        { 500, 0, 0, 1000, 1, 0.5f, 0.196f, 2e-3f },
        { 500, 0, 0, 1000, 1, 1.0f, 0.0f, 1e-6f },
        { 500, 0, 0, 1000, 1, -1.0f, 1.0f, 1e-6f },
        { 250, 0, 1, 1000, 0, 0.0f, 0.75f, 1e-6f },   // falling
        { 10, 10, 0.2f, 10, 0.8f, 0.0f, 0.2f, 1e-6f }, // zero width reads as 1
        { 11, 10, 0.2f, 10, 0.8f, 0.0f, 0.8f, 1e-6f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (shaperCurveValue (c.x, c.x0, c.y0, c.x1, c.y1, c.curve), c.expected, c.tolerance)
            << c.x << " " << c.curve;
}

TEST (ShaperParamsTest, SetterFieldsAndFlags)
{
    MasterData data;
    ShaperParams p (data.modSources);
    // Fresh parameters already hold the default triangle, before any list has been published.
    EXPECT_EQ (p.numPoints, 2);
    EXPECT_EQ (p.points[1], (ShaperPoint { 0.5f, 1.0f, 0.0f }));

    setShaperParam (p, "b", 1.0f);
    setShaperParam (p, "d0", 0.8f);
    setShaperParam (p, "g0", 0.3f);
    EXPECT_TRUE (p.synced);
    EXPECT_FLOAT_EQ (p.rate.value, 0.8f);
    EXPECT_FLOAT_EQ (p.level.value, 0.3f);

    // Cleared first, so that the flag seen afterwards can only come from the call below.
    data.modSources.bipolarChanged = false;
    setShaperParam (p, "c", 0.0f); // unchanged value still raises the flag
    EXPECT_TRUE (data.modSources.bipolarChanged.load());

    // None of the setters so far may touch the point flag; only the "Z" name further down raises
    // it, even with another letter after it.
    EXPECT_FALSE (p.pointsChanged);
    setShaperParam (p, "Zq", 3.0f);
    EXPECT_TRUE (p.pointsChanged);
    // Nothing is expected after these two calls: the test is that an unknown or an empty name
    // returns normally.
    setShaperParam (p, "x", 1.0f); // unknown letter
    setShaperParam (p, "", 1.0f);
}

TEST (ShaperEngineTest, DefaultTriangleIncludingWrapSegment)
{
    ShaperRig rig (19001, { { "d0", 1.0f } }); // about 10 Hz: several cycles per test
    rig.makeEngine();
    rig.settle();

    float lowest = 1.0f, highest = 0.0f;
    int falling = 0, rising = 0;
    // 40 blocks are 20480 samples, about 0.43 s or some four cycles at 10 Hz. The phase moves by
    // roughly 0.1 a block, so the block ends fall many times in each half of the cycle.
    for (int b = 0; b < 40; ++b)
    {
        rig.block();
        const float phase = rig.engine->getDisplayPhase();
        const float v = rig.out()[blockSize - 1];
        // The display phase belongs to the last sample of the block. At 10 Hz the triangle moves
        // about 0.0004 a sample, so being one sample off would already exceed this tolerance.
        EXPECT_NEAR (v, triangle (phase), 1.0e-4f) << phase;
        // The value published for a block is its output at sample 35, not the first or the last
        // one.
        EXPECT_FLOAT_EQ (rig.data.sourceValues.read (19001), rig.out()[35]);
        // The key is the unit id times 100 plus a slot number: 19001 * 100 + 50 = 1900150.
        EXPECT_FLOAT_EQ (rig.data.unitValues.read (1900100 + 50), phase);
        (phase < 0.5f ? rising : falling)++;
        for (int i = 0; i < blockSize; ++i)
        {
            lowest = juce::jmin (lowest, rig.out()[i]);
            highest = juce::jmax (highest, rig.out()[i]);
        }
    }
    EXPECT_GT (rising, 5);
    EXPECT_GT (falling, 5); // the wrap segment back to the first level was played
    EXPECT_LT (lowest, 0.01f);
    EXPECT_GT (highest, 0.99f);
}

TEST (ShaperEngineTest, FlatShapeBipolarAndOff)
{
    ShaperRig rig;
    rig.makeEngine();
    // With both levels at 0.7 the curve of 0.5 has no height to bend, and the segment back to the
    // first point is flat too. The expected output is therefore 0.7 whatever the phase.
    storeShaperPoints (rig.data, { { 0.0f, 0.7f, 0.0f }, { 0.4f, 0.7f, 0.5f } }, rig.unitId);
    // Storing only places the list in the map; the change of "Z" tells the engine to take it. The
    // value must differ from the old one, since a ValueTree does not notify for an equal value.
    rig.unit.setProperty ("Z", 1, nullptr);
    rig.settle();
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (rig.out()[i], 0.7f, 1.0e-5f);
    EXPECT_EQ (rig.data.sourcePolarity.read (19001), 0);

    // Bipolar output is shifted down by a half: 0.7 - 0.5 = 0.2.
    rig.unit.setProperty ("c", 1.0f, nullptr);
    rig.block();
    EXPECT_NEAR (rig.out()[100], 0.2f, 1.0e-5f);
    EXPECT_EQ (rig.data.sourcePolarity.read (19001), 1);

    // Switching off gives exact zeros from the first sample of the next block, without a fade,
    // while the polarity stays as it was last set.
    rig.unit.setProperty ("a", 0.0f, nullptr);
    rig.block();
    EXPECT_EQ (rig.data.sourceValues.read (19001), 0.0f);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (rig.out()[i], 0.0f);
    EXPECT_EQ (rig.data.sourcePolarity.read (19001), 1);
}

TEST (ShaperShapeTest, ReadCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> props;
        std::vector<ShaperPoint> expected;
    };
    // A point behind its predecessor is dropped, as 0.3 after 0.6, and so is a position of 1.5,
    // whereas a level of 7 is clamped to 1 and a curve of -3 to -1. A non-finite position or level
    // loses the whole point; a non-finite curve only becomes 0.
    const Case cases[] = {
        { "empty tree: default", {}, { { 0, 0, 0 }, { 0.5f, 1, 0 } } },
        { "missing curve", { { "S1", "0.1,0.2" }, { "S2", "0.5,1,0.25" } }, { { 0.1f, 0.2f, 0 }, { 0.5f, 1, 0.25f } } },
        { "not a number", { { "S1", "abc" }, { "S2", "0.5,1,0" } }, { { 0, 0, 0 }, { 0.5f, 1, 0 } } },
        { "leftover after end mark",
          { { "S1", "0.,0.,0." }, { "S2", "0.3,0.6,0" }, { "S3", "-1.,-1.,-1." }, { "S4", "0.7,0.1,0" } },
          { { 0, 0, 0 }, { 0.3f, 0.6f, 0 } } },
        { "empty property skipped", { { "S1", "0,0,0" }, { "S2", "" }, { "S3", "0.6,0.5,0" } }, { { 0, 0, 0 }, { 0.6f, 0.5f, 0 } } },
        { "unsorted dropped, ranges clamped",
          { { "S1", "0,0,0" }, { "S2", "0.6,1,0" }, { "S3", "0.3,0.2,0" }, { "S4", "0.8,7,-3" }, { "S5", "1.5,0,0" } },
          { { 0, 0, 0 }, { 0.6f, 1, 0 }, { 0.8f, 1, -1 } } },
        { "non-finite", { { "S1", "0,0,0" }, { "S2", "nan,0.5,0" }, { "S3", "0.5,inf,0" }, { "S4", "0.7,0.5,nan" } },
          { { 0, 0, 0 }, { 0.7f, 0.5f, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree shape ("edtrvt");
        for (auto& p : c.props)
            shape.setProperty (p.first, p.second, nullptr);
        std::vector<ShaperPoint> pts;
        readShaperPoints (shape, pts, nullptr);
        ASSERT_EQ (pts.size(), c.expected.size());
        for (size_t i = 0; i < pts.size(); ++i)
        {
            EXPECT_NEAR (pts[i].x, c.expected[i].x, 1e-6f) << i;
            EXPECT_NEAR (pts[i].y, c.expected[i].y, 1e-6f) << i;
            EXPECT_NEAR (pts[i].curve, c.expected[i].curve, 1e-6f) << i;
        }
    }

    // Reading an empty tree also writes the default into it, end mark included, so that the tree
    // and the returned list agree.
    juce::ValueTree empty ("edtrvt");
    std::vector<ShaperPoint> pts;
    readShaperPoints (empty, pts, nullptr);
    EXPECT_EQ (empty["S1"].toString(), "0.,0.,0.");
    EXPECT_EQ (empty["S2"].toString(), "0.5,1.,0.");
    EXPECT_EQ (empty["S3"].toString(), "-1.,-1.,-1.");
}

TEST (ShaperShapeTest, AtMostTwoHundredPointsAreRead)
{
    juce::ValueTree shape ("edtrvt");
    // The positions rise from 0 to 299/300 and all stay below 1, so no point is dropped for its
    // place and only the limit of 200 can shorten the list.
    for (int n = 1; n <= 300; ++n)
        shape.setProperty ("S" + juce::String (n), shaperPointText ({ (float) (n - 1) / 300.0f, 0.5f, 0.0f }), nullptr);
    std::vector<ShaperPoint> pts;
    readShaperPoints (shape, pts, nullptr);
    EXPECT_EQ ((int) pts.size(), 200);
}

TEST (ShaperShapeTest, RoundTripWithoutUndoEntryWhenUnchanged)
{
    juce::UndoManager undo;
    juce::ValueTree unit ("M19001");
    auto shape = ensureChildTree ("edtrvt", unit);
    // Equality of ValueTrees means the same node, so this shows that the second call found the
    // child instead of adding another.
    EXPECT_EQ (ensureChildTree ("edtrvt", unit), shape);
    EXPECT_EQ (unit.getNumChildren(), 1);

    // One third has no exact decimal text and 0.123456 uses many digits, so the round trip meets
    // real rounding.
    const std::vector<ShaperPoint> written { { 0, 0.1f, 0.3f }, { 1.0f / 3.0f, 0.7f, -0.77f }, { 0.9f, 0.123456f, 0 } };
    undo.beginNewTransaction();
    writeShaperPoints (shape, written, &undo);
    EXPECT_GT (undo.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (shape["S4"].toString(), "-1.,-1.,-1.");

    std::vector<ShaperPoint> read;
    readShaperPoints (shape, read, &undo);
    ASSERT_EQ (read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i)
    {
        // JUCE's number text keeps about seven digits.
        EXPECT_NEAR (read[i].x, written[i].x, 1e-6f) << i;
        EXPECT_NEAR (read[i].y, written[i].y, 1e-6f) << i;
        EXPECT_NEAR (read[i].curve, written[i].curve, 1e-6f) << i;
    }

    undo.beginNewTransaction();
    // Writes the values as read back, not the original ones, since those may differ from the text
    // in their last digits and would then count as a change.
    writeShaperPoints (shape, read, &undo);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0);

    // The same numbers in another spelling count as unchanged too.
    shape.setProperty ("S1", "0.0,0.1,0.3", nullptr);
    undo.beginNewTransaction();
    writeShaperPoints (shape, read, &undo);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 0);

    // The list passed in is replaced along with the tree: its single point must come back as the
    // default pair.
    std::vector<ShaperPoint> reset { { 0.2f, 0.2f, 0.2f } };
    resetShaperShapeWithPoints (shape, reset, &undo);
    EXPECT_EQ (reset, (std::vector<ShaperPoint> { { 0, 0, 0 }, { 0.5f, 1, 0 } }));
    EXPECT_EQ (shape["S3"].toString(), "-1.,-1.,-1.");
}

TEST (ShaperShapeTest, RandomShapesKeepTheirInvariants)
{
    int patterns[3] {};
    for (int s = 1; s <= 600; ++s)
    {
        // Spread out: nearby small seeds start alike.
        const auto seed = (juce::int64) ((juce::uint64) s * 0x9E3779B97F4A7C1ULL & 0xffffffffffffULL);
        SCOPED_TRACE (s);
        // A second generator with the same seed foretells which pattern the writer will pick. This
        // holds only while the writer's first draw is nextInt (3); a draw put before it would
        // break the pattern checks below.
        const int pattern = juce::Random (seed).nextInt (3);
        ++patterns[pattern];

        juce::UndoManager undo;
        juce::ValueTree shape ("edtrvt");
        juce::Random random (seed);
        writeRandomShaperShape (random, shape, &undo);
        const auto pts = rawPoints (shape);

        ASSERT_GE (pts.size(), 2u);
        EXPECT_EQ (pts.front().x, 0.0f);
        for (size_t i = 0; i < pts.size(); ++i)
        {
            const auto& p = pts[i];
            ASSERT_LT (p.x, 1.0f);
            if (i > 0)
                ASSERT_GE (p.x, pts[i - 1].x);
            ASSERT_GE (p.y, 0.0f);
            ASSERT_LE (p.y, 1.0f);
            // Levels lie on a grid of sixteenths, which floats hold exactly, so an exact
            // comparison works: 0.3125 * 16 = 5.
            ASSERT_EQ (p.y * 16.0f, std::round (p.y * 16.0f));
            ASSERT_LE (std::abs (p.curve), 0.9f + 1e-6f);
        }
        if (pattern == 1)
        {
            // Levels sit at odd indexes and are never 0, so a last point at 0 also means an odd
            // number of points.
            EXPECT_EQ (pts.back().y, 0.0f); // ends with the zero point of the step before the last
            for (size_t i = 1; i < pts.size(); i += 2)
                ASSERT_GT (pts[i].y, 0.0f); // level points never sit at 0
        }
        if (pattern == 2)
        {
            // Equal first and last levels keep the segment that wraps to the next cycle flat.
            EXPECT_EQ (pts.front().y, pts.back().y);
            // An even index opens a new step and the index before it closes the previous one, so
            // this compares the two sides of a jump.
            for (size_t i = 2; i < pts.size(); i += 2)
                ASSERT_NE (pts[i].y, pts[i - 1].y); // adjacent steps differ
            for (auto& p : pts)
                ASSERT_EQ (p.curve, 0.0f);
        }

        // The shape reads back whole, and the transaction undoes it.
        std::vector<ShaperPoint> read;
        parseShaperTree (shape, read);
        ASSERT_EQ (read.size(), pts.size());
        // One undo must leave no property at all, so every write has to go through the undo
        // manager and within a single transaction.
        undo.undo();
        EXPECT_EQ (shape.getNumProperties(), 0);
    }
    // 600 seeds over three patterns average 200 each; more than 100 of each shows that every
    // branch above was really tested.
    for (int count : patterns)
        EXPECT_GT (count, 100);

    // The system-seeded entry point keeps them as well.
    juce::Random random;
    juce::ValueTree shape ("edtrvt");
    // The same tree is written again and again without clearing, so a short shape after a long one
    // relies on its end mark to hide older entries. The pattern is unknown here, so only rules
    // common to all three are checked.
    for (int i = 0; i < 20; ++i)
    {
        randomizeShaperShape (random, shape, nullptr);
        const auto pts = rawPoints (shape);
        ASSERT_GE (pts.size(), 2u);
        EXPECT_EQ (pts.front().x, 0.0f);
        EXPECT_LT (pts.back().x, 1.0f);
    }
}

TEST (ShaperShapeTest, RandomLevelAvoidsBoth)
{
    juce::Random random (7);
    for (int i = 0; i < 500; ++i)
    {
        // Both levels to avoid lie on the grid, as 8/16 and 16/16, so plain draws would almost
        // surely hit one of them within 500 tries.
        const float v = randomShaperLevel (random, 0.5f, 1.0f);
        ASSERT_NE (v, 0.5f);
        ASSERT_NE (v, 1.0f);
        ASSERT_EQ (v * 16.0f, std::round (v * 16.0f));
    }
}

TEST (ShaperShapeTest, StoreSetsTheFirstPositionAndChecksTheList)
{
    struct Case
    {
        const char* name;
        std::vector<ShaperPoint> in;
        std::vector<ShaperPoint> out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A first position of 0.004 moves to 0 but 0.01 stays. In the last case the NaN position goes,
    // level 2 becomes 1 with its NaN curve set to 0, 0.2 goes because it follows 0.6, and 1.0 goes
    // because positions must stay below 1.
    const Case cases[] = {
        { "near start snaps", { { 0.004f, 0.1f, 0 }, { 0.5f, 1, 0 } }, { { 0, 0.1f, 0 }, { 0.5f, 1, 0 } } },
        { "later start kept", { { 0.01f, 0.1f, 0 }, { 0.5f, 1, 0 } }, { { 0.01f, 0.1f, 0 }, { 0.5f, 1, 0 } } },
        { "bad points", { { 0, 0, 0 }, { nan, 1, 0 }, { 0.6f, 2, nan }, { 0.2f, 0.1f, 0 }, { 1.0f, 0, 0 } },
          { { 0, 0, 0 }, { 0.6f, 1, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MasterData data;
        storeShaperPoints (data, c.in, 19003);
        // Room for the largest list: 200 points of three floats each, in the order x, y, curve.
        float flat[600];
        int count = 0;
        ASSERT_TRUE (data.shaperPoints.read (19003, flat, count));
        ASSERT_EQ (count, (int) c.out.size() * 3);
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ ((ShaperPoint { flat[3 * i], flat[3 * i + 1], flat[3 * i + 2] }), c.out[i]) << i;
    }

    std::vector<ShaperPoint> many;
    // All 260 positions are rising and below 1, so only the limit applies: 200 * 3 = 600 values
    // are left of 780.
    for (int i = 0; i < 260; ++i)
        many.push_back ({ (float) i / 260.0f, 0.5f, 0 });
    MasterData data;
    storeShaperPoints (data, many, 19004);
    float flat[600];
    int count = 0;
    ASSERT_TRUE (data.shaperPoints.read (19004, flat, count));
    EXPECT_EQ (count, 600);
}

TEST (ShaperEngineTest, MalformedShapesPlaySafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<ShaperPoint>> lists {
        { { nan, nan, nan }, { 0.5f, inf, 0 }, { 0.2f, 0.3f, -inf } },
        { { 0.9f, 1, 0 }, { 0.1f, 0, 0 }, { 0.5f, 0.5f, 0.5f }, { 0.3f, 0.2f, 1 } }, // unsorted
        { { 0.3f, 0.2f, 1 }, { 0.6f, 0.9f, -1 } },                                    // first x above 0
        { { 5, -3, 7 }, { -2, 9, -9 }, { 0.4f, 0.4f, 0.4f } },                        // out of range
        { { 0.5f, 0.5f, 0 } },                                                       // a single point
        {},
    };
    for (size_t li = 0; li < lists.size(); ++li)
    {
        SCOPED_TRACE (li);
        // A new rig for each list, so that no phase, level or points carry over from the one
        // before.
        ShaperRig rig (19001, { { "d0", 0.9f }, { "e0", 0.3f } });
        rig.makeEngine();
        std::vector<float> flat;
        for (auto& p : lists[li])
            flat.insert (flat.end(), { p.x, p.y, p.curve });
        // Published straight into the map, past the checks of storeShaperPoints, so that the
        // engine has to cope with the raw values itself.
        rig.data.shaperPoints.publish (rig.unitId, flat.data(), (int) flat.size());
        rig.unit.setProperty ("Z", 1, nullptr);
        for (int b = 0; b < 30; ++b)
        {
            rig.block();
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (rig.out()[i]));
                // The range is 0 to 1 because the rig leaves "c" unset; bipolar output would go
                // below 0.
                ASSERT_GE (rig.out()[i], 0.0f);
                ASSERT_LE (rig.out()[i], 1.0f);
            }
        }
        EXPECT_LE (rig.engine->getParams().numPoints, ShaperParams::maxPoints);
    }

    // More records than a list holds: cut to 200 points by the map.
    ShaperRig rig;
    rig.makeEngine();
    std::vector<float> flat;
    for (int i = 0; i < 200; ++i)
        flat.insert (flat.end(), { (float) i / 200.0f, (float) (i % 2), 0.0f });
    rig.data.shaperPoints.publish (rig.unitId, flat.data(), (int) flat.size());
    rig.unit.setProperty ("Z", 1, nullptr);
    rig.block();
    EXPECT_EQ (rig.engine->getParams().numPoints, 200);
}

TEST (ShaperEngineTest, StoredShapePlaysWithoutEditor)
{
    // A saved unit with a flat shape at 0.25, loaded before the engine exists.
    ShaperRig rig;
    // The model exists before the unit is added, so it has to notice the new child by itself. The
    // shape is written before the append and is complete by then.
    ShaperModel model (rig.tree, rig.data);
    juce::ValueTree unit ("M19002");
    auto shape = ensureChildTree ("edtrvt", unit);
    writeShaperPoints (shape, { { 0, 0.25f, 0 }, { 0.5f, 0.25f, 0 } }, nullptr);
    rig.tree.appendChild (unit, nullptr);

    // Redirects the rig before the engine is made; the first unit, 19001, stays in the tree beside
    // it.
    rig.unitId = 19002;
    rig.unit = unit;
    rig.makeEngine();
    rig.settle();
    EXPECT_NEAR (rig.data.sourceValues.read (19002), 0.25f, 1.0e-5f);

    // A later change of the shape (undo, preset, panel) reaches the running engine.
    writeShaperPoints (shape, { { 0, 0.75f, 0 }, { 0.5f, 0.75f, 0 } }, nullptr);
    // One block is enough here, as the fade-in is over and a new list plays at once.
    rig.block();
    EXPECT_NEAR (rig.data.sourceValues.read (19002), 0.75f, 1.0e-5f);

    // A state replaced whole: the unit re-appears with another shape.
    juce::ValueTree loaded ("mastertree");
    juce::ValueTree again ("M19002");
    auto shape2 = ensureChildTree ("edtrvt", again);
    writeShaperPoints (shape2, { { 0, 0.4f, 0 }, { 0.5f, 0.4f, 0 } }, nullptr);
    loaded.appendChild (again, nullptr);
    // The old children are removed and copies of the loaded ones added, so the node the engine was
    // built on is no longer in the tree. Hence the rebinding before the next block.
    rig.tree.copyPropertiesAndChildrenFrom (loaded, nullptr);
    ZvModEngineBase::rebindToTree (*rig.engine, rig.tree);
    rig.block();
    EXPECT_NEAR (rig.data.sourceValues.read (19002), 0.4f, 1.0e-5f);

    // Units of other types are left alone.
    EXPECT_EQ (ShaperModel::shaperUnitId (juce::ValueTree ("M10001")), 0);
    EXPECT_EQ (ShaperModel::shaperUnitId (juce::ValueTree ("M19abc")), 0);
    // The id comes from the type name alone, so a unit outside the master tree has one too; 0
    // stands for "not a shaper".
    EXPECT_EQ (ShaperModel::shaperUnitId (again), 19002);
}

TEST (ShaperEngineTest, AnEditorsHandOverReachesTheEngine)
{
    // An editor stores its list and flips the shape's "Z" (no "S" entry changed): the
    // model passes the signal on, and the engine plays the new list.
    ShaperRig rig;
    ShaperModel model (rig.tree, rig.data);
    auto shape = ensureChildTree ("edtrvt", rig.unit);
    writeShaperPoints (shape, { { 0, 0.2f, 0 }, { 0.5f, 0.2f, 0 } }, nullptr);
    rig.makeEngine();
    rig.settle();
    EXPECT_NEAR (rig.data.sourceValues.read (19001), 0.2f, 1.0e-5f);

    storeShaperPoints (rig.data, { { 0, 0.9f, 0 }, { 0.5f, 0.9f, 0 } }, 19001);
    const int before = (int) rig.unit.getProperty ("Z", 0);
    // Flipping between 0 and 1 always gives a different value, so listeners are told each time.
    shape.setProperty ("Z", 1 - (int) shape.getProperty ("Z", 0), nullptr);
    // Only the fact of a change matters for the unit's own "Z", which is why no particular value
    // is expected.
    EXPECT_NE ((int) rig.unit.getProperty ("Z", 0), before);
    rig.block();
    EXPECT_NEAR (rig.data.sourceValues.read (19001), 0.9f, 1.0e-5f);

    // A "Z" on a shape outside the master tree is not passed on.
    juce::ValueTree stray ("M19009");
    auto strayShape = ensureChildTree ("edtrvt", stray);
    strayShape.setProperty ("Z", 1, nullptr);
    EXPECT_FALSE (stray.hasProperty ("Z"));
}

TEST (ShaperEngineTest, ModelPublishesUnitsPresentAtStart)
{
    ShaperRig rig;
    auto shape = ensureChildTree ("edtrvt", rig.unit);
    writeShaperPoints (shape, { { 0, 0.6f, 0 }, { 0.3f, 0.6f, 0 } }, nullptr);
    rig.makeEngine();
    // The reverse order of the earlier test: shape and engine are there first, so the model must
    // publish what it finds while being constructed.
    ShaperModel model (rig.tree, rig.data);
    rig.settle();
    EXPECT_NEAR (rig.data.sourceValues.read (19001), 0.6f, 1.0e-5f);
}

TEST (ShaperEngineTest, ProcessDoesNotAllocate)
{
    const auto coverage = zvtest::allocationCoverage();
    if (! coverage.operatorNew)
        GTEST_SKIP() << "the counter sees " << coverage.description;

    ShaperRig rig (19001, { { "b", 1.0f }, { "e0", 0.5f }, { "f0", 0.5f }, { "c", 1.0f } });
    rig.makeEngine();
    // With "b" set the unit is synced, so a playing transport at a position inside a beat is
    // supplied as well.
    rig.data.isPlaying = true;
    rig.data.ppqPosition = 3.25f;
    storeShaperPoints (rig.data, { { 0, 0, 0.5f }, { 0.25f, 1, -0.5f }, { 0.5f, 0.2f, 0 }, { 0.75f, 0.8f, 1 } }, rig.unitId);
    rig.block(); // keys claimed once

    // Set before the counter starts, because changing a tree property may allocate; only the
    // engine's answer to it is counted.
    rig.unit.setProperty ("Z", 5, nullptr); // the next block takes the list
    juce::dsp::AudioBlock<float> b (rig.buffer);
    long allocations = 0;
    {
        zvtest::ScopedAllocationCounter counter;
        for (int i = 0; i < 50; ++i)
        {
            // The same two calls as block(), with the AudioBlock made beforehand so that the
            // counted part holds nothing but engine work.
            rig.engine->process (juce::dsp::ProcessContextReplacing<float> (b));
            rig.engine->publishDisplayValues();
        }
        // Read while the counter is still alive, and compared outside its scope so that the test
        // library's own allocations do not count.
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0);
    // Four points and a lowered flag show that the new list was really taken, so the zero count
    // covers that path and not just steady playing.
    EXPECT_EQ (rig.engine->getParams().numPoints, 4);
    EXPECT_FALSE (rig.engine->getParams().pointsChanged);
}
