// Stored renderings for the fixture tests: a few float arrays in one file, little-endian:
// the length of each array (int32), then their values (float32) in order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace zvtest
{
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
} // namespace zvtest
