// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/ModSrcHandler.h"

namespace
{
// One run of consecutive keys. The counts must add up to numSources.
struct Group
{
    const char* keyPrefix;
    // Counts outputs, not units: four XY units with two outputs each make 8.
    int count;
};

// In slot order.
constexpr Group groups[] = {
    { "LFO", 8 },   { "RND", 4 },   { "ENV", 4 },   { "XY", 8 },     { "STPSQ", 4 },
    { "SHAPER", 4 }, { "TDLFO", 8 }, { "MACRO", 8 }, { "GATESQ", 4 }, { "NOTEPAD", 1 },
};
} // namespace

// Fills names and keys separately, so both must follow the same group order for one index to fit
// both.
ModSrcHandler::ModSrcHandler()
{
    int slot = 0;
    // Captures slot by reference, so each call continues where the last one stopped: LFO fills
    // 0..7, then RND starts at 8.
    const auto numbered = [&] (const char* prefix, int count) {
        for (int i = 1; i <= count; ++i)
            displayNames[(size_t) slot++] = prefix + juce::String (i);
    };
    // The paired outputs name their X and Y per unit.
    const auto paired = [&] (const char* prefix, const char* xSuffix, const char* ySuffix, int units) {
        for (int i = 1; i <= units; ++i)
        {
            displayNames[(size_t) slot++] = prefix + juce::String (i) + xSuffix;
            displayNames[(size_t) slot++] = prefix + juce::String (i) + ySuffix;
        }
    };

    numbered ("LFO", 8);
    numbered ("RND", 4);
    numbered ("ENV", 4);
    // Names alternate X and Y while the keys just count on: slot 19 is "Y2" with the key "XY4".
    for (int i = 1; i <= 4; ++i)
    {
        displayNames[(size_t) slot++] = "X" + juce::String (i);
        displayNames[(size_t) slot++] = "Y" + juce::String (i);
    }
    numbered ("STPSQ", 4);
    numbered ("SHAPER", 4);
    // Covers slots 32..39, from "2DLFO1-X" to "2DLFO4-Y", whose keys are "TDLFO1" to "TDLFO8".
    paired ("2DLFO", "-X", "-Y", 4);
    numbered ("MACRO", 8);
    numbered ("GATESQ", 4);
    displayNames[(size_t) slot++] = "NOTEPAD";
    jassert (slot == numSources);

    for (const auto& g : groups)
        for (int i = 1; i <= g.count; ++i)
            keys.add (g.keyPrefix + juce::String (i));
    // key() clamps to numSources - 1, not to the list's real size, so a shorter list would be read
    // past its end.
    jassert (keys.size() == numSources);
}

// Y types have labels though no engine: 12003 gives "2DLFO-Y".
juce::String ModSrcHandler::modSourceTypeLabel (int unitId)
{
    switch (unitId / 1000)
    {
        case 10: return "LFO";
        case 11: return "2DLFO-X";
        case 12: return "2DLFO-Y";
        case 13: return "RND";
        case 14: return "ENV";
        case 15: return "XY-X";
        case 16: return "XY-Y";
        case 17: return "STPSQ";
        case 18: return "GATESQ";
        case 19: return "SHAPER";
        case 20: return "MACRO";
        case 21: return "M-Note";
        case 22: return "M-Vel";
        case 23: return "M-CC";
        case 24: return "M-MW";
        default: return {};
    }
}
