// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/TempoSync.h"

#include <cmath>

namespace
{
// Cycle lengths in bars; the fractions are kept as the single-precision constants the
// displayed labels were made from.
constexpr float divisionBars[26] = { 64.0f, 32.0f,    16.0f,     12.0f,    8.0f,      6.0f,    4.0f,
                                     3.0f,  2.0f,     1.5f,      1.0f,     0.75f,     0.5f,    0.375f,
                                     0.333333f, 0.3125f, 0.25f,  0.1875f,  0.166666f, 0.125f,  0.083333f,
                                     0.0625f, 0.041666f, 0.03125f, 0.020833f, 0.015625f };

// Each factor is 60 times the note's length in beats, to be multiplied by 1 / tempo: a quarter
// note is 60, which at 120 bpm gives 60 / 120 = 0.5 s.
constexpr float noteFactors[8] = { 1.875f, 3.75f, 7.5f, 15.0f, 30.0f, 60.0f, 120.0f, 240.0f };

// In the same unit and in the order of TimeData's mixed note labels: index 10 is 45, labelled
// "3/16".
constexpr float fineFactors[18] = { 1.875f, 2.49996f, 3.75f, 4.99998f, 7.5f,       9.999996f,
                                    15.0f,  19.999979f, 30.0f, 39.999958f, 45.0f, 60.0f,
                                    75.0f,  79.999985f, 90.0f, 120.0f,    180.0f, 240.0f };

// Integer part toward zero of v, or -1 when v is no number or far outside any table.
int tableIndex (float v) noexcept
{
    // The bounds also keep the conversion to int defined. Values between -1 and 0 truncate to 0,
    // so a knob slightly below zero still picks the first entry.
    if (! std::isfinite (v) || v <= -1.0f || v >= 1000.0f)
        return -1;
    return (int) v;
}
} // namespace

float temposync::flooredTempo (float bpm) noexcept
{
    // Tested first because a NaN fails the comparison below and would be returned unchanged.
    if (! std::isfinite (bpm))
        return fallbackTempo;
    return bpm < minTempo ? minTempo : bpm;
}

float syncDivisionRate (float x, float bpm) noexcept
{
    // Seconds in a bar of four beats: 2 s at 120 bpm.
    const float bar = (1.0f / temposync::flooredTempo (bpm)) * 60.0f * 4.0f;
    // Scaling by 25.5 lets x = 1 reach index 25 without passing it. x = 0.4 gives 10.2, so index
    // 10, one bar, which is 0.5 Hz at 120 bpm.
    const int i = tableIndex (x * 25.5f);
    if (i < 0 || i > 25)
        return 1.0f;
    return 1.0f / (bar * divisionBars[i]);
}

float syncedNoteSeconds (float x, int mode, float secondsPerBeat) noexcept
{
    const int i = tableIndex (x * 7.5f);
    if (i < 0 || i > 7 || ! std::isfinite (secondsPerBeat))
        return 0.0f;
    const float c = mode == 1 ? 0.666667f : (mode == 2 ? 1.5f : 1.0f);
    // For x = 0.7, mode 2 and 1 / 120: index 5, so 1.5 * 60 / 120 = 0.75 s.
    return c * noteFactors[i] * secondsPerBeat;
}

float syncedNoteSecondsFine (int index, float secondsPerBeat) noexcept
{
    if (index < 0 || index > 17 || ! std::isfinite (secondsPerBeat))
        return 0.0f;
    return fineFactors[index] * secondsPerBeat;
}
