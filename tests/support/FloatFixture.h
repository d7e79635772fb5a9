// Stored renderings for the fixture tests: a few float arrays in one file, little-endian:
// the length of each array (int32), then their values (float32) in order.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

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
} // namespace zvtest
