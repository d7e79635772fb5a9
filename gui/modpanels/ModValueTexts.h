// The value texts of the modulation unit panels (and of later panels that show the same
// kinds of value): pure functions of the control's value, computed in double precision so
// that a text never depends on how the value reached the widget.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

class TimeData;
class SharedTable;

namespace valuetext
{
// A double as the panels print numbers without a fixed number of decimals: at most six
// significant digits, no trailing zeros or point ("20", "-7.64", "664.1"); never "-0".
juce::String shortForm (double x);

// The free rate of a rate knob in Hz: (300^v - 1) / 299 scaled from 0.01 Hz at 0 to
// maxHz at 1 (the LFO, random and 2-D LFO rates use 20 Hz).
double freeRateHz (double v, double maxHz = 20.0);
// "0.31 Hz": the free rate with exactly two decimals.
juce::String freeRateText (double v, double maxHz = 20.0);
// The synced-rate label of v ("64" .. "1/64").
juce::String syncedRateText (const TimeData& labels, double v);
// The rate text of a rate knob: synced label when sync is on, else the free rate.
juce::String rateText (const TimeData& labels, double v, bool sync, double maxHz = 20.0);

// The rate text of the step and gate sequencers: the synced label with sync on, else the
// free step rate their engines run (0.01..64 Hz, from the shared curve table).
juce::String seqRateText (const TimeData& labels, const SharedTable& curves, double v, bool sync);
// floor (50 + 50 v) and "%": the step sequencer's gate length, 50% .. 100%.
juce::String gateLengthText (double v);

// floor (v * 100) as a whole number: the level, size, smooth and time knobs.
juce::String wholePercent (double v);
// floor ((1 - v) * 100) and floor (v * 100) joined by "  |  ": the shares of two waves.
juce::String morphText (double v);
// floor (v * 360): a phase in whole degrees, no unit.
juce::String phaseDegrees (double v);

// The envelope follower's input gain: -24 dB at 0, 0 dB at 0.5, +24 dB at 1, one decimal,
// "+" above the centre ("+0.0dB" just above it), no blank before "dB".
juce::String inputGainText (double v);
// Cutoff 20.05 Hz at 0 .. 22001 Hz at 1, exponential; rounded down to 0.1 Hz below
// 1 kHz ("664.1 Hz"), to 10 Hz above ("3.82 kHz").
double cutoffHz (double v);
juce::String cutoffText (double v);
// Threshold -60 dB at 0 .. 0 dB at 1, rounded down to 0.01 dB ("-7.64 dB").
juce::String thresholdText (double v);

// A MIDI note name from the shared table, the value truncated and clamped to 0..127.
juce::String noteText (const SharedTable& names, double v);
// An octave range: int (v) + 1 octaves ("3 oct").
juce::String octaveRangeText (double v);
// A MIDI controller number, always within "CC 0" .. "CC 120".
juce::String ccText (double v);
} // namespace valuetext
