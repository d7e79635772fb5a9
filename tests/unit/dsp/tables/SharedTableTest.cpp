// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/SharedTable.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Host = juce::PluginHostType::HostType;

const SharedTable& table()
{
    static const SharedTable t (juce::PluginHostType::UnknownHost);
    return t;
}

bool bipolar (int k) { return k == 13 || k == 21 || k == 22; }

double sgn (double x) { return x >= 0.0 ? 1.0 : -1.0; }
double taper (double base, double x) { return (std::pow (base, x) - 1.0) / (base - 1.0); }
double bend (double k, double x) { return (std::pow (2.0, k * x) - 1.0) / (std::pow (2.0, k) - 1.0); }
double rationalExp20 (double x)
{
    const double g = x * std::log (20.0);
    return ((((g + 20) * g + 180) * g + 840) * g + 1680) / ((((g - 20) * g + 180) * g - 840) * g + 1680);
}

// The curves' formulas written out independently, in double precision.
const std::function<double (double)> reference[SharedTable::numCurves] = {
    [] (double x) { return taper (300, x) * 19.99 + 0.01; },
    [] (double x) { return taper (300, x) * 9.99 + 0.01; },
    [] (double x) { return taper (300, x) * 63.99 + 0.01; },
    [] (double x) { return taper (600, x) * 0.4999 + 0.0001; },
    [] (double x) { return taper (40, x) * 0.9999 + 0.0001; },
    [] (double x) { return taper (600, x) * 0.995 + 0.005; },
    [] (double x) { return taper (10, x) * 0.99 + 0.01; },
    [] (double x) { return 1 - x; },
    [] (double x) { return 1 - bend (-5.3, x); },
    [] (double x) { return 1 - bend (5.3, x); },
    [] (double x) { return x; },
    [] (double x) { return bend (5.3, x); },
    [] (double x) { return bend (-5.3, x); },
    [] (double x) { return (sgn (x) * x * x + 1) * 0.5; },
    [] (double x) { return std::sqrt (x); },
    [] (double x) { return x < 0.5 ? 0.67 + 0.6633333 * (1 - std::pow (2 * x, 3)) : 0.67 + 0.6633333 * std::pow (2 * x - 1, 3); },
    [] (double x) { return std::pow (x, 1.8); },
    [] (double x) { return 3 * x * x - 2 * x * x * x; },
    [] (double x) { return taper (300, x); },
    [] (double x) { return (rationalExp20 (x) - 1) / 19; },
    [] (double x) { return taper (6, x) * 0.375 + 0.005; },
    [] (double x) { return sgn (x) * std::pow (std::abs (x), 0.95); },
    [] (double x) { return sgn (x) * std::pow (std::abs (x), 2.3); },
    [] (double x) { return std::pow (x, 2.1); },
    [] (double x) { return taper (64, x) * 4.9 + 0.1; },
    [] (double x) { return 20 * std::pow (1000.0 / 20, x); },
    [] (double x) { return 20 * std::pow (1200.0 / 20, x); },
    [] (double x) { return 20 * std::pow (800.0 / 20, x); },
    [] (double x) { return 20 * std::pow (1500.0 / 20, x); },
    [] (double x) { return 20 * std::pow (1300.0 / 20, x); },
    [] (double x) { return 20 * std::pow (5000.0 / 20, x); },
    [] (double x) { return 500 * std::pow (21000.0 / 500, x); },
    [] (double x) { return 500 * std::pow (20000.0 / 500, x); },
    [] (double x) { return 800 * std::pow (20000.0 / 800, x); },
    [] (double x) { return 1000 * std::pow (20000.0 / 1000, x); },
    [] (double x) { return 100 * std::pow (21000.0 / 100, x); },
    [] (double x) { return 300 * std::pow (20000.0 / 300, x); },
    [] (double x) { return 50 * std::pow (20000.0 / 50, x); },
    [] (double x) { return 50 * std::pow (12000.0 / 50, x); },
    [] (double x) { return 50 * std::pow (500.0 / 50, x); },
};

void expectClose (double expected, double actual, double relative, const std::string& what)
{
    EXPECT_NEAR (actual, expected, std::max (std::abs (expected) * relative, 1e-6)) << what;
}

//==============================================================================
// Every one of the 128 entries holds the formula at min + i (max - min) / 127, and
// inputs between entries interpolate linearly.
TEST (SharedTableCurves, EntriesFollowTheFormulasAndInterpolateLinearly)
{
    for (int k = 0; k < SharedTable::numCurves; ++k)
    {
        const auto& c = table().curve (k);
        const double lo = bipolar (k) ? -1.0 : 0.0;
        for (int i = 0; i < 128; ++i)
        {
            const double x = lo + i * (1.0 - lo) / 127.0;
            expectClose (reference[k] (x), c.processSample ((float) x), 2e-5,
                         "curve " + std::to_string (k) + " entry " + std::to_string (i));
        }
        for (int i = 0; i < 127; ++i)
        {
            const float a = (float) (lo + i * (1.0 - lo) / 127.0);
            const float b = (float) (lo + (i + 1) * (1.0 - lo) / 127.0);
            const float between = c.processSample (a + 0.25f * (b - a));
            expectClose (0.75 * c.processSample (a) + 0.25 * c.processSample (b), between, 1e-4,
                         "curve " + std::to_string (k) + " between " + std::to_string (i));
        }
    }
}

struct CurvePoints
{
    int curve;
    double atLow, atMid, atHigh; // at the range's start, middle and end
};

// The values listed for each curve (the middle ones rounded to about three digits).
const CurvePoints listedPoints[] = {
    { 0, 0.01, 1.10, 20 },       { 1, 0.01, 0.555, 10 },     { 2, 0.01, 3.50, 64 },
    { 3, 0.0001, 0.0197, 0.5 },  { 4, 0.0001, 0.137, 1 },    { 5, 0.005, 0.044, 1 },
    { 6, 0.01, 0.248, 1 },       { 7, 1, 0.5, 0 },           { 8, 1, 0.137, 0 },
    { 9, 1, 0.863, 0 },          { 10, 0, 0.5, 1 },          { 11, 0, 0.137, 1 },
    { 12, 0, 0.863, 1 },         { 13, 0, 0.5, 1 },          { 14, 0, 0.707, 1 },
    { 16, 0, 0.287, 1 },         { 17, 0, 0.5, 1 },          { 18, 0, 0.0545, 1 },
    { 19, 0, 0.183, 0.99896 },   { 20, 0.005, 0.114, 0.38 }, { 21, -1, 0, 1 },
    { 22, -1, 0, 1 },            { 23, 0, 0.233, 1 },        { 24, 0.1, 0.644, 5 },
};

TEST (SharedTableCurves, ListedValuesAtTheEndsAndTheMiddle)
{
    for (const auto& p : listedPoints)
    {
        const auto& c = table().curve (p.curve);
        const float lo = bipolar (p.curve) ? -1.0f : 0.0f;
        const auto name = "curve " + std::to_string (p.curve);
        expectClose (p.atLow, c.processSample (lo), 1e-5, name + " low");
        expectClose (p.atHigh, c.processSample (1.0f), 1e-5, name + " high");
        expectClose (p.atMid, c.processSample (0.5f * (lo + 1.0f)), 5e-3, name + " middle");
    }
}

struct Sweep
{
    int curve;
    double lo, hi;
};

const Sweep sweeps[] = {
    { 25, 20, 1000 },   { 26, 20, 1200 },   { 27, 20, 800 },    { 28, 20, 1500 },  { 29, 20, 1300 },
    { 30, 20, 5000 },   { 31, 500, 21000 }, { 32, 500, 20000 }, { 33, 800, 20000 }, { 34, 1000, 20000 },
    { 35, 100, 21000 }, { 36, 300, 20000 }, { 37, 50, 20000 },  { 38, 50, 12000 }, { 39, 50, 500 },
};

TEST (SharedTableCurves, FrequencySweepsRunFromLoToHiGeometrically)
{
    for (const auto& s : sweeps)
    {
        const auto& c = table().curve (s.curve);
        const auto name = "curve " + std::to_string (s.curve);
        expectClose (s.lo, c.processSample (0.0f), 1e-5, name);
        expectClose (s.hi, c.processSample (1.0f), 1e-5, name);
        expectClose (std::sqrt (s.lo * s.hi), c.processSample (0.5f), 1e-3, name);
    }
}

TEST (SharedTableCurves, V_ShapeMeetsAtTheMiddle)
{
    const auto& c = table().curve (15);
    EXPECT_NEAR (c.processSample (0.0f), 1.3333333f, 1e-5f);
    EXPECT_NEAR (c.processSample (1.0f), 1.3333333f, 1e-5f);
    EXPECT_NEAR (c.processSample (64.0f / 127.0f), 0.67f, 1e-5f);
    EXPECT_NEAR (c.processSample (0.5f), 0.67f, 0.01f);
}

TEST (SharedTableCurves, SignedCurvesKeepTheSignOfTheirInput)
{
    for (int k : { 21, 22 })
        for (float x : { 0.1f, 0.5f, 0.9f })
        {
            const float up = table().curve (k).processSample (x);
            EXPECT_GT (up, 0.0f) << k << " " << x;
            EXPECT_NEAR (table().curve (k).processSample (-x), -up, 1e-6f) << k << " " << x;
        }
    EXPECT_NEAR (table().curve (21).processSample (0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR (table().curve (22).processSample (0.0f), 0.0f, 1e-6f);
}

// Inputs outside the range, infinite or not a number, read the ends (a NaN reads as 0),
// and never an entry outside the table.
TEST (SharedTableCurves, OutOfRangeAndNonFiniteInputsReadInRangeValues)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ (table().curve (0).processSample (-3.0f), 0.01f);
    EXPECT_FLOAT_EQ (table().curve (0).processSample (7.0f), 20.0f);

    for (int k = 0; k < SharedTable::numCurves; ++k)
    {
        const auto& c = table().curve (k);
        const float lo = bipolar (k) ? -1.0f : 0.0f;
        EXPECT_EQ (c.processSample (lo - 5.0f), c.processSample (lo)) << k;
        EXPECT_EQ (c.processSample (-inf), c.processSample (lo)) << k;
        EXPECT_EQ (c.processSample (6.0f), c.processSample (1.0f)) << k;
        EXPECT_EQ (c.processSample (inf), c.processSample (1.0f)) << k;
        EXPECT_EQ (c.processSample (nan), c.processSample (0.0f)) << k;
        EXPECT_EQ (c.processSample (std::numeric_limits<float>::max()), c.processSample (1.0f)) << k;
    }
}

TEST (SharedTableCurves, CurveNumbersOutsideTheTableAreClamped)
{
    EXPECT_EQ (&table().curve (-1), &table().curve (0));
    EXPECT_EQ (&table().curve (std::numeric_limits<int>::min()), &table().curve (0));
    EXPECT_EQ (&table().curve (40), &table().curve (39));
    EXPECT_EQ (&table().curve (std::numeric_limits<int>::max()), &table().curve (39));
    EXPECT_NE (&table().curve (24), &table().curve (25));
}

TEST (SharedTableCurves, BlockFormMatchesSamplesInPlaceAndReadsWithoutAllocating)
{
    std::vector<float> in { -1.0f, 0.0f, 0.13f, 0.5f, 0.77f, 1.0f, 2.0f, std::nanf ("") };
    std::vector<float> out (in.size());
    std::vector<float> inPlace = in;
    const auto& c = table().curve (9);

    {
        zvtest::ScopedAllocationCounter counter;
        c.process (in.data(), out.data(), in.size());
        c.process (inPlace.data(), inPlace.data(), inPlace.size());
        EXPECT_EQ (counter.allocations(), 0);
    }
    for (size_t i = 0; i < in.size(); ++i)
    {
        EXPECT_EQ (out[i], c.processSample (in[i])) << i;
        EXPECT_EQ (inPlace[i], out[i]) << i;
    }
}

//==============================================================================
struct NoteCase
{
    Host host;
    int note;
    const char* name;
};

const NoteCase noteCases[] = {
    { juce::PluginHostType::UnknownHost, 0, "-C2" },
    { juce::PluginHostType::UnknownHost, 11, "-B2" },
    { juce::PluginHostType::UnknownHost, 12, "-C1" },
    { juce::PluginHostType::UnknownHost, 24, "C0" },
    { juce::PluginHostType::UnknownHost, 60, "C3" },
    { juce::PluginHostType::UnknownHost, 61, "C#3" },
    { juce::PluginHostType::UnknownHost, 127, "G8" },
    { juce::PluginHostType::Ardour, 60, "C3" },
    { juce::PluginHostType::SteinbergCubase10, 60, "C3" },
    { juce::PluginHostType::BitwigStudio, 70, "A#3" },
    { juce::PluginHostType::FruityLoops, 60, "C5" },
    { juce::PluginHostType::FruityLoops, 0, "C0" },
    { juce::PluginHostType::FruityLoops, 127, "G10" },
    { juce::PluginHostType::Reaper, 60, "C4" },
    { juce::PluginHostType::Reaper, 0, "-C1" },
    { juce::PluginHostType::Reaper, 12, "C0" },
    { juce::PluginHostType::AvidProTools, 60, "C4" },
    { juce::PluginHostType::CakewalkSonar8, 60, "C4" },
    { juce::PluginHostType::CakewalkSonarGeneric, 60, "C4" },
    { juce::PluginHostType::CakewalkByBandlab, 59, "B3" },
};

TEST (SharedTableNotes, NamesFollowTheHostsOctaveNumbering)
{
    for (const auto& c : noteCases)
    {
        const SharedTable t (c.host);
        EXPECT_EQ (t.noteName (c.note), juce::String (c.name)) << "host " << (int) c.host << " note " << c.note;
    }
}

TEST (SharedTableNotes, EveryNoteHasANameAndNotesOutsideTheRangeAreClamped)
{
    for (int n = 0; n < 128; ++n)
        EXPECT_TRUE (table().noteName (n).isNotEmpty()) << n;
    EXPECT_EQ (table().noteName (-1), "-C2");
    EXPECT_EQ (table().noteName (std::numeric_limits<int>::min()), "-C2");
    EXPECT_EQ (table().noteName (128), "G8");
    EXPECT_EQ (table().noteName (std::numeric_limits<int>::max()), "G8");

    // The plain name builder copes with any int.
    EXPECT_EQ (SharedTable::midiNoteName (-1, 2), "-B3");
    EXPECT_TRUE (SharedTable::midiNoteName (std::numeric_limits<int>::min(), 2).isNotEmpty());
    EXPECT_TRUE (SharedTable::midiNoteName (std::numeric_limits<int>::max(), 2).isNotEmpty());
}

TEST (SharedTableNotes, TheDefaultTableAsksThisProcessForItsHost)
{
    // A test executable is no recognised host, so the last row applies.
    const SharedTable t;
    EXPECT_EQ (t.noteName (60), SharedTable::midiNoteName (60, SharedTable::octaveShiftForHost (juce::PluginHostType().type)));
    EXPECT_EQ (t.noteName (60), "C3");
}

//==============================================================================
struct ExistsCase
{
    const char* list; // nullptr: the property is absent
    int id;
    bool exists;
};

const ExistsCase existsCases[] = {
    { "MOD: 10100 11105 13100", 10100, true },
    { "MOD: 10100 11105 13100", 13100, true },
    { "MOD: 10100 11105 13100", 14100, false },
    { "MOD: 10100 11105 13100", 12105, true },    // Y output of 2-D LFO 11105
    { "MOD: 10100 11100", 12105, false },
    { "MOD: 15102", 16102, true },                // Y output of XY pad 15102
    { "MOD: 15102", 16103, false },
    { "MOD: 10100", 20003, true },                // macros always exist
    { "", 20105, true },
    { nullptr, 20999, true },
    { "", 10100, false },
    { nullptr, 10100, false },
    { "MOD:", 10100, false },
    { "MOD", 10100, false },
    { "MOD:\t10100\r\n10101", 10101, true },
    { "MOD:   10100    10101  ", 10100, true },
    { "MOD:10100 10101", 10100, true },           // the first four characters are dropped
    { "10100 10101", 10100, false },
    { "10100 10101", 10101, true },
    { "MOD: abc 10101", 10101, true },
    { "MOD: 101000", 10100, false },
};

TEST (SharedTableModSource, ExistsWhenItsUnitIsInTheRackList)
{
    const juce::Identifier listId ("Z_b");
    for (const auto& c : existsCases)
    {
        juce::ValueTree tree ("mastertree");
        if (c.list != nullptr)
            tree.setProperty (listId, juce::String (c.list), nullptr);
        EXPECT_EQ (SharedTable::modSourceExists (tree, listId, c.id), c.exists)
            << (c.list != nullptr ? c.list : "(absent)") << " / " << c.id;
    }
    EXPECT_FALSE (SharedTable::modSourceExists (juce::ValueTree(), listId, 10100));
    EXPECT_TRUE (SharedTable::modSourceExists (juce::ValueTree(), listId, 20000));
}
} // namespace
