// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/SeqEngines.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
// Drives the step and gate sequencers block by block and compares the steps, cells and samples
// they produce with values worked out from the step length. Parameters are set through short
// string ids or directly, then handed to a core, whose state is read back after the process call
// it belongs to. A core keeps its phase between calls, so a test that needs a sequence from its
// beginning builds a new core or calls restart. The closing tests put whole engines on a property
// tree and shared data, and read what they publish.
constexpr double rate48k = 48000.0;
// Shorter than a 750-sample step and no divisor of it (about 11.7 blocks per step), so step
// changes fall inside blocks as well as on their edges, and no block holds two of them.
constexpr int block = 64;

// Free rate knob 1.0: 64 steps per second, 750 samples per step at 48 kHz.
StepSeqParams fastFreeSteps()
{
    StepSeqParams p;
    p.synced = false;
    p.rate.value = 1.0f;
    return p;
}

// Runs blocks and returns the steps in the order they started.
std::vector<int> startedSteps (StepSeqCore& core, const StepSeqParams& p, int blocks,
                               const StepSeqModSums& sums = {})
{
    // One entry per block at most, which loses nothing only while a step is longer than a block.
    // The core is not reset here, so a second call carries on from where the first one stopped.
    std::vector<int> steps;
    for (int b = 0; b < blocks; ++b)
    {
        core.process (p, sums, 120.0f, 0.0f, false, block);
        if (core.stepStarted())
            steps.push_back (core.currentStep());
    }
    return steps;
}

// The output of blocks, sample by sample.
std::vector<float> render (StepSeqCore& core, const StepSeqParams& p, int blocks, const StepSeqModSums& sums = {})
{
    std::vector<float> y;
    for (int b = 0; b < blocks; ++b)
    {
        core.process (p, sums, 120.0f, 0.0f, false, block);
        // The output has to be copied before the next process call, as each block is read from the
        // same accessor.
        y.insert (y.end(), core.output(), core.output() + block);
    }
    return y;
}

//==============================================================================
TEST (SeqParams, StepRangeEndsMoveTogether)
{
    StepSeqParams p;
    // "l" sets the last step and "k" the first. Raising the first to 9 pushes the last from 5 up
    // to 9, and lowering the last to 3 then pulls the first down with it, so first <= last holds
    // after each call.
    setStepSeqParam (p, "l", 5.0f);
    setStepSeqParam (p, "k", 9.0f);
    EXPECT_EQ (p.firstStep(), 9);
    EXPECT_EQ (p.lastStep(), 9);
    setStepSeqParam (p, "l", 3.0f);
    EXPECT_EQ (p.firstStep(), 3);
    EXPECT_EQ (p.lastStep(), 3);

    // Out-of-range steps are kept within 0..15.
    setStepSeqParam (p, "l", 40.0f);
    setStepSeqParam (p, "k", -4.0f);
    EXPECT_EQ (p.firstStep(), 0);
    EXPECT_EQ (p.lastStep(), 15);
    // NaN must not end up as an index: the first step stays at 0.
    setStepSeqParam (p, "k", std::nanf (""));
    EXPECT_EQ (p.firstStep(), 0);
}

TEST (SeqParams, IndexedFieldsTakeTheirElementOrNothing)
{
    // An id is a letter and a two-digit number that is the element index plus 10: "h17" is element
    // 7 and "h25" element 15. "h30" would be 20 and "h09" -1, both outside the array, while the
    // remaining ids lack two digits.
    struct Case
    {
        const char* id;
        int element; // -1: ignored
    };
    const Case cases[] = { { "h10", 0 }, { "h25", 15 }, { "h17", 7 }, { "h30", -1 }, { "h09", -1 },
                           { "h", -1 }, { "h5", -1 }, { "hx1", -1 }, { "h1x", -1 } };
    for (const auto& c : cases)
    {
        StepSeqParams p;
        setStepSeqParam (p, c.id, 0.75f);
        // With element -1 the comparison never matches, so the loop then demands that all levels
        // keep their default of 0.
        for (int k = 0; k < seqNumSteps; ++k)
            EXPECT_FLOAT_EQ (p.stepLevel[k], k == c.element ? 0.75f : 0.0f) << c.id << " element " << k;
    }

    StepSeqParams p;
    setStepSeqParam (p, "j24", 1.0f);
    // Number 25 means index 15, one past the last link, so this call must write nothing. Sixteen
    // steps have only 15 joints between neighbours.
    setStepSeqParam (p, "j25", 1.0f); // there are 15 links
    EXPECT_TRUE (p.link[14]);
    setStepSeqParam (p, "i12", 4.0f);
    EXPECT_EQ (p.stepShape[2], 4);

    GateSeqParams g;
    setGateSeqParam (g, "g25", 1.0f);
    // The gates do have 16 elements, so here 25 is the last valid number and 26 the first one to
    // be ignored.
    setGateSeqParam (g, "g26", 1.0f);
    EXPECT_TRUE (g.gate[15]);
}

TEST (SeqParams, GateSpanAndDirectionAreKeptInRange)
{
    struct Case
    {
        float h, d;
        int span, order;
    };
    // "h" is the index of the last step, cut to a whole number and kept in 0..15, with NaN giving
    // the full span. "d" counts from 1 while order() counts from 0: 5.9 is cut to 5 and gives
    // order 4, 99 is limited to 10 and gives 9, and -8 gives 0.
    const Case cases[] = { { 15.0f, 1.0f, 15, 0 }, { 16.0f, 10.0f, 15, 9 }, { 40.0f, 99.0f, 15, 9 },
                           { -3.0f, 0.0f, 0, 0 }, { 3.7f, 5.9f, 3, 4 }, { std::nanf (""), -8.0f, 15, 0 } };
    for (const auto& c : cases)
    {
        GateSeqParams g;
        setGateSeqParam (g, "h", c.h);
        setGateSeqParam (g, "d", c.d);
        EXPECT_EQ (g.lastStepIndex, c.span) << c.h;
        EXPECT_EQ (g.order(), c.order) << c.d;
    }
}

//==============================================================================
TEST (StepSeqCore, FreeRateOneGives64StepsPerSecond)
{
    StepSeqCore core;
    core.prepare (rate48k, block);
    // 750 blocks of 64 samples make exactly one second; the tolerance of one covers a step start
    // that rounding moves across either end.
    const auto steps = startedSteps (core, fastFreeSteps(), 48000 / block);
    EXPECT_NEAR ((double) steps.size(), 64.0, 1.0);
}

TEST (StepSeqCore, StepsRunFromFirstToLastStep)
{
    struct Case
    {
        int first, last;
    };
    // The single-step range 9..9 matters because its index never changes: each new pass must still
    // be reported as a start, or the count below would stay at one.
    for (const auto c : { Case { 0, 15 }, Case { 4, 7 }, Case { 9, 9 }, Case { 13, 15 }, Case { 0, 2 } })
    {
        StepSeqCore core;
        core.prepare (rate48k, block);
        auto p = fastFreeSteps();
        setStepSeqParam (p, "l", (float) c.last);
        setStepSeqParam (p, "k", (float) c.first);

        const auto steps = startedSteps (core, p, 48000 / block);
        ASSERT_GE (steps.size(), 60u);
        // Both ends belong to the range, hence the + 1. For 4..7 the span is 4, and start number 5
        // must be step 4 + 5 % 4 = 5.
        const int span = c.last - c.first + 1;
        for (size_t i = 0; i < steps.size(); ++i)
            ASSERT_EQ (steps[i], c.first + (int) i % span) << c.first << ".." << c.last << " at " << i;
    }
}

TEST (StepSeqCore, FlatStepsPlayTheirLevels)
{
    StepSeqCore core;
    core.prepare (rate48k, block);
    auto p = fastFreeSteps();
    for (int k = 0; k < seqNumSteps; ++k)
        p.stepLevel[k] = (float) k / 15.0f;

    const auto y = render (core, p, 48000 / block);
    // Just before each step change the smoothed output has settled on the step's level.
    for (int step = 1; step < 15; ++step)
    {
        // Samples are taken 20 before the change, leaving the smoother 730 samples to settle. For
        // step 1 that is index 1480, with step 2 beginning at 1500.
        const size_t end = (size_t) ((step + 1) * 750 - 20);
        EXPECT_NEAR (y[end], (float) step / 15.0f, 0.01f) << step;
    }
    // Jitter was left at its default, so no offset may be mixed into the levels.
    EXPECT_EQ (core.jitterOffset(), 0.0f);
}

TEST (StepSeqCore, LinkedStepsPlayOneShapeAcrossTheGroup)
{
    StepSeqCore core;
    core.prepare (rate48k, block);
    auto p = fastFreeSteps();
    setStepSeqParam (p, "l", 7.0f);
    // Link k joins step k to the one before it: "j12" is link 2 and "j13" link 3, making steps 2,
    // 3 and 4 one group. Only step 2 gets a level and a shape, so a ramp over the whole group
    // shows that its first step supplies both.
    setStepSeqParam (p, "j12", 1.0f); // step 3 joined to step 2
    setStepSeqParam (p, "j13", 1.0f); // step 4 joined to step 3
    setStepSeqParam (p, "h12", 1.0f);
    setStepSeqParam (p, "i12", 4.0f); // straight up shape on step 2

    // Two passes over eight steps, rounded down to 187 blocks or 11968 samples, which ends just
    // before a third pass would start at 12000.
    const auto steps = startedSteps (core, p, 2 * 8 * 750 / block);
    // Steps 3 and 4 are missing because a joined step reports no start of its own, though it still
    // takes up its 750 samples.
    const std::vector<int> expected { 0, 1, 2, 5, 6, 7, 0, 1, 2, 5, 6, 7 };
    ASSERT_GE (steps.size(), expected.size());
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), steps.begin()));

    // The ramp rises once across three steps (2250 samples): from 10 % to 90 % takes
    // 80 % of that, and it then falls to step 5's level 0.
    StepSeqCore fresh;
    fresh.prepare (rate48k, block);
    const auto y = render (fresh, p, 8 * 750 / block);
    const auto at10 = std::find_if (y.begin(), y.end(), [] (float v) { return v > 0.1f; });
    // Searching on from at10 keeps the two points in order, and if 10 % is never reached this also
    // ends at y.end(), so one assertion covers both searches.
    const auto at90 = std::find_if (at10, y.end(), [] (float v) { return v > 0.9f; });
    ASSERT_NE (at90, y.end());
    // 0.8 * 2250 is 1800 samples. Three separate ramps of 750 samples would give only about 600
    // between the two thresholds.
    EXPECT_NEAR ((double) (at90 - at10), 0.8 * 2250.0, 40.0);
    const auto after = std::find_if (at90, y.end(), [] (float v) { return v < 0.01f; });
    // The rest of the rise takes 225 samples, which leaves another 225 for the decay.
    EXPECT_LT (after - at90, 450); // the last 10 % of the rise, then the smoother's decay
}

TEST (StepSeqCore, GateSetsTheShareOfEachStepThatSounds)
{
    struct Case
    {
        float gate;
        double share;
    };
    // The knob does not reach silence: at 0 a step still sounds for half its length, and at 1
    // neighbouring steps run together without a gap.
    for (const auto c : { Case { 0.0f, 0.5 }, Case { 1.0f, 1.0 } })
    {
        StepSeqCore core;
        core.prepare (rate48k, block);
        auto p = fastFreeSteps();
        for (int k = 0; k < seqNumSteps; ++k)
            p.stepLevel[k] = 1.0f;
        p.gate.value = c.gate;

        const auto y = render (core, p, 48000 / block);
        // The first step is left out so that the smoother's rise from zero does not count as
        // silence. What remains is 63 whole steps.
        const auto on = std::count_if (y.begin() + 750, y.end(), [] (float v) { return v > 0.5f; });
        EXPECT_NEAR ((double) on / (double) (y.size() - 750), c.share, 0.02) << c.gate;
    }
}

TEST (StepSeqCore, JitterOffsetsEveryBlockOnlyWhenTurnedUp)
{
    StepSeqCore core;
    core.prepare (rate48k, block);
    auto p = fastFreeSteps();
    for (int k = 0; k < seqNumSteps; ++k)
        p.stepLevel[k] = 0.5f;
    p.jitter.value = 1.0f;

    std::set<float> offsets;
    // 200 blocks cover about 17 steps, so more than 150 different offsets can only come from a new
    // draw per block, not per step. The set drops repeats, and the limit leaves room for a few.
    for (int b = 0; b < 200; ++b)
    {
        core.process (p, {}, 120.0f, 0.0f, false, block);
        EXPECT_LE (std::abs (core.jitterOffset()), 0.5f);
        offsets.insert (core.jitterOffset());
    }
    EXPECT_GT (offsets.size(), 150u);

    p.jitter.value = 0.0f;
    // Turning the knob down has to take effect in the very next block; an offset from the previous
    // one must not linger.
    core.process (p, {}, 120.0f, 0.0f, false, block);
    EXPECT_EQ (core.jitterOffset(), 0.0f);
}

TEST (StepSeqCore, BipolarMidLevelIsSilentForEveryShape)
{
    for (int shape = 0; shape < StepShapeGen::numShapes; ++shape)
    {
        StepSeqCore core;
        core.prepare (rate48k, block);
        auto p = fastFreeSteps();
        // In bipolar mode level 0.5 is the zero line. A shape that scaled around any other centre
        // would show up here as a signal.
        p.bipolar = true;
        for (int k = 0; k < seqNumSteps; ++k)
        {
            p.stepLevel[k] = 0.5f;
            p.stepShape[k] = shape;
        }
        // 6400 samples, or about eight and a half steps, so step changes are covered as well as
        // the steps themselves.
        const auto y = render (core, p, 100);
        for (float v : y)
            ASSERT_NEAR (v, 0.0f, 1.0e-6f) << shape;
    }
}

TEST (StepSeqCore, RestartGoesBackToTheFirstStep)
{
    StepSeqCore core;
    core.prepare (rate48k, block);
    auto p = fastFreeSteps();
    setStepSeqParam (p, "l", 12.0f);
    setStepSeqParam (p, "k", 10.0f);

    // Several cycles in, somewhere mid-pattern.
    startedSteps (core, p, 3 * 16 * 750 / block + 37);
    core.restart();
    // 46 blocks are 2944 samples, just under four steps. Four starts fit only if the first comes
    // right after the restart, at samples 0, 750, 1500 and 2250.
    const auto steps = startedSteps (core, p, 4 * 750 / block);
    const std::vector<int> expected { 10, 11, 12, 10 };
    ASSERT_GE (steps.size(), 4u);
    EXPECT_TRUE (std::equal (expected.begin(), expected.end(), steps.begin()));
}

TEST (StepSeqCore, ProcessDoesNotAllocate)
{
    StepSeqCore core;
    core.prepare (rate48k, block);
    // Parameters are built before the counter exists, and the loop calls process directly because
    // the helpers above grow vectors, which would be counted.
    auto p = fastFreeSteps();
    p.jitter.value = 0.5f;
    p.link[3] = true;
    for (int k = 0; k < seqNumSteps; ++k)
        p.stepShape[k] = k % 7;

    zvtest::ScopedAllocationCounter counter;
    for (int b = 0; b < 2000; ++b)
    {
        core.process (p, { 0.1f, 0.1f, -0.2f, 0.0f }, 120.0f, (float) b, b % 3 == 0, block);
        // Restarting between blocks belongs to the measured path, so it must not allocate either.
        if (b == 1000)
            core.restart();
    }
    EXPECT_EQ (counter.allocations(), 0);
}

//==============================================================================
TEST (GateSeqOrders, EveryTraversalIsAPermutationOfTheGrid)
{
    GateSeqCore core;
    for (int order = 0; order < GateSeqParams::numDirections; ++order)
    {
        std::set<int> cells;
        for (int a = 0; a < seqNumSteps; ++a)
            cells.insert (core.cellOf (order, a));
        // Sixteen different integers with minimum 0 and maximum 15 can only be 0..15, so these
        // three checks prove that no cell is skipped or played twice.
        EXPECT_EQ (cells.size(), 16u) << order;
        EXPECT_EQ (*cells.begin(), 0);
        EXPECT_EQ (*cells.rbegin(), 15);
    }

    // The helper hands out its orders as whole arrays instead of single cells, so they need the
    // same proof separately.
    GateSeqDirShapeHelper helper;
    for (int order = 0; order < GateSeqDirShapeHelper::numOrders; ++order)
    {
        std::set<int> cells (std::begin (helper.order (order)), std::end (helper.order (order)));
        EXPECT_EQ (cells.size(), 16u) << order;
        EXPECT_EQ (*cells.begin(), 0);
        EXPECT_EQ (*cells.rbegin(), 15);
    }
}

TEST (GateSeqOrders, TraversalsVisitTheCellsInTheirOrder)
{
    struct Case
    {
        int order;
        std::vector<int> cells;
    };
    // Cells are numbered row by row on a 4 x 4 grid. Orders 0 and 1 read rows from the left and
    // from the right, 2 and 3 columns from either side, 4 and 5 rows in alternating direction, 6
    // and 9 spiral inwards from the top left and top right corners.
    const Case cases[] = {
        { 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { 1, { 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12 } },
        { 2, { 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15 } },
        { 3, { 3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12 } },
        { 4, { 0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 15, 14, 13, 12 } },
        { 5, { 3, 2, 1, 0, 4, 5, 6, 7, 11, 10, 9, 8, 12, 13, 14, 15 } },
        { 6, { 0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9 } },
        { 9, { 3, 7, 11, 15, 14, 13, 12, 8, 4, 0, 1, 2, 6, 10, 9, 5 } },
    };
    GateSeqCore core;
    for (const auto& c : cases)
        for (int a = 0; a < seqNumSteps; ++a)
            EXPECT_EQ (core.cellOf (c.order, a), c.cells[(size_t) a]) << c.order << " step " << a;

    // Out-of-range orders and steps stay within the tables.
    EXPECT_EQ (core.cellOf (42, 99), core.cellOf (9, 15));
    EXPECT_EQ (core.cellOf (-5, -5), 0);
}

//==============================================================================
// The gate sequencer at the fastest free rate: 750 samples per step.
GateSeqParams fastGates()
{
    GateSeqParams g;
    g.synced = false;
    g.rate.value = 1.0f;
    return g;
}

// Returns the cell of each newly entered step and, if y is given, appends the output to it. The
// slot memory is local, so the first block of each call adds an entry even when the core is
// already in the middle of a step.
std::vector<int> playedCells (GateSeqCore& core, const GateSeqParams& g, int blocks, std::vector<float>* y = nullptr)
{
    std::vector<int> cells;
    int lastSlot = -1;
    for (int b = 0; b < blocks; ++b)
    {
        core.process (g, {}, 120.0f, 0.0f, false, block);
        if (y != nullptr)
            y->insert (y->end(), core.output(), core.output() + block);
        // A step starts whenever the main phase enters another of its 16 slots.
        const int slot = SeqClock::slotOf (core.phase());
        if (slot != lastSlot)
        {
            cells.push_back (core.currentStep());
            lastSlot = slot;
        }
    }
    return cells;
}

TEST (GateSeqCore, PlaysTheTraversalOverTheStepSpan)
{
    struct Case
    {
        float direction, span;
        std::vector<int> cells;
    };
    // Direction counts from 1 and the span names the last step, so a span of 3 plays four cells.
    // Direction 7 with span 5 takes the first six cells of the spiral, ending at 11, and then
    // begins again at 0.
    const Case cases[] = {
        { 1.0f, 15.0f, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1 } },
        { 2.0f, 3.0f, { 3, 2, 1, 0, 3, 2, 1, 0, 3, 2 } },
        { 7.0f, 5.0f, { 0, 1, 2, 3, 7, 11, 0, 1, 2, 3, 7, 11 } },
    };
    for (const auto& c : cases)
    {
        GateSeqCore core;
        core.prepare (rate48k, block);
        auto g = fastGates();
        setGateSeqParam (g, "d", c.direction);
        setGateSeqParam (g, "h", c.span);
        // Rounding down to whole blocks still reaches the last expected step: 18 steps give 210
        // blocks, or 13440 samples, and the eighteenth step begins at 12750.
        const auto cells = playedCells (core, g, (int) c.cells.size() * 750 / block);
        ASSERT_GE (cells.size(), c.cells.size());
        EXPECT_TRUE (std::equal (c.cells.begin(), c.cells.end(), cells.begin())) << c.direction;
    }
}

TEST (GateSeqCore, SyncedStepsFollowTheDivisionWhileTheHostPlays)
{
    // Default rate 0.5 is a half bar: at 120 BPM each step lasts one second.
    struct Case
    {
        float bpm;
        double stepSeconds;
    };
    for (const auto c : { Case { 120.0f, 1.0 }, Case { 60.0f, 2.0 } })
    {
        GateSeqCore core;
        core.prepare (rate48k, 512);
        GateSeqParams g;
        double ppq = 0.0;
        int lastSlot = -1, starts = 0;
        // At 120 BPM four steps are 375 blocks; stopping at 373 leaves 1024 samples of margin, so
        // rounding in the float position cannot tip the phase into a fifth step.
        const int blocks = (int) (4.0 * c.stepSeconds * rate48k / 512.0) - 2; // just short of step 4
        for (int b = 0; b < blocks; ++b)
        {
            core.process (g, {}, c.bpm, (float) ppq, true, 512);
            // Advanced after the call, because the position passed in is that of the block's first
            // sample. One block at 120 BPM is 512 * 120 / 2880000, about 0.0213 beats.
            ppq += 512.0 * c.bpm / (60.0 * rate48k);
            const int slot = SeqClock::slotOf (core.phase());
            starts += slot != lastSlot ? 1 : 0;
            lastSlot = slot;
        }
        EXPECT_EQ (starts, 4) << c.bpm;
        EXPECT_EQ (core.currentStep(), 3) << c.bpm;
    }
}

TEST (GateSeqCore, OutputFollowsTheGatesAtFullProbability)
{
    GateSeqCore core;
    core.prepare (rate48k, block);
    auto g = fastGates();
    for (int k = 0; k < seqNumSteps; k += 2)
        g.gate[k] = true;

    std::vector<float> y;
    playedCells (core, g, 16 * 750 / block, &y);
    for (int step = 0; step < 15; ++step)
    {
        // The middle of a step is 375 samples from either edge, so a small rounding shift of the
        // change cannot affect the reading.
        const size_t mid = (size_t) (step * 750 + 375);
        EXPECT_EQ (y[mid], step % 2 == 0 ? 1.0f : 0.0f) << step;
    }
    // Gates are switched without smoothing or scaling, so exact comparison is right here and an
    // in-between value would be an error.
    for (float v : y)
        ASSERT_TRUE (v == 0.0f || v == 1.0f);
}

TEST (GateSeqCore, ProbabilityZeroNeverFires)
{
    struct Case
    {
        float probability, sum;
        bool anyOpen;
    };
    // The sum is added to the knob before the draw: 0.5 - 0.5 gives exactly 0, 0.3 - 1.0 falls
    // below the range and must act like 0, and 0 + 1 must let gates through.
    for (const auto c : { Case { 0.0f, 0.0f, false }, Case { 0.5f, -0.5f, false }, Case { 0.3f, -1.0f, false },
                          Case { 0.0f, 1.0f, true } })
    {
        GateSeqCore core;
        core.prepare (rate48k, block);
        auto g = fastGates();
        g.probability.value = c.probability;
        // With all gates set, probability is the only thing left that can keep the output at zero.
        for (int k = 0; k < seqNumSteps; ++k)
            g.gate[k] = true;

        bool open = false;
        // The step length cancels out to 750 blocks, which is 64 steps or four passes over the
        // grid, giving an unwanted gate many chances to show.
        for (int b = 0; b < 64 * 750 / block; ++b)
        {
            core.process (g, { 0.0f, c.sum }, 120.0f, 0.0f, false, block);
            open = open || std::any_of (core.output(), core.output() + block, [] (float v) { return v != 0.0f; });
        }
        EXPECT_EQ (open, c.anyOpen) << c.probability << " + " << c.sum;
    }
}

TEST (GateSeqCore, RestartGoesBackToTheFirstStep)
{
    GateSeqCore core;
    core.prepare (rate48k, block);
    auto g = fastGates();
    setGateSeqParam (g, "d", 2.0f); // rows right to left
    setGateSeqParam (g, "h", 6.0f);
    playedCells (core, g, 5 * 16 * 750 / block + 29);

    core.restart();
    // After a restart there is no current cell until the next process call; -1 marks that state.
    EXPECT_EQ (core.currentStep(), -1);
    // 35 blocks are 2240 samples, just short of a fourth step, so the three cells start at samples
    // 0, 750 and 1500.
    const auto cells = playedCells (core, g, 3 * 750 / block);
    ASSERT_GE (cells.size(), 3u);
    EXPECT_EQ (cells[0], 3);
    EXPECT_EQ (cells[1], 2);
    EXPECT_EQ (cells[2], 1);
}

TEST (GateSeqCore, ProcessDoesNotAllocate)
{
    GateSeqCore core;
    core.prepare (rate48k, block);
    auto g = fastGates();
    g.direction = 8;
    // A probability between 0 and 1, here raised to 0.6 by the sum, avoids both settled extremes
    // while allocations are counted.
    g.probability.value = 0.5f;
    zvtest::ScopedAllocationCounter counter;
    for (int b = 0; b < 2000; ++b)
    {
        core.process (g, { 0.0f, 0.1f }, 120.0f, (float) b, b % 2 == 0, block);
        if (b == 1000)
            core.restart();
    }
    EXPECT_EQ (counter.allocations(), 0);
}

//==============================================================================
template <typename Engine>
struct SeqRig
{
    SeqRig (int id, std::initializer_list<std::pair<const char*, float>> props, int n = 512)
        : unitId (id), buffer (2, n)
    {
        unit = juce::ValueTree ("M" + juce::String (id));
        for (auto& p : props)
            unit.setProperty (p.first, p.second, nullptr);
        tree.appendChild (unit, nullptr);
        engine = std::make_unique<Engine> (id, tree, data);
        engine->prepare ({ 48000.0, (juce::uint32) n, 2 });
    }

    void run()
    {
        juce::dsp::AudioBlock<float> b (buffer);
        engine->process (juce::dsp::ProcessContextReplacing<float> (b));
        // Display values are published in a separate step after the audio block, so unitValue is
        // current only once this has run.
        engine->publishDisplayValues();
    }

    // Each unit owns a block of 100 slots: value 50 of unit 17001 is at 1700150.
    float unitValue (int k) const { return data.unitValues.read (unitId * 100 + k); }

    int unitId;
    MasterData data;
    juce::ValueTree tree { "mastertree" };
    juce::ValueTree unit;
    juce::AudioBuffer<float> buffer;
    // Declared last, so it is destroyed first, while the tree and data passed to its constructor
    // still exist.
    std::unique_ptr<Engine> engine;
};

TEST (ZvStepSeqEngine, PublishesSampleKnobSumsStepAndRestarts)
{
    SeqRig<ZvStepSeqEngine> rig (17001, { { "b", 0.0f }, { "c", 1.0f }, { "d0", 1.0f }, { "k", 3.0f }, { "l", 6.0f },
                                           { "h13", 1.0f }, { "e1", 13001.0f }, { "e2", 40.0f } });
    // Modulation is read from the shared values, so the source has to be published before the
    // first run. A value of 0.5 at a depth of 40 percent gives the sum of 0.2 expected below.
    rig.data.sourceValues.publish (13001, 0.5f);
    EXPECT_EQ (rig.engine->getParams().firstStep(), 3);

    for (int b = 0; b < 20; ++b)
        rig.run();
    // Of each block one sample, index 35, stands for the source's value.
    EXPECT_EQ (rig.data.sourceValues.read (17001), rig.engine->getOutput().getChannelPointer (0)[35]);
    EXPECT_EQ (rig.data.sourcePolarity.read (17001), 1);
    EXPECT_FLOAT_EQ (rig.unitValue (1), 0.2f);
    EXPECT_GE (rig.unitValue (50), 3.0f);
    EXPECT_LE (rig.unitValue (50), 6.0f);

    rig.engine->restartSequence();
    rig.run();
    // A block of 512 samples is shorter than a step at this rate, so one run after the restart is
    // still in the first step.
    EXPECT_EQ (rig.unitValue (50), 3.0f);

    rig.unit.setProperty ("a", 0.0f, nullptr);
    rig.run();
    EXPECT_EQ (rig.data.sourceValues.read (17001), 0.0f);
}

TEST (ZvGateSeqEngine, PublishesGateAndCellAndStopsWhenOff)
{
    // "g13" opens the gate of cell 3, which direction 2 plays first, so the very first block must
    // already give 1.
    SeqRig<ZvGateSeqEngine> rig (18001, { { "b", 0.0f }, { "e0", 1.0f }, { "d", 2.0f }, { "g13", 1.0f } });
    rig.run();
    EXPECT_EQ (rig.unitValue (50), 3.0f); // first step, rows right to left
    EXPECT_EQ (rig.data.sourceValues.read (18001), 1.0f);

    // Puts the engine back to its starting state before counting. The inner scope then ends the
    // counter before the property change further down, which is not part of the audio path.
    rig.engine->reset();
    {
        zvtest::ScopedAllocationCounter counter;
        for (int b = 0; b < 100; ++b)
            rig.run();
        rig.engine->restartSequence();
        rig.run();
        EXPECT_EQ (counter.allocations(), 0);
    }
    EXPECT_EQ (rig.unitValue (50), 3.0f);

    rig.unit.setProperty ("a", 0.0f, nullptr);
    rig.run();
    // Switched off, the engine publishes -1 as its cell, so a display cannot mistake it for cell
    // 0.
    EXPECT_EQ (rig.unitValue (50), -1.0f);
    EXPECT_EQ (rig.data.sourceValues.read (18001), 0.0f);
}
} // namespace
