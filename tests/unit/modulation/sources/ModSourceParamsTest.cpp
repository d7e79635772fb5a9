// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ModSrcData.h"
#include "modulation/sources/ModSourceParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Checks how the string-id setters of the LFO, random and XY records turn a float into a stored
// field. Each setter test walks a table whose rows hold an id, a value and a predicate, and
// applies one row to one new record, so rows cannot influence each other. The last two tests
// instead keep records across several calls, because the modulated flag and the rack's
// bipolarChanged flag depend on what was set before.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The predicate receives the whole record, so a row can check several fields at once, such as that
// an unknown letter left the defaults alone.
template <typename Record>
struct SetterCase
{
    // The letter picks the parameter and an optional digit picks a field of a modulatable one: 0
    // is the base value, odd digits are slot sources, even digits from 2 are slot depths. So h4 is
    // depth[1] and g5 is source[2].
    const char* id;
    float value;
    std::function<bool (const Record&)> holds;
    const char* what;
};

// Non-finite input falls back to the field's default, while finite input out of range is clamped:
// wave 1e12 gives 40 but infinity gives 0. The limit has to be applied before the conversion to
// int, since converting a float that does not fit is undefined. Depths arrive in percent, so 50 is
// stored as 0.5.
const SetterCase<LfoParams> lfoCases[] = {
    { "a", 0.0f, [] (const LfoParams& p) { return ! p.on; }, "power off" },
    { "a", 0.5f, [] (const LfoParams& p) { return ! p.on; }, "0.5 is not above 0.5" },
    { "a", kNaN, [] (const LfoParams& p) { return p.on; }, "NaN reads as the default (on)" },
    { "b", 1.0f, [] (const LfoParams& p) { return p.synced; }, "synced" },
    { "c", 1.0f, [] (const LfoParams& p) { return p.bipolar; }, "bipolar" },
    { "d", 3.7f, [] (const LfoParams& p) { return p.wave1 == 3; }, "wave truncated" },
    { "d", 40.0f, [] (const LfoParams& p) { return p.wave1 == 40; }, "last wave" },
    { "d", 1.0e12f, [] (const LfoParams& p) { return p.wave1 == 40; }, "huge wave clamped" },
    { "d", -7.0f, [] (const LfoParams& p) { return p.wave1 == 0; }, "negative wave clamped" },
    { "d", kInf, [] (const LfoParams& p) { return p.wave1 == 0; }, "infinite wave: default" },
    { "e", 12.0f, [] (const LfoParams& p) { return p.wave2 == 12; }, "wave 2" },
    { "f", 0.7f, [] (const LfoParams& p) { return p.rate.value == 0.7f; }, "rate without digit" },
    { "f0", 0.6f, [] (const LfoParams& p) { return p.rate.value == 0.6f; }, "rate base" },
    { "f0", kNaN, [] (const LfoParams& p) { return p.rate.value == 0.3f; }, "rate NaN: default" },
    { "f2", kNaN, [] (const LfoParams& p) { return p.rate.depth[0] == 0.0f; }, "depth NaN: 0" },
    { "g0", 0.4f, [] (const LfoParams& p) { return p.morph.value == 0.4f; }, "morph" },
    { "h0", kNaN, [] (const LfoParams& p) { return p.level.value == 1.0f; }, "level NaN: default" },
    { "h4", 50.0f, [] (const LfoParams& p) { return p.level.depth[1] == 0.5f; }, "level slot 2 depth" },
    { "i", 0.25f, [] (const LfoParams& p) { return p.phase1 == 0.25f; }, "phase 1" },
    { "j", -kInf, [] (const LfoParams& p) { return p.phase2 == 0.0f; }, "phase 2 infinite: default" },
    { "z", 1.0f, [] (const LfoParams& p) { return p.on && ! p.synced && p.wave1 == 0; }, "unknown letter" },
    { "", 1.0f, [] (const LfoParams& p) { return p.on; }, "empty id" },
};

TEST (ModSourceParams, LfoSetter)
{
    for (const auto& c : lfoCases)
    {
        LfoParams p;
        setLfoParam (p, c.id, c.value);
        // The id and value go into the message because all rows share this one assertion line.
        EXPECT_TRUE (c.holds (p)) << c.id << " = " << c.value << ": " << c.what;
    }
}

// Pins the defaults that the NaN and unknown-letter rows rely on; changing one here means changing
// those rows too.
TEST (ModSourceParams, LfoDefaults)
{
    LfoParams p;
    EXPECT_TRUE (p.on);
    EXPECT_FALSE (p.synced);
    EXPECT_FALSE (p.bipolar);
    EXPECT_EQ (p.wave1, 0);
    EXPECT_EQ (p.wave2, 0);
    EXPECT_EQ (p.rate.value, 0.3f);
    EXPECT_EQ (p.morph.value, 0.0f);
    EXPECT_EQ (p.level.value, 1.0f);
    EXPECT_EQ (p.phase1, 0.0f);
    EXPECT_EQ (p.phase2, 0.0f);
}

// The letters are assigned per record: d is the glide switch here but the first wave in the LFO,
// and the rate sits under e instead of f.
const SetterCase<RndParams> rndCases[] = {
    { "a", 0.0f, [] (const RndParams& p) { return ! p.on; }, "power off" },
    { "b", 1.0f, [] (const RndParams& p) { return p.synced; }, "synced" },
    { "c", 0.9f, [] (const RndParams& p) { return p.bipolar; }, "bipolar" },
    { "d", 1.0f, [] (const RndParams& p) { return p.glide; }, "glide" },
    { "d", kNaN, [] (const RndParams& p) { return ! p.glide; }, "glide NaN: default" },
    { "e0", 0.9f, [] (const RndParams& p) { return p.rate.value == 0.9f; }, "rate" },
    { "e0", kNaN, [] (const RndParams& p) { return p.rate.value == 0.3f; }, "rate NaN: default" },
    { "f0", 0.2f, [] (const RndParams& p) { return p.smooth.value == 0.2f; }, "smooth" },
    { "g0", 0.5f, [] (const RndParams& p) { return p.level.value == 0.5f; }, "level" },
    { "g5", 10003.0f, [] (const RndParams& p) { return p.level.source[2] == 10003; }, "level slot 3 source" },
    { "h", 1.0f, [] (const RndParams& p) { return p.on && p.rate.value == 0.3f; }, "unknown letter" },
};

TEST (ModSourceParams, RndSetter)
{
    for (const auto& c : rndCases)
    {
        RndParams p;
        setRndParam (p, c.id, c.value);
        EXPECT_TRUE (c.holds (p)) << c.id << " = " << c.value << ": " << c.what;
    }
}

// Both axes default to the centre, 0.5. The c1 row shows that a source id is stored even while the
// slot has no depth and so does not count as modulation.
const SetterCase<XyParams> xyCases[] = {
    { "a", 0.0f, [] (const XyParams& p) { return ! p.on; }, "power off" },
    { "b0", 0.8f, [] (const XyParams& p) { return p.x.value == 0.8f; }, "x" },
    { "c0", 0.1f, [] (const XyParams& p) { return p.y.value == 0.1f; }, "y" },
    { "b0", kNaN, [] (const XyParams& p) { return p.x.value == 0.5f; }, "x NaN: centre" },
    { "c1", 10001.0f, [] (const XyParams& p) { return p.y.source[0] == 10001 && ! p.y.modulated; }, "source without depth" },
    { "d", 1.0f, [] (const XyParams& p) { return p.x.value == 0.5f && p.y.value == 0.5f; }, "unknown letter" },
};

TEST (ModSourceParams, XySetter)
{
    for (const auto& c : xyCases)
    {
        XyParams p;
        setXyParam (p, c.id, c.value);
        EXPECT_TRUE (c.holds (p)) << c.id << " = " << c.value << ": " << c.what;
    }
}

TEST (ModSourceParams, ModulatedFlagFollowsSourceAndDepth)
{
    LfoParams p;
    setLfoParam (p, "f1", 13001.0f);
    EXPECT_FALSE (p.rate.modulated);
    setLfoParam (p, "f2", 25.0f);
    EXPECT_TRUE (p.rate.modulated);
    EXPECT_FLOAT_EQ (p.rate.depth[0], 0.25f);
    // The source is still 13001 at this point, so clearing the depth alone must drop the flag.
    setLfoParam (p, "f2", 0.0f);
    EXPECT_FALSE (p.rate.modulated);
}

TEST (ModSourceParams, BipolarSwitchRaisesTheRackFlagEvenWhenUnchanged)
{
    ModSrcData rack;
    LfoParams lfo (rack);
    RndParams rnd (rack);

    struct Case
    {
        std::function<void()> set;
        bool raises;
        const char* what;
    };
    // The rows share lfo and rnd and must run in this order: the first writes the value that c
    // already has by default, and only the second changes it.
    const Case cases[] = {
        { [&] { setLfoParam (lfo, "c", 0.0f); }, true, "LFO c, same value" },
        { [&] { setLfoParam (lfo, "c", 1.0f); }, true, "LFO c, changed" },
        { [&] { setLfoParam (lfo, "b", 1.0f); }, false, "LFO b" },
        { [&] { setRndParam (rnd, "c", 1.0f); }, true, "random c" },
        { [&] { setRndParam (rnd, "d", 1.0f); }, false, "random d" },
    };
    for (const auto& c : cases)
    {
        // Cleared before each row, or a flag raised by an earlier row would fail the rows that
        // expect false.
        rack.bipolarChanged = false;
        c.set();
        EXPECT_EQ (rack.bipolarChanged.load(), c.raises) << c.what;
    }

    // A record without a rack model stores the switch all the same.
    LfoParams alone;
    setLfoParam (alone, "c", 1.0f);
    EXPECT_TRUE (alone.bipolar);
}
} // namespace
