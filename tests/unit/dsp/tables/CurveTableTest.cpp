// The curve table reads inline what juce::dsp::LookupTableTransform's checked read gives,
// bit for bit: built from the same function, and for every process-wide table (LFO waves,
// parameter curves, S-curves) against a JUCE transform holding the same points.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/CurveTable.h"
#include "dsp/tables/Scurve.h"
#include "dsp/tables/SharedTable.h"
#include "dsp/tables/WaveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
template <typename T>
bool sameBits (T a, T b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

// Inputs across and beyond [lo, hi]: a dense even sweep, every point of the table and its
// neighbouring floats, the ends and their neighbours, zeros of both signs, huge and
// infinite values, and a NaN (which both read as 0).
template <typename T>
std::vector<T> sweepInputs (T lo, T hi, size_t points)
{
    constexpr T inf = std::numeric_limits<T>::infinity();
    const T span = hi - lo;
    std::vector<T> xs;
    constexpr int steps = 20000;
    for (int k = 0; k <= steps; ++k)
        xs.push_back (lo - span / 4 + span * T (1.5) * T (k) / T (steps));
    for (size_t i = 0; i < points; ++i)
    {
        const T x = juce::jmap (T (i), T (0), T (points - 1), lo, hi);
        xs.insert (xs.end(), { x, std::nextafter (x, -inf), std::nextafter (x, inf) });
    }
    xs.insert (xs.end(), { lo, hi, std::nextafter (lo, -inf), std::nextafter (hi, inf), std::nextafter (lo, inf),
                           std::nextafter (hi, -inf), T (0), -T (0), T (-1e30), T (1e30), -inf, inf,
                           std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(),
                           std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::quiet_NaN() });
    return xs;
}

// Every input reads what JUCE's processSample reads (for a NaN: what it reads at 0), and
// the block form gives the same in place.
template <typename T>
void expectSameReads (const CurveTable<T>& table, const juce::dsp::LookupTableTransform<T>& reference, T lo, T hi,
                      size_t points, const std::string& name)
{
    SCOPED_TRACE (name);
    auto xs = sweepInputs (lo, hi, points);
    std::vector<T> block = xs;
    table.process (block.data(), block.data(), block.size());
    int failures = 0;
    for (size_t k = 0; k < xs.size() && failures < 5; ++k)
    {
        const T x = xs[k];
        const T want = reference.processSample (std::isnan (x) ? T (0) : x);
        const T got = table.processSample (x);
        if (! sameBits (got, want) || ! sameBits (block[k], want))
        {
            ++failures;
            ADD_FAILURE() << "input " << x << ": " << got << " (block " << block[k] << "), JUCE " << want;
        }
    }
}

// A JUCE transform over the table's own range holding the table's own points: built from a
// function that returns the stored point for each grid input JUCE asks for.
template <typename T>
void expectSameAsJuceHoldingItsPoints (const CurveTable<T>& table, const std::string& name)
{
    const auto& stored = table.getPoints();
    ASSERT_GE (stored.size(), 3u) << name;
    const size_t points = stored.size() - 1;
    const T lo = table.getMinInput(), hi = table.getMaxInput();
    ASSERT_TRUE (sameBits (stored[points], stored[points - 1])) << name << ": the guard repeats the last point";
    juce::dsp::LookupTableTransform<T> reference (
        [&] (T x)
        {
            const double at = ((double) x - (double) lo) / ((double) hi - (double) lo) * (double) (points - 1);
            return stored[(size_t) juce::jlimit (0, (int) points - 1, juce::roundToInt (at))];
        },
        lo, hi, points);
    expectSameReads (table, reference, lo, hi, points, name);
}

template <typename T>
struct BuildCase
{
    const char* name;
    T (*f) (T);
    T lo, hi;
    size_t points;
};
} // namespace

// Built from the same function, range and size, the table holds JUCE's points: odd ranges,
// negative ones, 2, 128 and 256 points, steep and flat curves, in float and double.
TEST (CurveTable, BuiltFromAFunctionReadsAsJuceLookupTableTransform)
{
    const BuildCase<float> floatCases[] = {
        { "raised sine", [] (float p) { return 0.5f * std::sin (juce::MathConstants<float>::twoPi * (p - 0.25f)) + 0.5f; },
          0.0f, 1.0f, 128 },
        { "peaked", [] (float p) { return 1.0f - std::abs (std::sin (juce::MathConstants<float>::pi * (p + 0.5f))); },
          0.0f, 1.0f, 128 },
        { "bipolar power", [] (float x) { return std::copysign (std::pow (std::abs (x), 2.3f), x); }, -1.0f, 1.0f, 128 },
        { "fold", [] (float x) { return std::sin (x) * 0.9f; }, -8.1f, 8.1f, 128 },
        { "exponential sweep", [] (float x) { return 20.0f * std::pow (1000.0f, x); }, 0.0f, 1.0f, 256 },
        { "offset range", [] (float x) { return std::log (x); }, 20.0f, 20000.0f, 200 },
        { "two points", [] (float x) { return 3.0f * x - 1.0f; }, -0.5f, 2.5f, 2 },
        { "tanh", [] (float x) { return std::tanh (x); }, -5.0f, 5.0f, 64 },
    };
    for (const auto& c : floatCases)
    {
        CurveTable<float> table;
        table.initialise (c.f, c.lo, c.hi, c.points);
        const juce::dsp::LookupTableTransform<float> reference (c.f, c.lo, c.hi, c.points);
        expectSameReads (table, reference, c.lo, c.hi, c.points, c.name);
    }

    const BuildCase<double> doubleCases[] = {
        { "double S-curve", [] (double x) { return 3.0 * std::pow (x, 2.3) - 2.0 * std::pow (x, 3.3); }, 0.0, 1.0, 128 },
        { "double bipolar", [] (double x) { return x * x * x; }, -2.0, 3.0, 100 },
    };
    for (const auto& c : doubleCases)
    {
        CurveTable<double> table;
        table.initialise (c.f, c.lo, c.hi, c.points);
        const juce::dsp::LookupTableTransform<double> reference (c.f, c.lo, c.hi, c.points);
        expectSameReads (table, reference, c.lo, c.hi, c.points, c.name);
    }
}

// The process-wide tables the LFO sources, the modulated effects and the parameters read.
TEST (CurveTable, EverySharedTableReadsAsJuceLookupTableTransform)
{
    const WaveTables waves;
    for (int k = 0; k < WaveTables::numWaves; ++k)
        expectSameAsJuceHoldingItsPoints (waves.wave (k), "wave " + std::to_string (k));

    const SharedTable shared;
    for (int k = 0; k < SharedTable::numCurves; ++k)
        expectSameAsJuceHoldingItsPoints (shared.curve (k), "curve " + std::to_string (k));

    const Scurve scurves;
    for (int k = 0; k < Scurve::numFloatCurves; ++k)
        expectSameAsJuceHoldingItsPoints (scurves.curve (k), "S-curve " + std::to_string (k));
    expectSameAsJuceHoldingItsPoints (scurves.curveDouble(), "double S-curve");
}

// Read before it is built, a table gives 0 whatever the input (JUCE's would read garbage).
TEST (CurveTable, UnbuiltTableReadsZero)
{
    const CurveTable<float> table;
    for (float x : { -1.0f, 0.0f, 0.5f, 1.0f, 7.0f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (table.processSample (x), 0.0f) << x;
}
