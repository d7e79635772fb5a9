// The process-wide parameter curves that map a normalised knob value to a rate, a
// time, a cutoff or a shaped 0..1 value, and the MIDI note names.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/CurveTable.h"
#include "dsp/tables/SharedFuncs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Curves by number (input 0..1 unless marked; inputs outside the range are clamped):
//   0..2   free rates in Hz: (300^x - 1) / 299 scaled to 0.01..20, 0.01..10, 0.01..64
//   3..6   envelope-follower times in seconds
//   7..12  step shapes: 1 - x, down curve, down curve 2, x, up curve, up curve 2
//   13     (sign(x) x^2 + 1) / 2, input -1..1
//   14     sqrt (x)           15  V-shape 1.3333 .. 0.67 .. 1.3333
//   16     x^1.8              17  3 x^2 - 2 x^3
//   18     (300^x - 1) / 299  19  fastExpCurve20
//   20     random/shaper smoothing, 0.005..0.38 s
//   21, 22 sign(x) |x|^0.95, sign(x) |x|^2.3, input -1..1
//   23     x^2.1              24  (64^x - 1) / 63 scaled to 0.1..5
//   25..39 exponential sweeps lo (hi / lo)^x in Hz (see SharedTable.cpp)
class SharedTable
{
public:
    static constexpr int numCurves = 40;
    static constexpr int numNotes = 128;

    // Note names for the host this process runs in.
    SharedTable();
    // Note names as the given host numbers its octaves.
    explicit SharedTable (juce::PluginHostType::HostType host);

    // Curve 0..39; an index outside that range is clamped into it.
    const CurveTable<float>& curve (int index) const noexcept
    {
        const auto k = juce::jlimit (0, numCurves - 1, index);
        return k < numFirstCurves ? firstCurves[(size_t) k] : frequencyCurves[(size_t) (k - numFirstCurves)];
    }

    // Name of MIDI note 0..127 ("C3", "-C2", "G#4" ...); a note outside that range is clamped.
    const juce::String& noteName (int note) const noexcept
    {
        return noteNames[(size_t) juce::jlimit (0, numNotes - 1, note)];
    }

    // How many octaves a host shifts its note names down from note / 12: FL Studio 0;
    // Pro Tools, any Sonar or Cakewalk, and Reaper 1; every other host 2 (note 60 is C3).
    static int octaveShiftForHost (juce::PluginHostType::HostType host) noexcept;

    // Sign, pitch class, then |note / 12 - octaveShift|: note 0 with shift 2 is "-C2".
    static juce::String midiNoteName (int note, int octaveShift);

    // Whether a modulation source still exists in the rack list held by the tree's
    // property listProperty ("MOD:" and blank-separated unit ids). Y outputs count as
    // their unit (12xxx as 11xxx, 16xxx as 15xxx); macros (20xxx) always exist.
    static bool modSourceExists (const juce::ValueTree& masterTree, const juce::Identifier& listProperty, int sourceId);
    // The rack unit a source id belongs to: a Y output's unit (12xxx -> 11xxx, 16xxx -> 15xxx),
    // any other id itself.
    static int sourceUnitId (int sourceId) noexcept;

private:
    static constexpr int numFirstCurves = 25;

    SharedFuncsPtr sharedFuncs = getSharedFuncs();
    std::array<CurveTable<float>, numFirstCurves> firstCurves;
    std::array<juce::String, numNotes> noteNames;
    std::array<CurveTable<float>, numCurves - numFirstCurves> frequencyCurves;

    JUCE_DECLARE_NON_COPYABLE (SharedTable)
};

using SharedTablePtr = juce::SharedResourcePointer<SharedTable>;

inline SharedTablePtr getSharedTable() { return {}; }
