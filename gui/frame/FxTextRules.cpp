// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/FxTextRules.h"

#include "dsp/tables/TimeData.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <locale>
#include <sstream>

namespace fxtext
{
// Turns a normalised parameter position into the text a user reads. applyTextRule() picks the
// rule; the rule clamps the position here, where NaN and both infinities become 0, maps it onto
// its range and formats the number with its unit. Tempo-synced variants cut the position to a step
// instead and look up a label in the shared TimeData. general() drops trailing zeros, while
// juce::String (v, n) keeps n decimals and rounds; a floor before scaling makes a text truncate.
// The state kept between calls is function-local statics: the TimeData pointers and three curve
// tables.
double unit (double x) noexcept
{
    return std::isfinite (x) ? juce::jlimit (0.0, 1.0, x) : 0.0;
}

// Approximates e^f by a ratio of two polynomials. It is exact at 0 (1680 / 1680) and drifts with
// distance: at ln 20 it gives about 19.98 instead of 20. Replacing it with std::exp would shift
// digits near the ends of the ranges built on it.
double padeExp (double f) noexcept
{
    return ((((f + 20.0) * f + 180.0) * f + 840.0) * f + 1680.0)
         / ((((f - 20.0) * f + 180.0) * f - 840.0) * f + 1680.0);
}

// Runs from lo to hi in equal ratios; neither x nor the limits are checked, so lo and hi must be
// positive and x already clamped.
double fastExpLogRange (double x, double lo, double hi) noexcept
{
    return padeExp (std::log (lo) + (std::log (hi) - std::log (lo)) * x);
}

// Rises from 0 at x = 0 to about 0.99896 at x = 1, not quite 1, because padeExp() falls short of
// 20 there. Callers that floor the result depend on this: their range limits carry a small
// surplus.
double fastExpCurve20 (double x) noexcept
{
    return (padeExp (x * std::log (20.0)) - 1.0) / 19.0;
}

// Writes up to six significant digits without trailing zeros: 12.50 becomes "12.5" and 440 stays
// "440". The six digits also hide the binary noise of products such as 123 * 0.1. From a million
// on the text would turn to exponent form.
juce::String general (double v)
{
    if (! std::isfinite (v))
        v = 0.0;
    std::ostringstream s;
    // Without the classic locale a host that sets a global one could turn the decimal point into a
    // comma.
    s.imbue (std::locale::classic());
    s.precision (6);
    s << v;
    return s.str();
}

// Rounds to the nearest whole number, where truncatedPercent() cuts: 0.256 reads "26 %" here and
// "25%" there.
juce::String percent (double x)
{
    return juce::String (juce::roundToInt (unit (x) * 100.0)) + " %";
}

// span is the width of the range, not its top: low 0.1 and span 4.9 run from 0.10 to 5.00 Hz. The
// curve (300^x - 1) / 299 gives the slow rates most of the travel, so the middle reads "0.37 Hz".
juce::String freeRate (double x, double low, double span)
{
    const double f = (std::exp (unit (x) * std::log (300.0)) - 1.0) / 299.0 * span + low;
    return juce::String (f, 2) + " Hz";
}

juce::String syncedRate (double x)
{
    // Single precision, as the engine picks its note.
    const int i = juce::jlimit (0, 25, (int) ((float) unit (x) * 25.5f + 0.0f));
    // The static pointer holds the shared TimeData from the first call on, so later calls do not
    // build it again.
    static const juce::SharedResourcePointer<TimeData> notes;
    return notes->syncedRateLabel (i);
}

// The plus follows the position, not the rounded number: 0.501 reads "+0 %", 0.5 reads "0 %" and
// 0.25 reads "-50 %".
juce::String signedPercent (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String (juce::roundToInt ((2.0 * v - 1.0) * 100.0)) + " %";
}

juce::String tapeStopTime (double x, bool synced)
{
    if (synced)
    {
        // Single precision and cut, as the engine picks its note.
        const int i = juce::jlimit (0, 17, (int) ((float) unit (x) * 15.5f) + 2);
        static const juce::SharedResourcePointer<TimeData> notes;
        return notes->mixedNoteLabel (i);
    }
    // Seconds become whole milliseconds, from "50 ms" to "4000 ms". The extra 0.001 in the upper
    // limit keeps the floor from landing on 3999.
    return general (std::floor (1000.0 * fastExpLogRange (unit (x), 0.05, 4.001))) + " ms";
}

juce::String centreFrequency (double x)
{
    // Already cut to whole hertz, so the tenths step below shows no fraction. Halfway the value is
    // 1095, which reads "1.09 kHz".
    const double c = std::floor (std::pow (10.0, std::log10 (100.0)
                                                     + (std::log10 (12000.0) - std::log10 (100.0)) * unit (x)));
    if (c < 1000.0)
        return general (std::floor (c * 10.0) * 0.1) + " Hz";
    return general (std::floor (c * 0.1) * 0.01) + " kHz";
}

// Logarithmic, so halfway is the geometric mean of the limits: 0.5 reads "141.4Hz". The two
// low-pass rules below work the same way on their own limits.
juce::String highPass (double x)
{
    return juce::String (std::exp (std::log (20.0) + (std::log (1000.0) - std::log (20.0)) * unit (x)), 1) + "Hz";
}

juce::String lowPass (double x)
{
    return juce::String (std::exp (std::log (800.0) + (std::log (20000.0) - std::log (800.0)) * unit (x)), 1) + "Hz";
}

juce::String wideLowPass (double x)
{
    return juce::String (std::exp (std::log (500.0) + (std::log (21000.0) - std::log (500.0)) * unit (x)), 1) + "Hz";
}

juce::String chorusDelay (double x)
{
    // Counts tenths of a millisecond: 20 at the bottom gives "2 ms", and 200.3 at the top is cut
    // to 200 and gives "20 ms".
    return general (std::floor (fastExpCurve20 (unit (x)) * 180.5 + 20.0) * 0.1) + " ms";
}

juce::String combDelay (double x, bool longRange)
{
    // The surplus in the upper limits makes up for the curve ending short of 1: full travel comes
    // to 35.0046 or 300.0087 ms and reads "35 ms" or "300 ms". Rounder limits would show less.
    const double lo = 0.001, hi = longRange ? 0.30032 : 0.03504;
    const double seconds = (hi - lo) * fastExpCurve20 (unit (x)) + lo;
    return general (std::floor (seconds * 100000.0) * 0.01) + " ms";
}

juce::String gain (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String (v * 24.0 - 12.0, 1) + " dB";
}

juce::String plainAmount (double x)
{
    return juce::String (juce::roundToInt (unit (x) * 100.0));
}

juce::String signedAmount (double x)
{
    const double v = unit (x);
    // The cast cuts towards zero, so 0 covers two steps of the travel and each end half a step. At
    // 0.504 the value is 0.804 and shows "+0", while roundedSignedAmount() shows "+1".
    const int n = (int) (201.0 * v - 100.5);
    return (v > 0.5 ? "+" : "") + juce::String (n);
}

juce::String roundedSignedAmount (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String (juce::roundToInt (200.0 * v - 100.0));
}

juce::String haasDelay (double x)
{
    // Both halves show the distance from the centre, up to 40 ms, with the side in front: 0.25
    // reads "L: 20 ms". Just off the centre the text is "L: 0 ms" or "R: 0 ms"; the dashes need
    // exactly 0.5.
    const double v = unit (x);
    if (v == 0.5)
        return "---";
    return juce::String (v > 0.5 ? "R: " : "L: ") + general (std::floor (std::abs (80.0 * v - 40.0))) + " ms";
}

namespace
{
using Curve = juce::dsp::LookupTableTransform<double>;

// Reads (16^v - 1) / 15 from a 128-point table built on the first call, interpolating in a
// straight line between points. The curve bends upwards, so in between the table lies slightly
// above the formula, and calling the formula directly could change a last digit. curveB() and
// curveC() work alike.
double curveA (double x)
{
    static const Curve table ([] (double v) { return (std::pow (16.0, v) - 1.0) / 15.0; }, 0.0, 1.0, 128);
    return table.processSample (unit (x));
}

double curveB (double x)
{
    static const Curve table ([] (double v) { return (std::pow (1024.0, v) - 1.0) / 1023.0; }, 0.0, 1.0, 128);
    return table.processSample (unit (x));
}

double curveC (double x)
{
    static const Curve table ([] (double v) { return fastExpCurve20 (v); }, 0.0, 1.0, 128);
    return table.processSample (unit (x));
}

juce::String ratioText (double curve)
{
    // Counts hundredths before the cut: a curve value of 0 gives "1  :  1", and 0.5 gives 550.5,
    // cut to 550, so "5.5  :  1".
    return general (std::floor (901.0 * curve + 100.0) * 0.01) + "  :  1";
}

// Hundredths below 100 ms, tenths below 1 s (where given), whole milliseconds above.
juce::String milliseconds (double t, bool wholeAbove1000)
{
    // The decimals shrink as t grows but are always cut, never rounded: 12.345 reads "12.34 ms".
    if (t < 100.0)
        return general (std::floor (100.0 * t) * 0.01) + " ms";
    if (t < 1000.0 || ! wholeAbove1000)
        return general (std::floor (10.0 * t) * 0.1) + " ms";
    return general (std::floor (t)) + " ms";
}
} // namespace

juce::String dynThreshold (double x)
{
    // The range is -60 to 6 dB in hundredths, with the power 0.7 lifting the middle: 0.5 gives
    // about -1937.2. The floor goes down, not towards zero, so that reads "-19.38 dB".
    return general (std::floor (6600.0 * std::pow (unit (x), 0.7) - 6000.0) * 0.01) + " dB";
}

juce::String gateRatio (double x) { return ratioText (curveA (x)); }
juce::String gateAttack (double x) { return milliseconds (149.7 * curveA (x) + 0.5, false); }
juce::String gateRelease (double x) { return milliseconds (991.0 * curveB (x) + 10.0, true); }
// curveC() ends just below 1, so the top is 1000.06 hundredths and reads "10  :  1".
juce::String compRatio (double x) { return ratioText (curveC (x)); }

juce::String compOutGain (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + general (std::floor (2400.0 * v - 1200.0) * 0.01) + " dB";
}

juce::String compAttack (double x) { return milliseconds (499.6 * curveC (x) + 1.0, false); }
// The top comes to about 1200.26 ms, which is above 1 s and so shows whole milliseconds: "1200
// ms".
juce::String compRelease (double x) { return milliseconds (1191.5 * curveC (x) + 10.0, true); }
} // namespace fxtext

namespace fxtext
{
juce::String filterCutoff (double x)
{
    // Truncated, not rounded: the text never claims more than the filter is set to.
    const double f = std::exp (std::log (20.05) + (std::log (22001.0) - std::log (20.05)) * unit (x));
    if (f < 1000.0)
        return general (std::floor (10.0 * f) * 0.1) + " Hz";
    return general (std::floor (0.1 * f) * 0.01) + " kHz";
}

juce::String truncatedPercent (double x)
{
    return juce::String ((int) (unit (x) * 100.0)) + "%";
}

juce::String biquadQ (double x)
{
    return juce::String (0.1 + 9.9 * unit (x), 1);
}

// Unlike the two-argument overload above, this one rounds below 100 ms and keeps a fixed number of
// decimals: 12.345 reads "12.3 ms" here. From 100 ms on it cuts to whole milliseconds.
juce::String milliseconds (double ms)
{
    if (! std::isfinite (ms))
        ms = 0.0;
    if (ms < 1.0)
        return juce::String (ms, 2) + " ms";
    if (ms < 100.0)
        return juce::String (ms, 1) + " ms";
    return general (std::floor (ms)) + " ms";
}

// The three envelope times follow the same curve, which stops near 0.99896. The attack therefore
// tops out at about 300.19 ms and reads "300 ms", while hold and decay reach about 999.96 and read
// "999 ms".
juce::String envelopeAttack (double x) { return milliseconds (0.01 + 300.49 * fastExpCurve20 (unit (x))); }
juce::String envelopeHold (double x) { return milliseconds (1001.0 * fastExpCurve20 (unit (x))); }
juce::String envelopeDecay (double x) { return milliseconds (0.05 + 1000.95 * fastExpCurve20 (unit (x))); }

juce::String flooredAmount (double x)
{
    return general (std::floor (100.0 * unit (x)));
}

juce::String compactGain (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String (24.0 * v - 12.0, 1) + "dB";
}

juce::String repeatDuration (double x, bool synced)
{
    const double v = unit (x);
    if (synced)
    {
        // Single precision, as the engine picks its note.
        const int i = juce::jlimit (0, 17, (int) (17.5f * (float) v));
        static const juce::SharedResourcePointer<TimeData> notes;
        return notes->mixedNoteLabel (i);
    }
    // Runs from "30 ms" to "1000 ms"; at x = 1 the exponent is 0, where padeExp() is exact.
    return general (std::floor (1000.0 * fastExpLogRange (v, 0.03, 1.0))) + " ms";
}

juce::String playSpeed (double x)
{
    const double v = unit (x);
    // general() would write "x1" here, so the centre has its own text.
    if (v == 0.5)
        return "x1.0";
    // Two straight lines meet at normal speed. The upper half climbs from 1 to 4, so 0.75 reads
    // "x2.5"; the lower half climbs from 0.25 to 1, so 0.25 gives 62.5 hundredths and reads
    // "x0.62".
    if (v > 0.5)
        return "x" + general (std::floor (600.0 * (v - 0.5) + 100.0) * 0.01);
    return "x" + general (std::floor (150.0 * v + 25.0) * 0.01);
}

juce::String volume (double x)
{
    return general (std::floor (200.0 * unit (x)));
}

juce::String pan (double x)
{
    // The number is the distance from the centre, up to 100: 0.75 reads "R: 50". "C" needs exactly
    // 0.5; a hair beside it reads "L: 0" or "R: 0".
    const double v = unit (x);
    if (v == 0.5)
        return "C";
    return juce::String (v > 0.5 ? "R: " : "L: ") + general (std::floor (std::abs (200.0 * v - 100.0)));
}

namespace
{
// Equal steps of x multiply the result by equal factors. x is clamped here, so callers hand it
// over raw; both limits must be above 0.
double logMap (double x, double lo, double hi)
{
    return std::exp (std::log (lo) + (std::log (hi) - std::log (lo)) * unit (x));
}
} // namespace

juce::String tenthsFrequency (double x, double lo, double hi)
{
    const double f = logMap (x, lo, hi);
    if (f < 1000.0)
        return general (std::floor (10.0 * f) * 0.1) + " Hz";
    // Cuts to hundredths of a kilohertz, so 12345 Hz reads "12.34 kHz".
    return general (std::floor (0.1 * f) * 0.01) + " kHz";
}

juce::String finerFrequency (double x, double lo, double hi)
{
    const double f = logMap (x, lo, hi);
    if (f < 100.0)
        return general (std::floor (100.0 * f) * 0.01) + " Hz";
    // Takes the position x, not f, because tenthsFrequency() does the mapping itself.
    return tenthsFrequency (x, lo, hi);
}

juce::String preDelay (double x)
{
    // 0.50053 s times the curve's end value is about 500.009 ms, so the top reads "500 ms"; a
    // plain 0.5 would end below it.
    return general (std::floor (100000.0 * 0.50053 * fastExpCurve20 (unit (x))) * 0.01) + " ms";
}

juce::String releaseTime (double x)
{
    // Seconds from 0.02 to 1.5. Halfway the value is about 0.14196, which is cut to tenths of a
    // millisecond and reads "141.9 ms".
    const double t = (std::exp (unit (x) * std::log (124.0)) - 1.0) / 123.0 * 1.48 + 0.02;
    if (t < 1.0)
        return general (std::floor (10000.0 * t) * 0.1) + " ms";
    return general (std::floor (100.0 * t) * 0.01) + " s";
}

juce::String reverbGain (double x)
{
    return general (std::floor (2400.0 * unit (x) - 1200.0) * 0.01) + " dB";
}

juce::String eqGain (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String (20.0 * v - 10.0, 1) + " dB";
}

juce::String tiltCentre (double x)
{
    const double f = logMap (x, 30.05, 12000.1);
    // Stays in Hz above 1000 as well; the six digits of general() are just enough for the highest
    // value, 12000.1.
    return general (f < 100.0 ? std::floor (100.0 * f) * 0.01 : std::floor (10.0 * f) * 0.1) + " Hz";
}

juce::String tiltAmount (double x)
{
    const double v = unit (x);
    if (v == 0.5)
        return "0dB";
    // The amount carries no sign, so positions equally far from the centre read the same: 0.25 and
    // 0.75 both give "6 dB".
    return general (std::floor (v > 0.5 ? 240.0 * v - 120.0 : 120.0 - 240.0 * v) * 0.1) + " dB";
}

juce::String tiltQ (double x)
{
    return general (std::floor ((0.52 * unit (x) + 0.38) * 100.0) * 0.01);
}
juce::String delayTime (double x, bool synced)
{
    const double v = unit (x);
    if (synced)
    {
        // Single precision, as the engines pick their note; the last note has the last 1/15.
        const int i = juce::jlimit (0, 7, (int) ((float) v * 7.5f));
        static const juce::SharedResourcePointer<TimeData> notes;
        return notes->straightNoteLabel (i);
    }
    // The same free range as repeatDuration(), 30 to 1000 ms, in whole milliseconds.
    return general (std::floor (fastExpLogRange (v, 0.03, 1.0) * 1000.0)) + " ms";
}

juce::String delayOffset (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String (60.0 * v - 30.0, 1) + " %";
}

juce::String feedbackAmount (double x)
{
    return general (std::floor (120.0 * unit (x)));
}

juce::String paddedFrequency (double x)
{
    // The mapping runs in hundredths of a hertz and is scaled back before the cut, for a range of
    // 80 to 14000 Hz. The highest number has five digits, the width padded to below.
    const double v = std::floor (std::exp (std::log (8000.0) + (std::log (1400000.0) - std::log (8000.0)) * unit (x)) * 0.01);
    // Padded so the unit stays in one column whatever the number.
    return juce::String ((int) v).paddedRight (' ', 5) + "Hz";
}

juce::String tuneSemitones (double x)
{
    const double v = unit (x);
    // Cut towards zero, giving -24 to 24; the plus follows the position, so slightly above the
    // centre reads "+0 st".
    return juce::String (v > 0.5 ? "+" : "") + juce::String ((int) (49.0 * v - 24.5)) + " st";
}

juce::String fineCents (double x)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String ((int) (101.0 * v - 50.5)) + " cent";
}

juce::String grainLength (double x)
{
    return linearOneDecimal (x, 145.0, 5.0, " ms");
}

float pitchTotal (double tune, double fine)
{
    // The coarse part is cut to whole semitones as in tuneSemitones(), but the fine part keeps its
    // fraction, up to 0.505 either way. With both at 0.75 the sum is 12 + 0.2525, which
    // pitchReadout() shows as "+12.25 st".
    return (float) (int) (49.0 * unit (tune) - 24.5) + (float) (1.01 * unit (fine) - 0.505);
}

juce::String pitchReadout (float semitones)
{
    semitones = readoutValue (semitones);
    return juce::String (semitones > 0.0f ? "+" : "") + juce::String (semitones, 2) + " st";
}
} // namespace fxtext

namespace fxtext
{
juce::String percentOf (double x, double k)
{
    return juce::String (juce::roundToInt (k * unit (x))) + " %";
}

juce::String signedSteps (double x, double a, double b, double step, const juce::String& unit_, bool plus)
{
    const double v = unit (x);
    // a and b count steps, not units: a = 2400, b = 1200 and step = 0.01 span -12 to 12, and 0.75
    // gives 600 steps, so "+6". Negative values are floored away from zero.
    return juce::String (plus && v > 0.5 ? "+" : "") + general (std::floor (a * v - b) * step) + unit_;
}

juce::String signedHundredths (double x, double a, double b, const juce::String& u)
{
    return signedSteps (x, a, b, 0.01, u);
}

juce::String signedOneDecimal (double x, double a, double b, const juce::String& u)
{
    const double v = unit (x);
    return juce::String (v > 0.5 ? "+" : "") + juce::String (a * v - b, 1) + u;
}

juce::String centredOneDecimal (double x, double a, double b, const juce::String& u)
{
    // signedOneDecimal() would write "0.0" at the centre of a symmetric range.
    if (unit (x) == 0.5)
        return "0" + u;
    return signedOneDecimal (x, a, b, u);
}

namespace
{
// gap is the text between number and unit, so callers choose "1 kHz" or "1kHz".
juce::String kiloHertz (double f, const juce::String& gap)
{
    return general (std::floor (f * 0.1) * 0.01) + gap + "kHz";
}
} // namespace

juce::String frequency (double x, double lo, double hi)
{
    const double f = logMap (x, lo, hi);
    if (f < 100.0)
        return general (std::floor (100.0 * f) * 0.01) + " Hz";
    if (f < 1000.0)
        return general (std::floor (10.0 * f) * 0.1) + " Hz";
    return kiloHertz (f, " ");
}

juce::String oneDecimalFrequency (double x, double lo, double hi)
{
    const double f = logMap (x, lo, hi);
    if (f < 1000.0)
        return general (std::floor (10.0 * f) * 0.1) + " Hz";
    return kiloHertz (f, " ");
}

juce::String plainFrequency (double x, double lo, double hi)
{
    return juce::String (logMap (x, lo, hi), 1) + "Hz";
}

juce::String time (double t)
{
    // t is in seconds; a negative or non-finite time reads "0 ms".
    if (! std::isfinite (t) || t < 0.0)
        t = 0.0;
    if (t < 1.0)
        return general (std::floor (10000.0 * t) * 0.1) + " ms";
    return general (std::floor (100.0 * t) * 0.01) + " s";
}

juce::String linearOneDecimal (double x, double a, double b, const juce::String& u)
{
    return juce::String (a * unit (x) + b, 1) + u;
}

juce::String syncedNote (double x, NoteList list, float f, int o)
{
    static const juce::SharedResourcePointer<TimeData> notes;
    // f sets how many steps the travel has and o shifts them along the list: 0.5 with f = 15.5 and
    // o = 2 gives 7 + 2 = 9. The clamp below uses the size of the chosen list, so an oversized f
    // or o repeats an end label instead of leaving the list.
    const int step = (int) ((float) unit (x) * f);
    switch (list)
    {
        case NoteList::syncedRates:
            return notes->syncedRateLabel (juce::jlimit (0, TimeData::numSyncedRates - 1, step + o));
        case NoteList::straight:
            return notes->straightNoteLabel (juce::jlimit (0, TimeData::numStraightNotes - 1, step + o));
        case NoteList::mixed:
            return notes->mixedNoteLabel (juce::jlimit (0, TimeData::numMixedNotes - 1, step + o));
    }
    return {};
}

juce::String semitones (double x)
{
    // Here the plus follows the resulting number: 0.505 gives 0.245, cut to 0, and reads "0 st",
    // where tuneSemitones() writes "+0 st".
    const int n = (int) (49.0 * unit (x) - 24.5);
    return juce::String (n > 0 ? "+" : "") + juce::String (n) + " st";
}

juce::String limiterThreshold (double x)
{
    // Counts tenths of a decibel from -60 to 0, so the range is -6 to 0 dB and 0.5 reads "-3 dB".
    return general (std::floor (60.0 * unit (x) - 60.0) * 0.1) + " dB";
}

juce::String limiterRelease (double x)
{
    // Milliseconds from 0.1 to 3001. Halfway 256^0.5 is 16, which gives 15 / 255 * 3000.9 + 0.1,
    // about 176.62, shown as "176.6 ms".
    const double t = (std::exp (unit (x) * std::log (256.0)) - 1.0) / 255.0 * 3000.9 + 0.1;
    double shown = std::floor (t);
    if (t < 100.0)
        shown = std::floor (100.0 * t) * 0.01;
    else if (t < 1000.0)
        shown = std::floor (10.0 * t) * 0.1;
    return general (shown) + " ms";
}

juce::String ringFrequency (double x)
{
    // Four decades from 1 Hz to 10 kHz, cut to whole hertz first: 0.6 gives 251.19 and reads "251
    // Hz".
    const double f = std::floor (std::pow (10.0, std::log10 (1.0) + (std::log10 (10000.0) - std::log10 (1.0)) * unit (x)));
    if (f < 1000.0)
        return general (std::floor (10.0 * f) * 0.1) + " Hz";
    return kiloHertz (f, " ");
}

juce::String bassMonoFrequency (double x)
{
    // The surplus in both limits survives the floor, so the ends read "50 Hz" and "500 Hz".
    const double f = logMap (x, 50.09, 500.1);
    return general (f < 100.0 ? std::floor (10.0 * f) * 0.1 : std::floor (f)) + " Hz";
}

juce::String coarseShift (double x)
{
    const double v = unit (x);
    if (v == 0.5)
        return "0 Hz";
    const double a = v > 0.5 ? 2.0 * v - 1.0 : 1.0 - 2.0 * v;
    const juce::String sign (v > 0.5 ? "+" : "-");
    // The shift starts at 1 Hz right beside the centre and grows with the distance a: 0.75 gives a
    // = 0.5, about 183.76, and reads "+183.7Hz". At full travel it is about 1000.06, just enough
    // for "1kHz".
    const double b = fastExpCurve20 (a) * 1000.1 + 1.0;
    if (b < 100.0)
        return sign + general (std::floor (100.0 * b) * 0.01) + "Hz";
    if (b < 1000.0)
        return sign + general (std::floor (10.0 * b) * 0.1) + "Hz";
    return sign + kiloHertz (b, {});
}

float readoutValue (float v) noexcept
{
    // Also drops the sign of a negative zero, which would print as "-0.00".
    return std::isfinite (v) && v != 0.0f ? v : 0.0f;
}

juce::String hertzReadout (float v)
{
    // Comes before the sign test, so a non-finite value prints as "0.0 Hz" without a plus.
    v = readoutValue (v);
    return juce::String (v > 0.0f ? "+" : "") + juce::String ((double) v, 1) + " Hz";
}
} // namespace fxtext

// synced matters to the flanger, tremolo and phaser rates, the tape stop time, the repeat duration
// and the delay time; the other rules ignore it. x may be out of range or non-finite, as the rules
// clamp it themselves.
juce::String applyTextRule (TextRule rule, double x, bool synced)
{
    using namespace fxtext;
    switch (rule)
    {
        case TextRule::none: return general (unit (x));
        case TextRule::percent: return percent (x);
        case TextRule::dynThreshold: return dynThreshold (x);
        case TextRule::gateRatio: return gateRatio (x);
        case TextRule::gateAttack: return gateAttack (x);
        case TextRule::gateRelease: return gateRelease (x);
        case TextRule::compRatio: return compRatio (x);
        case TextRule::compOutGain: return compOutGain (x);
        case TextRule::compAttack: return compAttack (x);
        case TextRule::compRelease: return compRelease (x);
        case TextRule::chorusRate: return freeRate (x, 0.1, 4.9);
        case TextRule::flangerRate: return synced ? syncedRate (x) : freeRate (x, 0.05, 9.95);
        // The free limits are low and span, so these give 0.05 to 20 Hz.
        case TextRule::tremoloRate: return synced ? syncedRate (x) : freeRate (x, 0.05, 19.95);
        case TextRule::triChorusRate: return freeRate (x, 0.1, 6.9);
        case TextRule::signedPercent: return signedPercent (x);
        case TextRule::tapeStopTime: return tapeStopTime (x, synced);
        case TextRule::phaserRate: return synced ? syncedRate (x) : freeRate (x, 0.05, 39.95);
        case TextRule::vibratoRate: return freeRate (x, 0.1, 9.9);
        case TextRule::centre: return centreFrequency (x);
        case TextRule::highPass: return highPass (x);
        case TextRule::lowPass: return lowPass (x);
        case TextRule::wideLowPass: return wideLowPass (x);
        case TextRule::chorusDelay: return chorusDelay (x);
        case TextRule::gain: return gain (x);
        case TextRule::plainAmount: return plainAmount (x);
        case TextRule::signedAmount: return signedAmount (x);
        case TextRule::roundedSignedAmount: return roundedSignedAmount (x);
        case TextRule::haasDelay: return haasDelay (x);
        case TextRule::filterCutoff: return filterCutoff (x);
        case TextRule::biquadQ: return biquadQ (x);
        case TextRule::truncatedPercent: return truncatedPercent (x);
        case TextRule::envelopeAttack: return envelopeAttack (x);
        case TextRule::envelopeHold: return envelopeHold (x);
        case TextRule::envelopeDecay: return envelopeDecay (x);
        case TextRule::flooredAmount: return flooredAmount (x);
        case TextRule::compactGain: return compactGain (x);
        case TextRule::repeatDuration: return repeatDuration (x, synced);
        case TextRule::playSpeed: return playSpeed (x);
        case TextRule::volume: return volume (x);
        case TextRule::pan: return pan (x);
        // As in filterCutoff(), the frequency limits here lie a little above the marks to be
        // shown, so that the floor leaves "20 Hz" and "5 kHz" at the ends.
        case TextRule::repeatHighPass: return tenthsFrequency (x, 20.05, 5001.0);
        case TextRule::repeatLowPass: return tenthsFrequency (x, 50.05, 20001.0);
        case TextRule::preDelay: return preDelay (x);
        case TextRule::reverbHighPass: return finerFrequency (x, 20.01, 1300.0);
        case TextRule::reverbLowPass: return finerFrequency (x, 300.01, 20000.1);
        case TextRule::releaseTime: return releaseTime (x);
        case TextRule::reverbGain: return reverbGain (x);
        case TextRule::eqGain: return eqGain (x);
        case TextRule::eqLowFrequency: return finerFrequency (x, 25.001, 500.01);
        case TextRule::eqMidFrequency: return finerFrequency (x, 220.0, 5500.9);
        case TextRule::eqHighFrequency: return finerFrequency (x, 1500.0, 16000.9);
        case TextRule::tiltCentre: return tiltCentre (x);
        case TextRule::tiltAmount: return tiltAmount (x);
        case TextRule::tiltQ: return tiltQ (x);
        case TextRule::delayTime: return delayTime (x, synced);
        case TextRule::delayOffset: return delayOffset (x);
        case TextRule::feedbackAmount: return feedbackAmount (x);
        case TextRule::feedbackHighPass: return tenthsFrequency (x, 20.05, 1200.0);
        case TextRule::feedbackLowPass: return tenthsFrequency (x, 500.05, 20001.0);
        case TextRule::paddedFrequency: return paddedFrequency (x);
        case TextRule::tuneSemitones: return tuneSemitones (x);
        case TextRule::fineCents: return fineCents (x);
        case TextRule::grainLength: return grainLength (x);
    }
    // Reached by a value outside the cases above. With no default label, compilers can warn when a
    // new rule is missing from the switch.
    return {};
}
