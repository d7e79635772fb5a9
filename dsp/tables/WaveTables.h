// The 40 LFO waveforms: each maps a phase in 0..1 (one cycle) to a value in 0..1.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/CurveTable.h"

#include <array>

// Phases outside 0..1 read the value at 0 or at 1. By index:
//   0..3   Blackman bells: one, two, two with the first at half height, second at half
//   4..7   triangles, in the same four arrangements
//   8..11  sin^6 narrow bells, likewise
//   12, 13 rising and falling ramps      14, 15 rise-fall-rise and its mirror
//   16, 17 squares                       18..21 three and four rising / falling steps
//   22, 23 ramp in the middle third, up and down
//   24..28 sine arches (25..28 are the same)   29..31 wide bells (half, uneven, full)
//   32..34 narrow bells (33 = 10, 34 = 9)      35..38 sin (pi cos(x)^n), n = 2, 4, 8, 16
//   39     rising ramp (= 12)
class WaveTables
{
public:
    static constexpr int numWaves = 40;

    WaveTables();

    // Waveform 0..39; an index outside that range is clamped into it.
    const CurveTable<float>& wave (int index) const noexcept
    {
        return waves[(size_t) juce::jlimit (0, numWaves - 1, index)];
    }

private:
    std::array<CurveTable<float>, numWaves> waves;

    JUCE_DECLARE_NON_COPYABLE (WaveTables)
};

using WaveTablesPtr = juce::SharedResourcePointer<WaveTables>;

inline WaveTablesPtr getSharedWaveTables() { return {}; }
