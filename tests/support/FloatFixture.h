// Stored renderings for the fixture tests: a few float arrays in one file, little-endian:
// the length of each array (int32), then their values (float32) in order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace zvtest
{
// Where a fixture test keeps a stored rendering: <fixtures>/<folder>/<name>.f32.
inline juce::File fixtureFile (const char* folder, const char* name)
{
    return juce::File (ZV_FIXTURE_DIR).getChildFile (folder).getChildFile (juce::String (name) + ".f32");
}

inline bool writeFloatFixture (const juce::File& f, const std::vector<const std::vector<float>*>& arrays)
{
    f.getParentDirectory().createDirectory();
    juce::MemoryOutputStream m;
    for (const auto* a : arrays)
        m.writeInt ((int) a->size());
    for (const auto* a : arrays)
        for (float x : *a)
            m.writeFloat (x);
    return f.replaceWithData (m.getData(), m.getDataSize());
}

// False when the file is missing or its lengths do not match its size.
inline bool readFloatFixture (const juce::File& f, const std::vector<std::vector<float>*>& arrays)
{
    juce::MemoryBlock mb;
    const size_t header = 4 * arrays.size();
    if (! f.loadFileAsData (mb) || mb.getSize() < header)
        return false;
    juce::MemoryInputStream in (mb, false);
    size_t total = 0;
    std::vector<int> lengths;
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        lengths.push_back (in.readInt());
        if (lengths.back() < 0)
            return false;
        total += (size_t) lengths.back();
    }
    if (total * 4 + header != mb.getSize())
        return false;
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        arrays[i]->resize ((size_t) lengths[i]);
        for (auto& x : *arrays[i])
            x = in.readFloat();
    }
    return true;
}

// The largest |a[i] - b[i]| over the shorter of the two (a NaN counts as infinite), and
// where it is.
inline float largestDifference (const std::vector<float>& a, const std::vector<float>& b, size_t& at)
{
    float worst = 0.0f;
    at = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (const float d = std::abs (a[i] - b[i]); ! (d <= worst))
        {
            worst = std::isnan (d) ? INFINITY : d;
            at = i;
        }
    return worst;
}

// A tolerance that asks for every value's bits as stored (a NaN, or -0 for +0, differs).
inline constexpr float bitForBit = -1.0f;

// One array of a rendering as a fixture test checks it against the stored one.
struct FixtureArray
{
    const std::vector<float>& got;
    // The largest |got - stored| allowed, or bitForBit.
    float tolerance;
    // Names the place of an index in a failure message (none: "value 12").
    std::function<std::string (size_t)> where {};
};

// A processor's stereo output as the whole-plug-in fixtures keep it: every stride-th frame
// and, per block and channel, two weighted sums of all its samples, so that a change
// anywhere in a block is seen.
struct SampledRendering
{
    std::vector<float> frames; // every stride-th frame, both channels
    std::vector<float> sums;   // per block and channel: two weighted sums

    // Channels 0 and 1 of a block of n samples whose first sample is at clock.
    template <typename Buffer>
    void addBlock (const Buffer& buffer, int n, long long clock, int stride)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            double a = 0.0, s = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double x = buffer.getSample (ch, i);
                a += x * (0.5 + 0.5 * ((i * 37 + ch) % 17) / 16.0);
                s += x * ((i % 3) - 1.0);
            }
            sums.push_back ((float) a);
            sums.push_back ((float) s);
        }
        for (int i = 0; i < n; ++i)
            if ((clock + i) % stride == 0)
                for (int ch = 0; ch < 2; ++ch)
                    frames.push_back (buffer.getSample (ch, i));
    }
};

// The place of an index into interleaved stereo frames of which every stride-th is kept.
inline std::function<std::string (size_t)> stereoFrame (size_t stride = 1)
{
    return [stride] (size_t i) { return "frame " + std::to_string (i / 2 * stride) + " channel " + std::to_string (i % 2); };
}

// Expects got to have the stored length and to lie within the array's tolerance of it;
// a failure names the largest difference and where it is (and, bit for bit, how many
// values differ and the first). Returns the largest difference.
inline float expectMatches (const FixtureArray& a, const std::vector<float>& stored)
{
    const auto& got = a.got;
    EXPECT_EQ (got.size(), stored.size()) << "length";
    size_t at = 0;
    const float worst = largestDifference (got, stored, at);
    const auto values = [&] (size_t i)
    {
        std::ostringstream text;
        text << std::setprecision (9) << (a.where ? a.where (i) : "value " + std::to_string (i)) << ": "
             << (i < got.size() ? got[i] : NAN) << " instead of " << (i < stored.size() ? stored[i] : NAN);
        return text.str();
    };
    if (a.tolerance == bitForBit)
    {
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < got.size() && i < stored.size(); ++i)
            if (std::memcmp (&got[i], &stored[i], sizeof (float)) != 0 && differing++ == 0)
                first = i;
        EXPECT_EQ (differing, 0u) << "first at " << values (first) << "; largest difference " << worst << " at "
                                  << values (at);
    }
    else
    {
        EXPECT_LE (worst, a.tolerance) << "largest difference at " << values (at);
    }
    return worst;
}

// The write-or-compare step of a fixture test. With the environment variable
// writeVariable set (a deliberate change of the output), writes the arrays to f;
// otherwise reads f and expects each array to match its stored one (expectMatches).
// Returns the largest difference of each array: none when it wrote or could not read f.
inline std::vector<float> writeOrCompareFixture (const juce::File& f, const char* writeVariable,
                                                 const std::vector<FixtureArray>& arrays)
{
    SCOPED_TRACE (f.getFullPathName().toStdString());
    std::vector<const std::vector<float>*> got;
    for (const auto& a : arrays)
        got.push_back (&a.got);
    if (std::getenv (writeVariable) != nullptr)
    {
        EXPECT_TRUE (writeFloatFixture (f, got)) << "could not write the fixture";
        return {};
    }
    std::vector<std::vector<float>> stored (arrays.size());
    std::vector<std::vector<float>*> into;
    for (auto& s : stored)
        into.push_back (&s);
    if (! readFloatFixture (f, into))
    {
        ADD_FAILURE() << "missing or damaged fixture";
        return {};
    }
    std::vector<float> worst;
    for (size_t i = 0; i < arrays.size(); ++i)
        worst.push_back (expectMatches (arrays[i], stored[i]));
    return worst;
}
} // namespace zvtest
