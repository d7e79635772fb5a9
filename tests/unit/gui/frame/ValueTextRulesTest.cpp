// The parameterised value-text rules every effect panel names, the texts of single panels
// and the live read-outs: tables of cases, each with what a damaged state may hold (NaN,
// infinity, -1, 2), which reads as 0 or the nearer end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/FxTextRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Inputs that no comparison or clamp handles by itself: every ordered comparison with NaN is
// false, so it slips through a plain range check.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinite = std::numeric_limits<double>::infinity();

// One row: a parameter position, normally 0 to 1, and the exact text expected for it.
struct Case
{
    double x;
    const char* text;
};

// Takes a std::function so that plain functions and lambdas that fix a rule's extra arguments can
// share one loop. Failures name the rule and the position, as they would otherwise all point at
// the same line.
void expectTexts (const char* rule, const std::function<juce::String (double)>& f, std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (f (c.x), juce::String (c.text)) << rule << " at x = " << c.x;
}

// The x at which a logarithmic lo..hi map gives f.
double logPosition (double f, double lo, double hi) { return std::log (f / lo) / std::log (hi / lo); }
} // namespace

// Each rule is tried at its ends, its centre and where rounding or the sign could tip over. In the
// tables here infinity reads like NaN, as the low end, while a finite 2 is held at the high end.
TEST (ValueTextRules, ParameterisedRules)
{
    using namespace fxtext;
    // 12.5 becomes 12 but 13.5 becomes 14: halves go to the even neighbour, so a plain "add a half
    // and cut" would change the first text.
    expectTexts ("percent", [] (double x) { return percentOf (x, 100.0); },
                 { { 0.125, "12 %" }, { 0.135, "14 %" }, { 0.5, "50 %" }, { 1.0, "100 %" },
                   { notANumber, "0 %" }, { infinite, "0 %" }, { -1.0, "0 %" }, { 2.0, "100 %" } });
    expectTexts ("percent 200", [] (double x) { return percentOf (x, 200.0); },
                 { { 0.0, "0 %" }, { 0.5, "100 %" }, { 0.6, "120 %" }, { 1.0, "200 %" }, { 2.0, "200 %" } });
    // Works in hundredths: 0.51 * 2400 - 1200 = 24, shown as +0.24. At 0.5002 the result is 0.48
    // hundredths, which shows as 0 but keeps its plus, so only the exact centre has no sign.
    expectTexts ("signed hundredths", [] (double x) { return signedHundredths (x, 2400.0, 1200.0, " dB"); },
                 { { 0.0, "-12 dB" }, { 0.25, "-6 dB" }, { 0.5, "0 dB" }, { 0.5002, "+0 dB" }, { 0.51, "+0.24 dB" },
                   { 0.75, "+6 dB" }, { 1.0, "+12 dB" }, { notANumber, "-12 dB" }, { -1.0, "-12 dB" }, { 2.0, "+12 dB" } });
    // The decimal stays even for whole values: 0.75 * 24 - 12 gives "+6.0", where the rule above
    // shows "+6".
    expectTexts ("signed one-decimal", [] (double x) { return signedOneDecimal (x, 24.0, 12.0, " dB"); },
                 { { 0.5, "0.0 dB" }, { 0.75, "+6.0 dB" }, { 0.0, "-12.0 dB" }, { 1.0, "+12.0 dB" },
                   { notANumber, "-12.0 dB" }, { infinite, "-12.0 dB" }, { 2.0, "+12.0 dB" } });
    // Only the exact centre loses its decimal. 0.5001 gives 0.002 dB, shown as "+0.0 dB" and so
    // distinct from "0 dB".
    expectTexts ("centred one-decimal", [] (double x) { return centredOneDecimal (x, 20.0, 10.0, " dB"); },
                 { { 0.5, "0 dB" }, { 0.5001, "+0.0 dB" }, { 0.51, "+0.2 dB" }, { 0.0, "-10.0 dB" },
                   { 1.0, "+10.0 dB" }, { notANumber, "-10.0 dB" }, { -1.0, "-10.0 dB" }, { 2.0, "+10.0 dB" } });
    // The distance from the centre times 200, cut and not rounded: 0.999 gives 99.8 and shows 99,
    // so 100 is kept for the very end.
    expectTexts ("pan", pan,
                 { { 0.5, "C" }, { 0.0, "L: 100" }, { 0.25, "L: 50" }, { 0.7, "R: 40" }, { 0.999, "R: 99" },
                   { 1.0, "R: 100" }, { notANumber, "L: 100" }, { -1.0, "L: 100" }, { 2.0, "R: 100" } });
    // The map is logarithmic, so the middle is the geometric mean: the root of 20.01 * 1300 is
    // about 161.28, cut to 161.2.
    expectTexts ("frequency", [] (double x) { return frequency (x, 20.01, 1300.0); },
                 { { 0.5, "161.2 Hz" }, { logPosition (55.575, 20.01, 1300.0), "55.57 Hz" }, { 1.0, "1.3 kHz" },
                   { notANumber, "20 Hz" }, { 2.0, "1.3 kHz" } });
    // With equal ends the position makes no difference, and 1000.4 Hz is already shown in kHz.
    expectTexts ("frequency at 1000", [] (double x) { return frequency (x, 1000.4, 1000.4); }, { { 0.3, "1 kHz" } });
    // The same map as before with one decimal at most: 55.575 shows as 55.5 here and as 55.57
    // above.
    expectTexts ("one-decimal frequency", [] (double x) { return oneDecimalFrequency (x, 20.01, 1300.0); },
                 { { 0.5, "161.2 Hz" }, { logPosition (55.575, 20.01, 1300.0), "55.5 Hz" }, { 1.0, "1.3 kHz" } });
    // This rule has no change to kHz and no space before the unit, so 1000 stays "1000.0Hz".
    expectTexts ("plain frequency", [] (double x) { return plainFrequency (x, 20.0, 1000.0); },
                 { { 0.0, "20.0Hz" }, { 1.0, "1000.0Hz" }, { notANumber, "20.0Hz" } });
    // The input is in seconds, not a position. 0.99999 s is cut to 999.9 ms, as rounding would
    // show 1000 ms just below the change to seconds.
    expectTexts ("time", [] (double t) { return fxtext::time (t); },
                 { { 0.0125, "12.5 ms" }, { 0.99999, "999.9 ms" }, { 1.25, "1.25 s" }, { 3.0, "3 s" },
                   { notANumber, "0 ms" }, { -1.0, "0 ms" } });
    // 0.6 * 145 + 5 = 92, and the ends are 5 and 150.
    expectTexts ("linear one-decimal", [] (double x) { return linearOneDecimal (x, 145.0, 5.0, " ms"); },
                 { { 0.0, "5.0 ms" }, { 0.6, "92.0 ms" }, { 1.0, "150.0 ms" }, { notANumber, "5.0 ms" }, { 2.0, "150.0 ms" } });
    // Positions outside the range must land on the first or last entry, since they pick from a
    // list. This list runs from long to short, the two below from short to long.
    expectTexts ("synced note", [] (double x) { return syncedNote (x, NoteList::syncedRates, 25.5f, 0); },
                 { { 0.0, "64" }, { 0.5, "1/2" }, { 1.0, "1/64" }, { notANumber, "64" }, { infinite, "64" }, { -1.0, "64" },
                   { 2.0, "1/64" } });
    expectTexts ("synced mixed note", [] (double x) { return syncedNote (x, NoteList::mixed, 15.5f, 2); },
                 { { 0.0, "1/64" }, { 1.0, "1/1" } });
    expectTexts ("synced straight note", [] (double x) { return syncedNote (x, NoteList::straight, 7.5f, 0); },
                 { { 0.0, "1/128" }, { 1.0, "1/1" } });
}

// Tune's positions fall slightly short of exact steps: the centre is 24 * 0.0208333 = 0.4999992,
// and times 48 that is 23.99996. Cutting would show -1 st, so the nearest step is taken.
TEST (ValueTextRules, TextsOfSinglePanels)
{
    using namespace fxtext;
    // Pitch shifter: Tune's 49 positions k * 0.0208333, Fine in cents.
    expectTexts ("semitones", semitones,
                 { { 0.0, "-24 st" }, { 0.4999992, "0 st" }, { 0.5208325, "+1 st" }, { 0.9999984, "+24 st" },
                   { 0.0208333, "-23 st" }, { notANumber, "-24 st" }, { -1.0, "-24 st" }, { 2.0, "+24 st" } });
    // 0.505 * 100 - 50 is half a cent, which shows as 0 with its plus sign kept.
    expectTexts ("cents", fineCents,
                 { { 0.0, "-50 cent" }, { 0.5, "0 cent" }, { 0.505, "+0 cent" }, { 1.0, "+50 cent" },
                   { notANumber, "-50 cent" }, { 2.0, "+50 cent" } });
    // Limiter.
    expectTexts ("threshold", limiterThreshold,
                 { { 0.0, "-6 dB" }, { 0.5, "-3 dB" }, { 0.84, "-1 dB" }, { 0.99, "-0.1 dB" }, { 1.0, "0 dB" },
                   { notANumber, "-6 dB" }, { 2.0, "0 dB" } });
    // Decimals give way as the value grows, from 8.82 through 176.6 to 1718, so the text keeps to
    // four digits at most.
    expectTexts ("release", limiterRelease,
                 { { 0.0, "0.1 ms" }, { 0.1, "8.82 ms" }, { 0.5, "176.6 ms" }, { 0.7, "559.1 ms" }, { 0.9, "1718 ms" },
                   { notANumber, "0.1 ms" }, { -1.0, "0.1 ms" } });
    // Ring modulator.
    expectTexts ("ring frequency", ringFrequency,
                 { { 0.0, "1 Hz" }, { 0.25, "10 Hz" }, { 0.5, "100 Hz" }, { 0.75, "1 kHz" }, { 1.0, "10 kHz" },
                   { std::log10 (999.5) / 4.0, "999 Hz" }, { std::log10 (1234.5) / 4.0, "1.23 kHz" },
                   { notANumber, "1 Hz" }, { 2.0, "10 kHz" } });
    // Position times 200 minus 100, in steps of 1 and with no unit: 0.75 gives +50.
    expectTexts ("LR offset", [] (double x) { return signedSteps (x, 200.0, 100.0, 1.0, {}); },
                 { { 0.0, "-100" }, { 0.5, "0" }, { 0.75, "+50" }, { 1.0, "+100" }, { notANumber, "-100" } });
    // Bass mono.
    expectTexts ("bass mono frequency", bassMonoFrequency,
                 { { 0.0, "50 Hz" }, { 0.5, "158 Hz" }, { 1.0, "500 Hz" }, { logPosition (55.57, 50.09, 500.1), "55.5 Hz" },
                   { notANumber, "50 Hz" }, { 2.0, "500 Hz" } });
    // Counts in tenths of a dB: 0.75 * 240 - 120 = 60 steps of 0.1, which is +6 dB.
    expectTexts ("bass gain", [] (double x) { return signedSteps (x, 240.0, 120.0, 0.1, " dB"); },
                 { { 0.0, "-12 dB" }, { 0.25, "-6 dB" }, { 0.5, "0 dB" }, { 0.5001, "+0 dB" }, { 0.75, "+6 dB" },
                   { 1.0, "+12 dB" }, { infinite, "-12 dB" } });
    // Frequency shifter: the coarse shift is never shown nearer than 1 Hz to the centre.
    expectTexts ("coarse shift", coarseShift,
                 { { 0.5, "0 Hz" }, { 0.5001, "+1.03Hz" }, { 0.6, "+44.19Hz" }, { 0.75, "+183.7Hz" }, { 0.99, "+939Hz" },
                   { 0.4, "-44.19Hz" }, { 1.0, "+1kHz" }, { 0.0, "-1kHz" }, { notANumber, "-1kHz" }, { 2.0, "+1kHz" } });
    // The centred rule again with a wider span, 100 * x - 50, so whole values other than the
    // centre keep their decimal.
    expectTexts ("fine shift", [] (double x) { return centredOneDecimal (x, 100.0, 50.0, " Hz"); },
                 { { 0.5, "0 Hz" }, { 1.0, "+50.0 Hz" }, { 0.0, "-50.0 Hz" } });
}

// Read-outs take a value in its own unit and not a position, so there is no end to fall back on:
// NaN and both infinities show zero.
TEST (ValueTextRules, ReadoutsShowZeroForWhatIsNotANumber)
{
    const float fnan = std::numeric_limits<float>::quiet_NaN(), finf = std::numeric_limits<float>::infinity();
    // Decimals are fixed, two for semitones and one for hertz, and a plus marks positive values.
    // Negative zero must not show a minus. 7.35f is stored slightly below 7.35 and so gives 7.3.
    const struct { float v; const char* st; const char* hz; } rows[] = {
        { 0.25f, "+0.25 st", "+0.2 Hz" }, { -0.25f, "-0.25 st", "-0.2 Hz" }, { 12.0f, "+12.00 st", "+12.0 Hz" },
        { 7.35f, "+7.35 st", "+7.3 Hz" }, { 0.0f, "0.00 st", "0.0 Hz" },      { -0.0f, "0.00 st", "0.0 Hz" },
        { -12.5f, "-12.50 st", "-12.5 Hz" }, { fnan, "0.00 st", "0.0 Hz" },   { finf, "0.00 st", "0.0 Hz" },
        { -finf, "0.00 st", "0.0 Hz" },
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (fxtext::pitchReadout (r.v), juce::String (r.st)) << r.v;
        EXPECT_EQ (fxtext::hertzReadout (r.v), juce::String (r.hz)) << r.v;
    }
    EXPECT_EQ (fxtext::hertzReadout (12.5f), "+12.5 Hz");
}
