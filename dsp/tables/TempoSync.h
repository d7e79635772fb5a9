// Tempo helpers of the synced sources and effects: the rate of a synced cycle for a
// knob value, and synced note lengths in seconds.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace temposync
{
// Slower tempos than this are taken as this one, so no synced length grows without bound.
constexpr float minTempo = 10.0f;
// What a tempo that is no number at all reads as.
constexpr float fallbackTempo = 120.0f;

// max (bpm, minTempo); a non-finite tempo reads as fallbackTempo.
float flooredTempo (float bpm) noexcept;
} // namespace temposync

// Rate in Hz of a synced cycle: knob x 0..1 picks one of 26 cycle lengths from 64 bars
// down to 1/64 bar; a knob beyond the table (or not finite) gives 1 Hz.
float syncDivisionRate (float x, float bpm) noexcept;

// Length of one of 8 straight note values (1/128 .. 1/1) picked by knob x 0..1, in
// seconds: mode 1 triplet, 2 dotted, otherwise straight. Callers pass 1 / tempo.
// Out of range or non-finite inputs give 0.
float syncedNoteSeconds (float x, int mode, float secondsPerBeat) noexcept;

// Length of one of 18 note values (1/128 .. 1/1, triplets and dotted between) by index.
float syncedNoteSecondsFine (int index, float secondsPerBeat) noexcept;
