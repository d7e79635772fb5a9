// Engines that go leave no published values behind in the maps they share.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"

#include <gtest/gtest.h>

// Publishes values under one engine's keys, destroys the engine and checks that they are gone
// while the neighbouring keys survive. Keys in fxValues are the id times 100 plus an index, so
// 12003 owns 1200300 to 1200399.
TEST (FxEngineKeys, AnEngineThatGoesFreesItsPublishedValues)
{
    MasterData data;
    juce::ValueTree master { "mastertree" };
    const double curve[] = { 1.0, 2.0 };
    const float coeffs[] = { 1, 0, 0, 1, 0, 0 };
    auto neighbour = createFxEngine (12004, master, data);
    // This key and the next border the range of 12003 on both sides and would reveal a clean-up
    // that reaches one too far.
    data.fxValues.publish (1200400, 0.25f);
    data.fxValues.publish (1200299, 0.25f); // nobody's: no engine of 12002 ever went
    {
        auto engine = createFxEngine (12003, master, data);
        // Includes both ends of the range, 0 and 99.
        for (int k : { 0, 7, 50, 60, 99 })
            data.fxValues.publish (1200300 + k, 0.5f);
        data.filterDisplay.publish (12003, coeffs, 6);
        data.displayVectors.publish (12003, curve, 2);
    }
    for (int k : { 0, 7, 50, 60, 99 })
        EXPECT_FALSE (data.fxValues.contains (1200300 + k)) << k;
    float f[6];
    double d[1024];
    int n = 0;
    EXPECT_FALSE (data.filterDisplay.read (12003, f, n));
    EXPECT_FALSE (data.displayVectors.read (12003, d, n));
    EXPECT_TRUE (data.fxValues.contains (1200299));
    EXPECT_FLOAT_EQ (data.fxValues.read (1200400), 0.25f);
}
