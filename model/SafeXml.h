// The one way in for XML that comes from outside the plug-in (host state, preset files,
// dropped files, the settings file). JUCE's parser recurses once per nesting level and
// follows DTD entities, so a text is scanned first and refused unless it is of a size
// and depth that any real document stays far below and declares no DTD.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace safexml
{
// A state is a few hundred kilobytes at most; the cap is far above it.
inline constexpr size_t maxTextBytes = (size_t) 16 * 1024 * 1024;
// Elements on the path from the root (the root is level 1); a state is a handful deep.
inline constexpr int maxDepth = 64;

enum class Refusal
{
    none,
    tooLarge,
    tooDeep,
    declaresDtd,
    // Markup the scan cannot follow exactly as the parser would (broken tags, unknown
    // entities): the parser could nest deeper than the scan counted.
    malformed,
};

// The linear scan alone: size, depth, DTD. A text with no element in it passes.
Refusal check (const juce::String& text);

// The size cap before the file is read, then the scan of its text.
Refusal checkFile (const juce::File& file);

// nullptr when the text is refused or does not parse; `error` (when given) then says why.
// Nothing but the text is ever read: no external entity, no DTD file.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* error = nullptr);
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error = nullptr);

// A short sentence for a message to the user.
juce::String describe (Refusal refusal);
} // namespace safexml
