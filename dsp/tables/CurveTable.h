// A 128-point lookup curve that is safe to read with any input: the parameter
// curves, wave tables and S-curves are all of this kind.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/TableLerpFour.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

// Built and read exactly as juce::dsp::LookupTableTransform (the same points, index
// arithmetic and interpolation, operation for operation), but read inline from locals:
// LookupTableTransform's reads reload its members after every store to an output array,
// and LFO shapes are read for every sample. Every read is the checked one: the input is
// clamped to the built range (as processSample does), and a NaN, which the clamp would
// let through to an out-of-range index, reads as 0 first.
template <typename FloatType>
class CurveTable
{
    struct Table;

public:
    static constexpr size_t numPoints = 128;

    CurveTable() = default;

    // Samples f at min + i (max - min) / (points - 1), i = 0..points-1, plus a guard entry
    // equal to the last. Most curves use 128 points; the LFO waves of some effects use 256.
    void initialise (const std::function<FloatType (FloatType)>& f, FloatType minInput, FloatType maxInput,
                     size_t points = numPoints)
    {
        jassert (maxInput > minInput);
        points = juce::jmax ((size_t) 2, points);
        const auto last = FloatType (points - 1);
        std::vector<FloatType> values (points + 1);
        for (size_t i = 0; i < points; ++i)
            values[i] = f (juce::jlimit (minInput, maxInput,
                                         juce::jmap (FloatType (i), FloatType (0), last, minInput, maxInput)));
        values[points] = values[points - 1];

        table.values = std::move (values);
        table.minInput = minInput;
        table.maxInput = maxInput;
        table.scaler = last / (maxInput - minInput);
        table.offset = -minInput * table.scaler;
        table.atZero = reader() (FloatType (0));
    }

    FloatType processSample (FloatType x) const noexcept { return reader() (x); }

    FloatType operator() (FloatType x) const noexcept { return processSample (x); }

    // Input and output may be the same array.
    void process (const FloatType* input, FloatType* output, size_t numSamples) const noexcept
    {
        const auto read = reader();
        size_t i = 0;
#if defined(__SSE2__)
        // Four at a time, the whole of them before a tail shorter than four.
        if constexpr (std::is_same_v<FloatType, float>)
            for (const size_t body = numSamples & ~(size_t) 3; i < body; i += 4)
                _mm_storeu_ps (output + i, read.four (input + i));
#endif
        for (; i < numSamples; ++i)
            output[i] = read (input[i]);
    }

    // The table's fields as locals, so a loop storing to float arrays keeps them in
    // registers; reads as processSample. Valid while the table is neither rebuilt nor gone.
    class Reader
    {
    public:
        explicit Reader (const Table& t) noexcept
            : data (t.values.data()), lo (t.minInput), hi (t.maxInput), scaler (t.scaler), offset (t.offset),
              atZero (t.atZero)
        {
        }

        // A branch never taken costs less than selecting 0 for a NaN on every read.
        FloatType operator() (FloatType x) const noexcept { return x == x ? at (x) : atZero; }

#if defined(__SSE2__)
        // Reads input[0..3] with the same operations as at (a NaN is made +0, whose read
        // atZero is).
        __m128 four (const float* input) const noexcept
        {
            __m128 x = _mm_loadu_ps (input);
            x = _mm_and_ps (x, _mm_cmpord_ps (x, x));
            // min (a, b) is a < b ? a : b and max (a, b) is a > b ? a : b, as in at.
            const __m128 clamped = _mm_max_ps (_mm_set1_ps (lo), _mm_min_ps (_mm_set1_ps (hi), x));
            const __m128 index = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (scaler), clamped), _mm_set1_ps (offset));
            return tableLerpFour (data, index);
        }
#endif

    private:
        FloatType at (FloatType x) const noexcept
        {
            // jlimit's result for any number, in an order that compiles to a min and a max.
            const FloatType upper = hi < x ? hi : x;
            const FloatType clamped = upper < lo ? lo : upper;
            const FloatType index = scaler * clamped + offset;
            // index >= 0 here, so this cast truncates as the unsigned one does.
            const auto i = (std::ptrdiff_t) index;
            const FloatType f = index - FloatType (i);
            const FloatType x0 = data[i];
            const FloatType x1 = data[i + 1];
            return x0 + f * (x1 - x0);
        }

        const FloatType* data;
        FloatType lo, hi, scaler, offset, atZero;
    };

    Reader reader() const noexcept { return Reader (table); }

    // The built range and the stored points, the last of which is the guard.
    FloatType getMinInput() const noexcept { return table.minInput; }
    FloatType getMaxInput() const noexcept { return table.maxInput; }
    const std::vector<FloatType>& getPoints() const noexcept { return table.values; }

private:
    struct Table
    {
        // Until initialised: reads 0 for any input.
        std::vector<FloatType> values = std::vector<FloatType> (2, FloatType (0));
        FloatType minInput = 0, maxInput = 1, scaler = 0, offset = 0;
        FloatType atZero = 0; // what a NaN reads
    };

    Table table;

    JUCE_DECLARE_NON_COPYABLE (CurveTable)
};
