// Note-value labels for the panels' tempo-synced knobs; each list names, index for
// index, the divisions of one tempo-sync function of the modulation engine base.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

class TimeData
{
public:
    static constexpr int numSyncedRates = 26;
    static constexpr int numStraightNotes = 8;
    static constexpr int numMixedNotes = 18;

    TimeData();

    // Index of a normalised knob value x: (int) (x * 25.5), (int) (x * 7.5) and
    // (int) (x * 17.5), clamped to the list; a NaN reads as index 0.
    static int syncedRateIndex (float x) noexcept { return indexFor (x, 25.5f, numSyncedRates); }
    static int straightNoteIndex (float x) noexcept { return indexFor (x, 7.5f, numStraightNotes); }
    static int mixedNoteIndex (float x) noexcept { return indexFor (x, 17.5f, numMixedNotes); }

    // Labels by index; an index outside the list is clamped into it.
    // Synced rates give one cycle's length in bars ("64" .. "1/64").
    const juce::String& syncedRateLabel (int index) const noexcept { return at (syncedRates, index); }
    // "1/128" .. "1/1"; the triplet or dotted factor is not shown.
    const juce::String& straightNoteLabel (int index) const noexcept { return at (straightNotes, index); }
    // "1/128" .. "1/1", with triplets and odd sixteenths in between.
    const juce::String& mixedNoteLabel (int index) const noexcept { return at (mixedNotes, index); }

private:
    std::array<juce::String, numSyncedRates> syncedRates;
    std::array<juce::String, numStraightNotes> straightNotes;
    std::array<juce::String, numMixedNotes> mixedNotes;

    static int indexFor (float x, float scale, int size) noexcept
    {
        if (std::isnan (x))
            return 0;
        // Clamped before the conversion, which is undefined for values out of int's range.
        return (int) juce::jlimit (0.0f, (float) (size - 1), x * scale);
    }

    template <size_t N>
    static const juce::String& at (const std::array<juce::String, N>& list, int index) noexcept
    {
        return list[(size_t) juce::jlimit (0, (int) N - 1, index)];
    }

    JUCE_DECLARE_NON_COPYABLE (TimeData)
};

using TimeDataPtr = juce::SharedResourcePointer<TimeData>;

inline TimeDataPtr getSharedTimeData() { return {}; }
