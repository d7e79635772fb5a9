// The gate directions' spiral orders (one copy, shared with the gate engine) and the
// direction pictures; the table getters.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/looks/ZvSharedLooks.h"
#include "modulation/sources/GateSeqDirShapeHelper.h"

#include <gtest/gtest.h>

#include <set>

TEST (IconTables, SpiralOrdersArePermutationsEndingInTheCentre)
{
    auto helper = getSharedGateSeqDirShapeHelper();
    EXPECT_EQ (helper, getSharedGateSeqDirShapeHelper()) << "one copy for the engine and the icons";
    const int lastCells[] = { 9, 10, 6, 5 };
    const int firstCells[] = { 0, 3, 0, 3 };
    for (int k = 0; k < GateSeqDirShapeHelper::numOrders; ++k)
    {
        std::set<int> cells;
        for (int s = 0; s < 16; ++s)
            cells.insert (helper->cell (k, s));
        EXPECT_EQ (cells.size(), 16u) << "order " << k << " reaches every cell once";
        EXPECT_EQ (*cells.begin(), 0);
        EXPECT_EQ (*cells.rbegin(), 15);
        EXPECT_EQ (helper->cell (k, 15), lastCells[k]) << k;
        EXPECT_EQ (helper->cell (k, 0), firstCells[k]) << k;
        // Consecutive steps are neighbouring cells: a spiral never jumps.
        for (int s = 1; s < 16; ++s)
        {
            const int a = helper->cell (k, s - 1), b = helper->cell (k, s);
            EXPECT_EQ (std::abs (a % 4 - b % 4) + std::abs (a / 4 - b / 4), 1) << k << " step " << s;
        }
    }
    // Orders 0 and 2 (and 1 and 3) are each other's mirror about the diagonal.
    for (int s = 0; s < 16; ++s)
    {
        const int a = helper->cell (0, s), b = helper->cell (2, s);
        EXPECT_EQ (a % 4, b / 4);
        EXPECT_EQ (a / 4, b % 4);
    }
}

TEST (IconTables, DirectionPicturesAndOutOfRangeDirections)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, 100.0f, 100.0f);
    for (int d : { -1, 10, 11, 1000 })
    {
        juce::Path p;
        addGateDirShapeToPath (p, d, box);
        EXPECT_TRUE (p.isEmpty()) << d;
    }
    std::set<std::string> seen;
    for (int d = 0; d < 10; ++d)
    {
        juce::Path p;
        addGateDirShapeToPath (p, d, box);
        ASSERT_FALSE (p.isEmpty()) << d;
        EXPECT_TRUE (juce::Rectangle<float> (-1.0f, -1.0f, 102.0f, 102.0f).contains (p.getBounds())) << d;
        seen.insert (p.toString().toStdString());
    }
    EXPECT_EQ (seen.size(), 10u) << "every direction its own picture";

    // An odd direction is its even partner mirrored: same extent, other side.
    for (int d : { 0, 2, 4, 6 })
    {
        juce::Path even, odd;
        addGateDirShapeToPath (even, d, box);
        addGateDirShapeToPath (odd, d + 1, box);
        EXPECT_NEAR (even.getBounds().getWidth(), odd.getBounds().getWidth(), 0.01f) << d;
        EXPECT_NEAR (even.getBounds().getHeight(), odd.getBounds().getHeight(), 0.01f) << d;
        EXPECT_FALSE (even.toString() == odd.toString()) << d;
    }
    // Rows: the arrowhead points right at the bottom right for direction 0, left for 1.
    juce::Path right, left;
    addGateDirShapeToPath (right, 0, box);
    addGateDirShapeToPath (left, 1, box);
    EXPECT_TRUE (right.contains (84.0f, 80.0f));
    EXPECT_TRUE (left.contains (16.0f, 80.0f));

    auto table = getSharedGateDirData();
    EXPECT_EQ (table->size(), 10);
    EXPECT_EQ (table->icon (12).toString(), table->icon (9).toString()) << "the looks' clamp";
}

TEST (IconTables, GettersShareOneInstance)
{
    auto a = getSharedStepWaveData();
    auto b = getSharedStepWaveData();
    EXPECT_EQ (&a.get(), &b.get());
    EXPECT_EQ (a->size(), 40);
    EXPECT_EQ (&getSharedTdWaveData().get(), &getSharedTdWaveData().get());
    auto h1 = getSharedTwodLfoShapeHelper();
    auto h2 = getSharedTwodLfoShapeHelper();
    EXPECT_EQ (&h1.get(), &h2.get());
}
