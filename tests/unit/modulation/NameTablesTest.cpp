// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/ModSrcHandler.h"
#include "dsp/tables/TimeData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Checks the text lookups of TimeData and ModSrcHandler against tables at file scope. A knob value
// first goes through a static index function and then through the matching label getter, while
// source slots and unit ids are looked up directly. Inputs outside the valid range are part of the
// tables, because the lookups answer them with an end entry or an empty string.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Selects which index function and label getter a LabelCase goes through. The test's conditional
// treats whatever is not syncedRate or straight as mixed, so a new enumerator needs a branch
// there.
enum class List
{
    syncedRate,
    straight,
    mixed
};

struct LabelCase
{
    List list;
    float x;
    const char* label;
};

// Several values sit close to a step between entries. For syncedRate, 0.39 x 25.5 = 9.945 selects
// entry 9, "1.5", and 0.4 x 25.5 = 10.2 selects entry 10, "1". Knobs beyond either end clamp to
// the end entry and NaN reads as the first, whereas syncDivisionRate answers such inputs with 1
// Hz.
const LabelCase labelCases[] = {
    { List::syncedRate, 0.0f, "64" },    { List::syncedRate, 1.0f, "1/64" },  { List::syncedRate, 0.2f, "6" },
    { List::syncedRate, 0.39f, "1.5" },  { List::syncedRate, 0.4f, "1" },     { List::syncedRate, 0.55f, "1/3" },
    { List::syncedRate, 0.6f, "5/16" },  { List::syncedRate, 0.99f, "1/64" }, { List::syncedRate, 0.97f, "1/48" },
    { List::syncedRate, -0.5f, "64" },   { List::syncedRate, 3.0f, "1/64" },  { List::syncedRate, nan, "64" },
    { List::syncedRate, inf, "1/64" },   { List::syncedRate, -inf, "64" },
    { List::straight, 0.0f, "1/128" },   { List::straight, 1.0f, "1/1" },     { List::straight, 0.5f, "1/16" },
    { List::straight, 0.7f, "1/4" },     { List::straight, 0.94f, "1/1" },    { List::straight, 0.93f, "1/2" },
    { List::straight, 5.0f, "1/1" },     { List::straight, nan, "1/128" },
    { List::mixed, 0.0f, "1/128" },      { List::mixed, 1.0f, "1/1" },        { List::mixed, 0.06f, "1/96" },
    { List::mixed, 0.5f, "1/8" },        { List::mixed, 0.6f, "3/16" },       { List::mixed, 0.72f, "5/16" },
    { List::mixed, 0.9f, "1/2" },        { List::mixed, 0.96f, "3/4" },       { List::mixed, -2.0f, "1/128" },
    { List::mixed, nan, "1/128" },       { List::mixed, inf, "1/1" },
};

TEST (TimeData, LabelForAKnobValue)
{
    const TimeData data;
    for (const auto& c : labelCases)
    {
        const auto& label = c.list == List::syncedRate ? data.syncedRateLabel (TimeData::syncedRateIndex (c.x))
                          : c.list == List::straight   ? data.straightNoteLabel (TimeData::straightNoteIndex (c.x))
                                                       : data.mixedNoteLabel (TimeData::mixedNoteIndex (c.x));
        // The list is cast because a scoped enum has no stream output of its own; 0, 1 and 2
        // follow the order of List.
        EXPECT_EQ (label, juce::String (c.label)) << (int) c.list << " at " << c.x;
    }
}

TEST (TimeData, ListsAreCompleteAndIndicesAreClamped)
{
    const TimeData data;
    // Lengths in bars, slowest first; the two note lists below run the other way, from shortest to
    // longest.
    const char* const synced[] = { "64", "32", "16", "12", "8", "6", "4", "3", "2", "1.5", "1", "3/4", "1/2",
                                   "3/8", "1/3", "5/16", "1/4", "3/16", "1/6", "1/8", "1/12", "1/16", "1/24",
                                   "1/32", "1/48", "1/64" };
    const char* const mixed[] = { "1/128", "1/96", "1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "1/8",
                                  "1/6", "3/16", "1/4", "5/16", "1/3", "3/8", "1/2", "3/4", "1/1" };
    const char* const straight[] = { "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" };
    // The bounds come from TimeData, not from the arrays here. If one of these constants grows,
    // its array must grow too, or the loop reads past the end.
    for (int i = 0; i < TimeData::numSyncedRates; ++i)
        EXPECT_EQ (data.syncedRateLabel (i), juce::String (synced[i])) << i;
    for (int i = 0; i < TimeData::numMixedNotes; ++i)
        EXPECT_EQ (data.mixedNoteLabel (i), juce::String (mixed[i])) << i;
    for (int i = 0; i < TimeData::numStraightNotes; ++i)
        EXPECT_EQ (data.straightNoteLabel (i), juce::String (straight[i])) << i;

    // The getters clamp by themselves, without the index functions: 26 is one past the last synced
    // rate and still gives "1/64".
    EXPECT_EQ (data.syncedRateLabel (-1), "64");
    EXPECT_EQ (data.syncedRateLabel (26), "1/64");
    EXPECT_EQ (data.straightNoteLabel (std::numeric_limits<int>::max()), "1/1");
    EXPECT_EQ (data.mixedNoteLabel (std::numeric_limits<int>::min()), "1/128");
}

//==============================================================================
struct SlotCase
{
    int slot;
    const char* displayName;
    // Differs from the display name where two slots form an X/Y pair. Keys count single slots and
    // names count pairs: slot 38 is the seventh from 32, so "TDLFO7", but the X half of the fourth
    // pair, so "2DLFO4-X".
    const char* key;
};

// Holds the first and last slot of each run of sources, where an offset by one would show.
const SlotCase slotCases[] = {
    { 0, "LFO1", "LFO1" },        { 7, "LFO8", "LFO8" },           { 8, "RND1", "RND1" },
    { 11, "RND4", "RND4" },       { 12, "ENV1", "ENV1" },          { 15, "ENV4", "ENV4" },
    { 16, "X1", "XY1" },          { 17, "Y1", "XY2" },             { 22, "X4", "XY7" },
    { 23, "Y4", "XY8" },          { 24, "STPSQ1", "STPSQ1" },      { 27, "STPSQ4", "STPSQ4" },
    { 28, "SHAPER1", "SHAPER1" }, { 31, "SHAPER4", "SHAPER4" },    { 32, "2DLFO1-X", "TDLFO1" },
    { 33, "2DLFO1-Y", "TDLFO2" }, { 38, "2DLFO4-X", "TDLFO7" },    { 39, "2DLFO4-Y", "TDLFO8" },
    { 40, "MACRO1", "MACRO1" },   { 47, "MACRO8", "MACRO8" },      { 48, "GATESQ1", "GATESQ1" },
    { 51, "GATESQ4", "GATESQ4" }, { 52, "NOTEPAD", "NOTEPAD1" },
};

TEST (ModSrcHandler, DisplayNamesAndKeysBySlot)
{
    const ModSrcHandler handler;
    for (const auto& c : slotCases)
    {
        EXPECT_EQ (handler.displayName (c.slot), juce::String (c.displayName)) << c.slot;
        EXPECT_EQ (handler.key (c.slot), juce::String (c.key)) << c.slot;
    }
    for (int slot = 0; slot < ModSrcHandler::numSources; ++slot)
        EXPECT_TRUE (handler.displayName (slot).isNotEmpty()) << slot;
    // Display slots beyond the real sources exist but stay blank.
    for (int slot = ModSrcHandler::numSources; slot < ModSrcHandler::numDisplaySlots; ++slot)
        EXPECT_TRUE (handler.displayName (slot).isEmpty()) << slot;

    // Both lookups clamp a negative slot to 0. Past the end they differ: the display name is
    // empty, while the key stays at the last one.
    EXPECT_EQ (handler.displayName (-1), "LFO1");
    EXPECT_TRUE (handler.displayName (1000).isEmpty());
    EXPECT_EQ (handler.key (-1), "LFO1");
    EXPECT_EQ (handler.key (53), "NOTEPAD1");
}

struct TypeCase
{
    int unitId;
    const char* label;
};

// The label follows from the id divided by 1000: 10100 and 10999 both give 10, "LFO". Quotients
// outside 10..24 have no label, which covers negative ids and both int extremes.
const TypeCase typeCases[] = {
    { 10100, "LFO" },    { 10999, "LFO" },   { 11100, "2DLFO-X" }, { 12104, "2DLFO-Y" }, { 13100, "RND" },
    { 14100, "ENV" },    { 15100, "XY-X" },  { 16100, "XY-Y" },    { 17100, "STPSQ" },   { 18100, "GATESQ" },
    { 19100, "SHAPER" }, { 20103, "MACRO" }, { 21100, "M-Note" },  { 22100, "M-Vel" },   { 23100, "M-CC" },
    { 24100, "M-MW" },   { 25000, "" },      { 9999, "" },         { 0, "" },            { -10100, "" },
    { 51100, "" },       { std::numeric_limits<int>::max(), "" },  { std::numeric_limits<int>::min(), "" },
};

TEST (ModSrcHandler, TypeLabelOfAUnitId)
{
    for (const auto& c : typeCases)
        EXPECT_EQ (ModSrcHandler::modSourceTypeLabel (c.unitId), juce::String (c.label)) << c.unitId;
}
} // namespace
