// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/TimeData.h"

namespace
{
// Fills the three label lists when the object is built. N is deduced from both the array and the
// braces, so a missing or extra label fails to compile.
template <size_t N>
void fill (std::array<juce::String, N>& list, const char* const (&labels)[N])
{
    for (size_t i = 0; i < N; ++i)
        list[i] = labels[i];
}
} // namespace

TimeData::TimeData()
{
    fill (syncedRates, { "64", "32", "16", "12", "8", "6", "4", "3", "2", "1.5", "1", "3/4", "1/2",
                         "3/8", "1/3", "5/16", "1/4", "3/16", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32",
                         "1/48", "1/64" });
    fill (straightNotes, { "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" });
    // Order matters: a label's index must match its factor's index in syncedNoteSecondsFine.
    fill (mixedNotes, { "1/128", "1/96", "1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "1/8", "1/6",
                        "3/16", "1/4", "5/16", "1/3", "3/8", "1/2", "3/4", "1/1" });
}
