// The value texts of the effect panels: pure functions of a knob's normalised value, in
// double precision. Whatever a state file holds, the value is made finite and kept in
// 0..1 before any whole-number conversion, so a text is always one of the panel's own.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace fxtext
{
// NaN and infinities read 0; everything else is kept in 0..1.
double unit (double x) noexcept;

// [4/4] Pade approximation of exp, as the engines' own curves use it.
double padeExp (double f) noexcept;
// Logarithmic map of 0..1 onto lo..hi through padeExp.
double fastExpLogRange (double x, double lo, double hi) noexcept;
// 0..1 onto 0..1 exponentially: (E(x ln 20) - 1) / 19.
double fastExpCurve20 (double x) noexcept;

// Up to six significant digits, no trailing zeros and no trailing point ("2", "1.23").
juce::String general (double v);

juce::String percent (double x);                               // "40 %", halves to even
juce::String freeRate (double x, double low, double span);     // "0.97 Hz"
juce::String syncedRate (double x);                            // "1", "1/64"
juce::String centreFrequency (double x);                       // "1 kHz", "455.6 Hz"
juce::String highPass (double x);                              // "20.0Hz"
juce::String lowPass (double x);                               // "20000.0Hz"
juce::String wideLowPass (double x);                           // "500.0Hz" .. "21000.0Hz"
juce::String chorusDelay (double x);                           // "2.7 ms"
juce::String gain (double x);                                  // "+6.0 dB"
juce::String plainAmount (double x);                           // "50"
juce::String signedAmount (double x);                          // "+50", "0", "-100"
juce::String haasDelay (double x);                             // "L: 20 ms", "---"
juce::String filterCutoff (double x);                          // "20 Hz", "664.1 Hz", "22 kHz"
juce::String truncatedPercent (double x);                      // "30%", 0.999 -> "99%"
juce::String biquadQ (double x);                               // "0.1" .. "10.0"
// The dual comb's delay: 1 .. 35 ms, or 1 .. 300 ms in the long range, cut to hundredths.
juce::String combDelay (double x, bool longRange);             // "3.6 ms", "23.94 ms"

// The delay section of the delay panels.
juce::String delayTime (double x, bool synced);                // "206 ms" (30 .. 1000), or "1/8"
juce::String delayOffset (double x);                           // "-30.0 %" .. "+30.0 %"
juce::String feedbackAmount (double x);                        // floor(120 x): "41", "120"
juce::String feedbackHighPass (double x);                      // "20 Hz" .. "1.2 kHz"
juce::String feedbackLowPass (double x);                       // "500 Hz" .. "20 kHz"
juce::String duckRelease (double x);                           // "141.9 ms", "1.5 s"
// The filter delay's filter: 80 .. 14000, padded to five characters, then "Hz".
juce::String paddedFrequency (double x);                       // "1058 Hz", "80   Hz", "14000Hz"
juce::String flooredAmount (double x);                         // floor(100 x): "89", "100"
// Pitch in whole semitones and cents, the grain length, and the pitch read-out.
juce::String tuneSemitones (double x);                         // "-24 st" .. "0 st" .. "+24 st"
juce::String fineCents (double x);                             // "-50 cent" .. "+0 cent" .. "+50 cent"
juce::String grainLength (double x);                           // "5.0 ms" .. "150.0 ms"
// Tune's whole semitones plus Fine's -0.505 .. +0.505, in single precision.
float pitchTotal (double tune, double fine);
juce::String pitchReadout (float semitones);                   // "+24.50 st", "0.00 st", "-0.25 st"
// "155.1 Hz" below 1 kHz, "9.56 kHz" above, both cut (never rounded up).
juce::String truncatedFrequency (double f);
// The parameterised rules. x is made finite and kept in 0..1 first; "default formatting"
// is general() above; a "+" appears only where a rule writes one.
juce::String percentOf (double x, double k);                                  // roundToInt (k x) " %"
// "+" when x > 0.5 (if plus), then floor (a x - b) * step: signed hundredths with step 0.01.
juce::String signedSteps (double x, double a, double b, double step, const juce::String& unit, bool plus = true);
juce::String signedHundredths (double x, double a, double b, const juce::String& unit);
juce::String signedOneDecimal (double x, double a, double b, const juce::String& unit); // "+6.0 dB", "0.0 dB"
juce::String centredOneDecimal (double x, double a, double b, const juce::String& unit); // "0 dB" at exactly 0.5
juce::String pan (double x);                                                  // "C", "L: 100", "R: 99"
juce::String frequency (double x, double lo, double hi);                      // "55.57 Hz", "161.2 Hz", "1 kHz"
juce::String oneDecimalFrequency (double x, double lo, double hi);            // "55.5 Hz", "1.2 kHz"
juce::String plainFrequency (double x, double lo, double hi);                 // "20.0Hz"
juce::String time (double seconds);                                           // "12.5 ms", "1.25 s"
juce::String linearOneDecimal (double x, double a, double b, const juce::String& unit); // "92.0 ms"
enum class NoteList { syncedRates, straight, mixed };
// The label at clamp ((int) (f x) + o, 0, n - 1), f x in single precision.
juce::String syncedNote (double x, NoteList list, float f, int o);

// The rules of single panels.
// The pitch shifter's Tune: unlike tuneSemitones, "+" only on a whole semitone above 0.
juce::String semitones (double x);          // "-24 st" .. "0 st" .. "+24 st"
juce::String limiterThreshold (double x);   // "-6 dB" .. "0 dB", cut down to tenths
juce::String limiterRelease (double x);     // "0.1 ms" .. "3001 ms"
juce::String ringFrequency (double x);      // "1 Hz" .. "10 kHz"
juce::String bassMonoFrequency (double x);  // "50 Hz" .. "500 Hz"
juce::String coarseShift (double x);        // "0 Hz", "+1.03Hz", "-44.19Hz", "+1kHz"

// Live read-outs (with pitchReadout above): a value that is not finite shows as 0.
float readoutValue (float v) noexcept;
juce::String hertzReadout (float v);        // "+12.5 Hz", "0.0 Hz"
} // namespace fxtext

// The rule a table row names for its value text.
enum class TextRule
{
    none,
    percent,
    chorusRate,   // 0.1 .. 5 Hz
    phaserRate,   // 0.05 .. 40 Hz, or a note value while synced
    vibratoRate,  // 0.1 .. 10 Hz
    centre,       // 100 Hz .. 12 kHz
    highPass,     // 20 .. 1000 Hz
    lowPass,      // 800 .. 20000 Hz
    wideLowPass,  // 500 .. 21000 Hz
    chorusDelay,  // 2 .. 20 ms
    gain,         // -12 .. +12 dB
    plainAmount,  // 0 .. 100
    signedAmount, // -100 .. +100
    haasDelay,    // L: 40 ms .. --- .. R: 40 ms
    filterCutoff, // 20 Hz .. 22 kHz, logarithmic
    biquadQ,      // 0.1 .. 10, linear
    truncatedPercent, // "30%", never rounded up
    delayTime,        // 30 .. 1000 ms, or a straight note value while synced
    delayOffset,      // -30.0 % .. +30.0 %
    feedbackAmount,   // 0 .. 120
    feedbackHighPass, // 20 Hz .. 1.2 kHz
    feedbackLowPass,  // 500 Hz .. 20 kHz
    duckRelease,      // 20 ms .. 1.5 s
    paddedFrequency,  // "80   Hz" .. "14000Hz"
    flooredAmount,    // 0 .. 100, never rounded up
    tuneSemitones,    // -24 .. +24 st
    fineCents,        // -50 .. +50 cent
    grainLength       // 5.0 .. 150.0 ms
};

// The text of a rule; synced selects the note values of a synced rate.
juce::String applyTextRule (TextRule rule, double x, bool synced = false);
