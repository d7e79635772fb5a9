// The value texts of the modulation panels, one table of (rule, value, text).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/SharedTable.h"
#include "dsp/tables/TimeData.h"
#include "gui/modpanels/ModValueTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

// Runs one table of rule, value and expected text through the value text functions and compares
// each result as an exact string. Rules that need a lookup table are wrapped in lambdas, so every
// row has the same shape, a double in and a juce::String out, and a single loop can check them
// all. The rows sit mostly at range ends, just beside rounding steps and outside the range, where
// a changed clamp or rounding shows first.
TEST (ModValueTexts, TableOfCases)
{
    TimeData labels;
    SharedTable notes (juce::PluginHostType::UnknownHost);
    using Rule = std::function<juce::String (double)>;
    // The lambdas hold references to labels and notes, so both tables must outlive the rows built
    // from them.
    const Rule freeRate = [&] (double v) { return valuetext::rateText (labels, v, false); };
    const Rule syncRate = [&] (double v) { return valuetext::rateText (labels, v, true); };
    const Rule root = [&] (double v) { return valuetext::noteText (notes, v); };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* rule;
        Rule text;
        double v;
        juce::String expected;
    };
    // Some rows worked out: gain is -24 + 48 * v, so 0.75 gives +12.0dB, and 0.5000001 still gets
    // a plus sign although it prints as 0.0. Percent cuts instead of rounding, so 0.999 gives 99.
    // CC cuts 7.9 to 7 and clamps 130 to 120. A NaN has to end at the lowest value.
    const Case cases[] = {
        { "rate", freeRate, 0.0, "0.01 Hz" },
        { "rate", freeRate, 0.3, "0.31 Hz" },
        { "rate", freeRate, 0.5, "1.10 Hz" },
        { "rate", freeRate, 1.0, "20.00 Hz" },
        { "rate", freeRate, nan, "0.01 Hz" },
        { "synced", syncRate, 0.0, "64" },
        { "synced", syncRate, 0.3, "3" },
        { "synced", syncRate, 0.9804, "1/64" },
        { "synced", syncRate, 0.98, "1/48" },
        { "synced", syncRate, 1.0, "1/64" },
        { "synced", syncRate, 7.0, "1/64" },
        { "synced", syncRate, -1.0, "64" },
        { "morph", valuetext::morphText, 0.25, "75  |  25" },
        { "morph", valuetext::morphText, 0.0, "100  |  0" },
        { "morph", valuetext::morphText, 1.0, "0  |  100" },
        { "percent", valuetext::wholePercent, 1.0, "100" },
        { "percent", valuetext::wholePercent, 0.999, "99" },
        { "percent", valuetext::wholePercent, 0.0, "0" },
        { "phase", valuetext::phaseDegrees, 0.25, "90" },
        { "phase", valuetext::phaseDegrees, 1.0, "360" },
        { "gain", valuetext::inputGainText, 0.0, "-24.0dB" },
        { "gain", valuetext::inputGainText, 0.5, "0.0dB" },
        { "gain", valuetext::inputGainText, 0.5000001, "+0.0dB" },
        { "gain", valuetext::inputGainText, 0.75, "+12.0dB" },
        { "gain", valuetext::inputGainText, 1.0, "+24.0dB" },
        { "cutoff", valuetext::cutoffText, 0.0, "20 Hz" },
        { "cutoff", valuetext::cutoffText, 0.5, "664.1 Hz" },
        { "cutoff", valuetext::cutoffText, 0.75, "3.82 kHz" },
        { "cutoff", valuetext::cutoffText, 1.0, "22 kHz" },
        { "thresh", valuetext::thresholdText, 0.8728, "-7.64 dB" },
        { "thresh", valuetext::thresholdText, 0.0, "-60 dB" },
        { "thresh", valuetext::thresholdText, 1.0, "0 dB" },
        { "range", valuetext::octaveRangeText, 2.0, "3 oct" },
        { "range", valuetext::octaveRangeText, 0.0, "1 oct" },
        { "range", valuetext::octaveRangeText, 9.0, "10 oct" },
        { "cc", valuetext::ccText, 130.0, "CC 120" },
        { "cc", valuetext::ccText, 7.9, "CC 7" },
        { "cc", valuetext::ccText, -3.0, "CC 0" },
        { "cc", valuetext::ccText, nan, "CC 0" },
        { "root", root, 60.0, notes.noteName (60) },
        { "root", root, 300.0, notes.noteName (127) },
        { "short", valuetext::shortForm, 20.0, "20" },
        { "short", valuetext::shortForm, -7.640000000000001, "-7.64" },
        { "short", valuetext::shortForm, -0.0, "0" },
    };
    // The rule and value go into the failure message, since all rows fail at the same source line.
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.v), c.expected) << c.rule << " at " << c.v;

    // The root rows take their expected text from noteName itself, so they would pass with any
    // naming. This fixes the octave numbering.
    EXPECT_EQ (notes.noteName (60), "C3");
}
