// The modulation sum and the tempo helpers, as tables of cases.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/ModulationSum.h"
#include "dsp/tables/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Runs tables of inputs and expected results through modulationSum and four tempo helpers. In the
// modulation tests, a map of published source values and a ModParam filled by setSlots go into
// modulationSum, whose return value and output argument must agree. The tempo tests call plain
// functions with no shared state. NaN and infinity appear in both groups, because each function
// has a finite fallback for them.
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Slot
{
    int source;
    float depthPercent;
};

void setSlots (ModParam& p, std::initializer_list<Slot> slots)
{
    int k = 0;
    for (const auto& s : slots)
    {
        // Fields are numbered from 1 in pairs of source and depth: slot 0 writes e1 and e2, slot 1
        // writes e3 and e4.
        ModParam::setField (p, "e" + juce::String (2 * k + 1), (float) s.source);
        ModParam::setField (p, "e" + juce::String (2 * k + 2), s.depthPercent);
        ++k;
    }
}
} // namespace

TEST (ModulationSum, SlotsAddClampAndNeverPassBrokenValues)
{
    struct Case
    {
        const char* what;
        // An initializer_list does not own its elements. The arrays live as long as `cases`, so a
        // Case must not be copied out of this function.
        std::initializer_list<Slot> slots;
        // Each slot adds value x depth / 100, and the total is clamped to -1..1: 0.8 x 0.5 +
        // (-0.5) x 0.4 = 0.2.
        float expected;
    };
    // Published sources: 10001 -> 0.8, 13001 -> -0.5, 15001 -> 1, 17001 -> NaN, 18001 -> inf, 19001 -> 3e38.
    const Case cases[] = {
        { "no slot", {}, 0.0f },
        { "one slot at full depth", { { 10001, 100.0f } }, 0.8f },
        { "half depth", { { 10001, 50.0f } }, 0.4f },
        { "negative depth", { { 10001, -50.0f } }, -0.4f },
        { "two slots add", { { 10001, 50.0f }, { 13001, 40.0f } }, 0.2f },
        { "three slots add", { { 10001, 50.0f }, { 13001, 40.0f }, { 15001, 10.0f } }, 0.3f },
        { "sum 1.7 clamps to 1", { { 10001, 100.0f }, { 15001, 90.0f } }, 1.0f },
        { "sum -3 clamps to -1", { { 15001, -100.0f }, { 15001, -100.0f }, { 15001, -100.0f } }, -1.0f },
        { "a source nobody published reads 0", { { 11005, 100.0f } }, 0.0f },
        { "source id 0 adds nothing", { { 0, 100.0f }, { 10001, 100.0f } }, 0.8f },
        { "a NaN source value adds nothing", { { 17001, 100.0f }, { 10001, 50.0f } }, 0.4f },
        { "an infinite source value adds nothing", { { 18001, 100.0f }, { 10001, 50.0f } }, 0.4f },
        { "a NaN depth adds nothing", { { 10001, qnan }, { 15001, 20.0f } }, 0.2f },
        { "an infinite depth adds nothing", { { 10001, inf }, { 15001, 20.0f } }, 0.2f },
        { "a sum that overflows reads 0", { { 19001, 100.0f }, { 19001, 100.0f } }, 0.0f },
    };

    zv::AtomicValueMap<float> values (64);
    values.publish (10001, 0.8f);
    values.publish (13001, -0.5f);
    values.publish (15001, 1.0f);
    values.publish (17001, qnan);
    values.publish (18001, inf);
    // Finite by itself, but two of these at full depth pass the float maximum of about 3.4e38;
    // that case expects 0, not the clamp value 1.
    values.publish (19001, 3.0e38f);

    for (const auto& c : cases)
    {
        ModParam p (0.5f);
        setSlots (p, c.slots);
        // A value no case expects, so a path that returns without writing the output fails the
        // comparison below.
        float out = 123.0f;
        const float result = modulationSum (out, values, p);
        EXPECT_NEAR (result, c.expected, 1.0e-6f) << c.what;
        EXPECT_EQ (out, result) << c.what;
        EXPECT_TRUE (std::isfinite (result)) << c.what;
    }
}

TEST (ModulationSum, ClearModulatedFlagGivesZeroWhateverTheMapHolds)
{
    zv::AtomicValueMap<float> values (64);
    values.publish (10001, 0.9f);
    ModParam p (0.5f);
    setSlots (p, { { 10001, 100.0f } });
    // Without this check the zeros below would also pass for a parameter that was never modulated.
    ASSERT_TRUE (p.modulated);

    struct Case
    {
        const char* what;
        std::function<void (ModParam&)> change;
    };
    const Case cases[] = {
        { "flag cleared directly", [] (ModParam& m) { m.modulated = false; } },
        { "depth set to 0", [] (ModParam& m) { ModParam::setField (m, "e2", 0.0f); } },
        { "source set to 0", [] (ModParam& m) { ModParam::setField (m, "e1", 0.0f); } },
    };
    for (const auto& c : cases)
    {
        ModParam q (0.5f);
        setSlots (q, { { 10001, 100.0f } });
        c.change (q);
        float out = 7.0f;
        EXPECT_EQ (modulationSum (out, values, q), 0.0f) << c.what;
        EXPECT_EQ (out, 0.0f) << c.what;
    }
}

TEST (TempoSync, DivisionRates)
{
    struct Case
    {
        float x, bpm, hz;
    };
    // A bar at 120 BPM lasts 2 s, and the rate is 1 / (bar seconds x bars). The indices fit x
    // times 25.5 truncated toward zero: -0.03 gives -0.765, still 0, while -0.1 gives -2 and falls
    // back to 1 Hz. 3.0e9 does not fit an int, so it needs a range check before conversion.
    const Case cases[] = {
        { 1.0f, 120.0f, 1.0f / (2.0f * 0.015625f) },  // i = 25: 32 Hz
        { 0.2f, 120.0f, 1.0f / (2.0f * 6.0f) },       // i = 5
        { 0.0f, 120.0f, 1.0f / (2.0f * 64.0f) },      // i = 0
        { 0.0f, 5.0f, 1.0f / (24.0f * 64.0f) },       // tempo floor: 10 BPM, bar 24 s
        { 0.0f, 10.0f, 1.0f / (24.0f * 64.0f) },
        { 0.0f, -40.0f, 1.0f / (24.0f * 64.0f) },
        { 0.55f, 120.0f, 1.0f / (2.0f * 0.333333f) }, // i = 14: the 1/3 bar constant
        { -0.03f, 120.0f, 1.0f / (2.0f * 64.0f) },    // still i = 0
        { -0.1f, 120.0f, 1.0f },                      // below the table
        { 1.05f, 120.0f, 1.0f },                      // above the table
        { qnan, 120.0f, 1.0f },
        { inf, 120.0f, 1.0f },
        { -inf, 120.0f, 1.0f },
        { 3.0e9f, 120.0f, 1.0f },
        { 1.0f, qnan, 1.0f / (2.0f * 0.015625f) },     // no tempo reads as 120
        { 1.0f, inf, 1.0f / (2.0f * 0.015625f) },
    };
    for (const auto& c : cases)
    {
        const float hz = syncDivisionRate (c.x, c.bpm);
        EXPECT_NEAR (hz, c.hz, c.hz * 1.0e-5f) << "x " << c.x << " bpm " << c.bpm;
    }
}

TEST (TempoSync, TempoFloor)
{
    struct Case
    {
        float bpm, floored;
    };
    // Finite tempos below 10 are raised to 10, negative ones included; a tempo that is not finite
    // reads as 120 instead.
    const Case cases[] = { { 120.0f, 120.0f }, { 10.0f, 10.0f }, { 9.99f, 10.0f }, { 0.0f, 10.0f },
                           { -5.0f, 10.0f },   { qnan, 120.0f },  { inf, 120.0f },  { 999.0f, 999.0f } };
    for (const auto& c : cases)
        EXPECT_EQ (temposync::flooredTempo (c.bpm), c.floored) << c.bpm;
}

TEST (TempoSync, NoteSeconds)
{
    struct Case
    {
        float x;
        int mode;
        float secondsPerBeat, seconds;
    };
    // The index is x times 7.5, truncated, and each step doubles the length, up to 240 x
    // secondsPerBeat at index 7. As 240 is 4 beats x 60, the result is in seconds when the
    // argument is 1 / BPM: 1.875 / 120 = 0.015625 s, a 1/128 note at 120 BPM.
    const Case cases[] = {
        { 1.0f, 2, 0.5f, 180.0f },               // dotted whole note: 1.5 x 240 x 0.5
        { 1.0f, 0, 0.5f, 120.0f },
        { 1.0f, 1, 0.5f, 0.666667f * 120.0f },   // triplet
        { 1.0f, 7, 0.5f, 120.0f },               // unknown modes are straight
        { 0.0f, 0, 1.0f / 120.0f, 1.875f / 120.0f },
        { 0.5f, 0, 1.0f, 15.0f },                // i = 3.75 -> 3
        { 1.07f, 0, 0.5f, 0.0f },                // i = 8
        { -0.2f, 0, 0.5f, 0.0f },
        { qnan, 0, 0.5f, 0.0f },
        { 1.0f, 0, qnan, 0.0f },
        { 1.0f, 0, inf, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (syncedNoteSeconds (c.x, c.mode, c.secondsPerBeat), c.seconds, 1.0e-4f)
            << "x " << c.x << " mode " << c.mode;
}

TEST (TempoSync, FineNoteSeconds)
{
    struct Case
    {
        int index;
        float secondsPerBeat, seconds;
    };
    // The fraction is picked by index and multiplied by 240: index 10 is 3/16, so 45. Indices 18
    // and -1 give 0 rather than the nearest entry.
    const Case cases[] = {
        { 0, 1.0f, 1.875f },   { 1, 1.0f, 2.49996f }, { 5, 2.0f, 19.999992f }, { 10, 1.0f, 45.0f },
        { 13, 1.0f, 79.999985f }, { 17, 0.5f, 120.0f }, { 18, 1.0f, 0.0f },     { -1, 1.0f, 0.0f },
        { 3, qnan, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (syncedNoteSecondsFine (c.index, c.secondsPerBeat), c.seconds, 1.0e-4f) << c.index;
}
