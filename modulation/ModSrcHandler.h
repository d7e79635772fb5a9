// Display names and internal keys of every modulation-source output, and the short
// type label of a source unit id.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>

class ModSrcHandler
{
public:
    static constexpr int numDisplaySlots = 64;
    static constexpr int numSources = 53;

    ModSrcHandler();

    // Slots 0..52 name the outputs ("LFO1" .. "NOTEPAD"); 53..63 are empty. An index
    // outside 0..63 is clamped into it.
    const juce::String& displayName (int slot) const noexcept
    {
        return displayNames[(size_t) juce::jlimit (0, numDisplaySlots - 1, slot)];
    }

    // Keys parallel to slots 0..52 ("LFO1" .. "NOTEPAD1"); an index outside is clamped.
    const juce::String& key (int index) const noexcept
    {
        return keys.getReference (juce::jlimit (0, numSources - 1, index));
    }

    // Short label of the unit type id / 1000 ("LFO", "2DLFO-Y", "M-CC" ...); empty for
    // ids that are not modulation-source types.
    static juce::String modSourceTypeLabel (int unitId);

private:
    std::array<juce::String, numDisplaySlots> displayNames;
    juce::StringArray keys;

    JUCE_DECLARE_NON_COPYABLE (ModSrcHandler)
};

using ModSrcHandlerPtr = juce::SharedResourcePointer<ModSrcHandler>;

inline ModSrcHandlerPtr getSharedModSrcHandler() { return {}; }
