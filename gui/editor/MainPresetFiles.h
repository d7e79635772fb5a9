// Main preset files on disk: the folder scan behind the preset menu, reading a preset with
// the safe XML reader, and writing one through a temporary file.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace zvpresets
{
inline const juce::String extension { ".zvkld3fr" };
inline const juce::String wildcard { "*.zvkld3fr" };
// The root tag of a state document; any other document is not a preset.
inline const juce::String stateTag { "ZVKALDO3FREE" };

// A preset folder can be a link farm or a network share: the walk never enters a linked
// folder (so no loop), stops at this depth and lists at most this many entries in all.
struct ScanLimits
{
    int maxDepth = 16;
    int maxEntries = 20000;
};

// One folder of the preset menu: its sub-folders first (each with its own content), then its
// own presets, both sorted by name ignoring case.
struct Folder
{
    juce::String name;                 // the folder's own name (last path component)
    std::vector<Folder> subFolders;
    juce::StringArray presets;         // full paths

    bool isEmpty() const { return subFolders.empty() && presets.isEmpty(); }
};

Folder scan (const juce::File& folder, const ScanLimits& limits = {});

// Every preset of the tree in menu order (depth first, sub-folders before a folder's own
// presets): position i holds the preset with menu id i + 1.
juce::StringArray flatten (const Folder& tree);

// Whether a name ends in the preset extension, in any case.
bool hasPresetExtension (const juce::String& fileName);

// The file name without its extension: the text after the last separator up to the last
// "."; the whole name when it has none.
juce::String presetNameOf (const juce::String& path);

// Sort order of the menu: by name compared in upper case, code point by code point.
int compareNames (const juce::String& a, const juce::String& b);

// A regular file (not a folder, device or pipe) that exists now.
bool isRegularFile (const juce::File& file);

// The state document of a preset file, or nullptr when the file is missing, unreadable,
// oversized, not XML, declares a DTD, or holds another kind of document.
std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file);

// The document as text (declaration line, lines wrapped at 60, "\r\n"), written to a
// temporary file beside the target that then replaces it. On failure the target is as it
// was and no temporary file remains.
juce::Result writePreset (const juce::XmlElement& document, const juce::File& target);
} // namespace zvpresets
