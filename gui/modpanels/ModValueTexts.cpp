// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/ModValueTexts.h"

#include "dsp/tables/SharedTable.h"
#include "dsp/tables/TimeData.h"
#include "modulation/sources/SeqCores.h"

#include <cmath>
#include <cstdio>

namespace valuetext
{
namespace
{
// A value taken from a widget or a state file: NaN reads 0, infinities are limited so
// that a floor or an int conversion stays defined.
double finite (double v) noexcept
{
    // Tested before the limit because every comparison with NaN is false, so jlimit would let it
    // through.
    if (std::isnan (v))
        return 0.0;
    return juce::jlimit (-1.0e9, 1.0e9, v);
}

// Floors towards minus infinity, so -0.5 reads "-1", not "0".
juce::String whole (double x) { return juce::String ((juce::int64) std::floor (finite (x))); }
} // namespace

juce::String shortForm (double x)
{
    x = finite (x);
    if (x == 0.0)
        x = 0.0; // drops the sign of -0
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.6g", x);
    return juce::String (buffer);
}

double freeRateHz (double v, double maxHz)
{
    v = finite (v);
    // At v = 0.5 and 20 Hz: 300^0.5 is 17.32, (17.32 - 1) / 299 is 0.0546, times 19.99 plus 0.01
    // gives 1.10 Hz. v is not limited to 0..1 here.
    return (std::exp (std::log (300.0) * v) - 1.0) / 299.0 * (maxHz - 0.01) + 0.01;
}

juce::String freeRateText (double v, double maxHz) { return juce::String (freeRateHz (v, maxHz), 2) + " Hz"; }

juce::String syncedRateText (const TimeData& labels, double v)
{
    return labels.syncedRateLabel (TimeData::syncedRateIndex ((float) finite (v)));
}

juce::String rateText (const TimeData& labels, double v, bool sync, double maxHz)
{
    return sync ? syncedRateText (labels, v) : freeRateText (v, maxHz);
}

juce::String seqRateText (const TimeData& labels, const SharedTable& curves, double v, bool sync)
{
    if (sync)
        return syncedRateText (labels, v);
    // Unlike finite(), infinities also read 0 here, and the position is held within 0..1 before
    // the curve lookup.
    const float x = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, (float) v) : 0.0f;
    return juce::String (freeStepRate (curves, x), 2) + " Hz";
}

juce::String gateLengthText (double v) { return whole (50.0 + 50.0 * finite (v)) + "%"; }

juce::String wholePercent (double v) { return whole (finite (v) * 100.0); }

juce::String morphText (double v)
{
    v = finite (v);
    // Each share is floored by itself, so the two can add up to 99: 0.335 gives 66 and 33.
    return whole ((1.0 - v) * 100.0) + "  |  " + whole (v * 100.0);
}

juce::String phaseDegrees (double v) { return whole (finite (v) * 360.0); }

juce::String inputGainText (double v)
{
    v = finite (v);
    // Negative gains bring their own sign; 0.75 gives "+12.0dB" and exactly 0.5 gives "0.0dB".
    return (v > 0.5 ? "+" : "") + juce::String (v * 48.0 - 24.0, 1) + "dB";
}

double cutoffHz (double v)
{
    v = finite (v);
    const double lo = std::log (20.05), hi = std::log (22001.0);
    // Interpolates between the logarithms, so the middle is the geometric mean: 0.5 gives about
    // 664.17 Hz.
    return std::exp (lo + (hi - lo) * v);
}

juce::String cutoffText (double v)
{
    const double f = cutoffHz (v);
    // The unit is chosen before rounding, and rounding goes down, so 999.96 Hz reads "999.9 Hz"
    // and never "1000 Hz".
    if (f < 1000.0)
        return shortForm (std::floor (f * 10.0) * 0.1) + " Hz";
    return shortForm (std::floor (f * 0.1) * 0.01) + " kHz";
}

juce::String thresholdText (double v)
{
    // Works in hundredths of a dB: 0.8727 gives -763.8, floored to -764, hence "-7.64 dB".
    // Flooring moves negative values away from zero.
    return shortForm (std::floor (finite (v) * 6000.0 - 6000.0) * 0.01) + " dB";
}

juce::String noteText (const SharedTable& names, double v)
{
    return names.noteName ((int) juce::jlimit (0.0, 127.0, finite (v)));
}

juce::String octaveRangeText (double v)
{
    // The cast drops the fraction before one is added, so 2.9 reads "3 oct".
    return juce::String ((int) juce::jlimit (-1.0e6, 1.0e6, finite (v)) + 1) + " oct";
}

juce::String ccText (double v) { return "CC " + juce::String ((int) juce::jlimit (0.0, 120.0, finite (v))); }
} // namespace valuetext
