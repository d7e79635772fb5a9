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
juce::String signedPercent (double x);                         // "+70 %", "0 %", "-100 %"
// Tape stop: 50 .. 4000 ms, or the mixed note values "1/64" .. "1/1" while synced.
juce::String tapeStopTime (double x, bool synced);             // "447 ms", "1/6"
juce::String centreFrequency (double x);                       // "1 kHz", "455.6 Hz"
juce::String highPass (double x);                              // "20.0Hz"
juce::String lowPass (double x);                               // "20000.0Hz"
juce::String wideLowPass (double x);                           // "500.0Hz" .. "21000.0Hz"
juce::String chorusDelay (double x);                           // "2.7 ms"
juce::String gain (double x);                                  // "+6.0 dB"
juce::String plainAmount (double x);                           // "50"
juce::String signedAmount (double x);                          // "+50", "0", "-100"
juce::String roundedSignedAmount (double x);                   // "+21", "0", "-100", rounded
juce::String haasDelay (double x);                             // "L: 20 ms", "---"

// The dynamics panels. A(x) = (16^x - 1) / 15, B(x) = (1024^x - 1) / 1023 and
// C(x) = fastExpCurve20 (x) are read from 128-point tables, as the knobs have always shown them.
juce::String dynThreshold (double x);                          // "-60 dB" .. "-31.59 dB" .. "6 dB"
juce::String gateRatio (double x);                             // 1 + 9.01 A: "3.17  :  1"
juce::String gateAttack (double x);                            // 0.5 + 149.7 A ms: "3.32 ms"
juce::String gateRelease (double x);                           // 10 + 991 B ms: "28.12 ms", "1001 ms"
juce::String compRatio (double x);                             // 1 + 9.01 C: "2.64  :  1"
juce::String compOutGain (double x);                           // "-12 dB", "0 dB", "+6 dB"
juce::String compAttack (double x);                            // 1 + 499.6 C ms: "15.91 ms"
juce::String compRelease (double x);                           // 10 + 1191.5 C ms: "174.7 ms", "1200 ms"
juce::String filterCutoff (double x);                          // "20 Hz", "664.1 Hz", "22 kHz"
juce::String truncatedPercent (double x);                      // "30%", 0.999 -> "99%"
juce::String biquadQ (double x);                               // "0.1" .. "10.0"
// The dual comb's delay: 1 .. 35 ms, or 1 .. 300 ms in the long range, cut to hundredths.
juce::String combDelay (double x, bool longRange);             // "3.6 ms", "23.94 ms"

// Milliseconds: two decimals below 1, one below 100, whole from 100 up ("0.01 ms", "999 ms").
juce::String milliseconds (double ms);
juce::String envelopeAttack (double x);                        // 0.01 .. 300 ms
juce::String envelopeHold (double x);                          // 0.00 .. 999 ms
juce::String envelopeDecay (double x);                         // 0.05 .. 999 ms
juce::String flooredAmount (double x);                         // floor(100 x): "99" at 0.999
juce::String compactGain (double x);                           // "-12.0dB", "0.0dB", "+12.0dB"
// Recording time: a note value while synced, else 30 .. 1000 ms.
juce::String repeatDuration (double x, bool synced);           // "1/12", "121 ms"
juce::String playSpeed (double x);                             // "x0.25", "x1.0", "x4"
juce::String volume (double x);                                // "0" .. "200"
juce::String pan (double x);                                   // "L: 100", "C", "R: 100"
// exp(ln lo + (ln hi - ln lo) x) cut to tenths of a Hz, from 1 kHz on to hundredths of a kHz.
juce::String tenthsFrequency (double x, double lo, double hi); // "20 Hz", "316.6 Hz", "5 kHz"
// The same with hundredths below 100 Hz.
juce::String finerFrequency (double x, double lo, double hi);  // "20 Hz", "161.2 Hz", "1.3 kHz"
juce::String preDelay (double x);                              // "0 ms" .. "500 ms"
juce::String releaseTime (double x);                           // "20 ms" .. "1.5 s"
juce::String reverbGain (double x);                            // "-12 dB", "0 dB", "12 dB"
juce::String eqGain (double x);                                // "-10.0 dB" .. "+10.0 dB"
juce::String tiltCentre (double x);                            // "30.05 Hz" .. "12000.1 Hz"
juce::String tiltAmount (double x);                            // "0dB", "6 dB" (no sign)
juce::String tiltQ (double x);                                 // "0.38" .. "0.9"

// The delay section of the delay panels.
juce::String delayTime (double x, bool synced);                // "206 ms" (30 .. 1000), or "1/8"
juce::String delayOffset (double x);                           // "-30.0 %" .. "+30.0 %"
juce::String feedbackAmount (double x);                        // floor(120 x): "41", "120"
// The filter delay's filter: 80 .. 14000, padded to five characters, then "Hz".
juce::String paddedFrequency (double x);                       // "1058 Hz", "80   Hz", "14000Hz"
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
    dynThreshold, // -60 .. +6 dB
    gateRatio,    // 1 .. 10.01 : 1
    gateAttack,   // 0.5 .. 150.2 ms
    gateRelease,  // 10 .. 1001 ms
    compRatio,    // 1 .. 10 : 1
    compOutGain,  // -12 .. +12 dB in hundredths
    compAttack,   // 1 .. 500 ms
    compRelease,  // 10 .. 1200 ms
    chorusRate,   // 0.1 .. 5 Hz
    flangerRate,  // 0.05 .. 10 Hz, or a note value while synced
    tremoloRate,  // 0.05 .. 20 Hz, or a note value while synced
    triChorusRate, // 0.1 .. 7 Hz
    signedPercent, // -100 % .. +100 %, "+" above the centre
    tapeStopTime, // 50 .. 4000 ms, or 1/64 .. 1/1 while synced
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
    roundedSignedAmount, // -100 .. +100, rounded to the nearest
    haasDelay,    // L: 40 ms .. --- .. R: 40 ms
    filterCutoff, // 20 Hz .. 22 kHz, logarithmic
    biquadQ,      // 0.1 .. 10, linear
    truncatedPercent, // "30%", never rounded up
    envelopeAttack,   // 0.01 .. 300 ms
    envelopeHold,     // 0.00 .. 999 ms
    envelopeDecay,    // 0.05 .. 999 ms
    flooredAmount,    // 0 .. 100, cut
    compactGain,      // -12.0dB .. +12.0dB
    repeatDuration,   // 30 .. 1000 ms, or a note value while synced
    playSpeed,        // x0.25 .. x4
    volume,           // 0 .. 200
    pan,              // L: 100 .. C .. R: 100
    repeatHighPass,   // 20 Hz .. 5 kHz
    repeatLowPass,    // 50 Hz .. 20 kHz
    preDelay,         // 0 .. 500 ms
    reverbHighPass,   // 20 Hz .. 1.3 kHz
    reverbLowPass,    // 300 Hz .. 20 kHz
    releaseTime,      // 20 ms .. 1.5 s
    reverbGain,       // -12 dB .. 12 dB
    eqGain,           // -10.0 dB .. +10.0 dB
    eqLowFrequency,   // 25 .. 500 Hz
    eqMidFrequency,   // 220 Hz .. 5.5 kHz
    eqHighFrequency,  // 1.5 .. 16 kHz
    tiltCentre,       // 30.05 Hz .. 12000.1 Hz
    tiltAmount,       // 0dB .. 12 dB, unsigned
    tiltQ,            // 0.38 .. 0.9
    delayTime,        // 30 .. 1000 ms, or a straight note value while synced
    delayOffset,      // -30.0 % .. +30.0 %
    feedbackAmount,   // 0 .. 120
    feedbackHighPass, // 20 Hz .. 1.2 kHz
    feedbackLowPass,  // 500 Hz .. 20 kHz
    paddedFrequency,  // "80   Hz" .. "14000Hz"
    tuneSemitones,    // -24 .. +24 st
    fineCents,        // -50 .. +50 cent
    grainLength       // 5.0 .. 150.0 ms
};

// The text of a rule; synced selects the note values of a synced rate.
juce::String applyTextRule (TextRule rule, double x, bool synced = false);
