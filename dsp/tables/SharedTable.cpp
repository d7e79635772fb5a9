// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/SharedTable.h"

#include "dsp/blocks/FastExp.h"

#include <cmath>

namespace
{
// Builds the forty parameter curves and the 128 note names once, in the constructor, so that
// readers only look values up through the header's accessors. The curves come in two groups:
// hand-written formulas first, then exponential sweeps generated from a table of limits, and a
// curve's number is its place in that sequence. The host type affects only the octave numbers in
// the note names. Apart from this, two static functions work on modulation source ids:
// modSourceExists first maps an id to its unit through sourceUnitId, then looks for that unit in a
// text list.
float signOf (float x) noexcept { return x >= 0.0f ? 1.0f : -1.0f; }

// (base^x - 1) / (base - 1): 0 at 0, 1 at 1.
float expTaper (float base, float x) noexcept
{
    // The base must be positive and not 1, or the division is by zero. With base 300, x = 0.5
    // gives (17.32 - 1) / 299 = 0.055, so half the knob covers only the lowest twentieth of the
    // range.
    return (std::pow (base, x) - 1.0f) / (base - 1.0f);
}

// (2^(k x) - 1) / (2^k - 1), the step-shape bends.
float bend (float k, float x) noexcept
{
    // The sign of k picks the side of the diagonal: at x = 0.5, k = 5.3 gives about 0.14 and k =
    // -5.3 about 0.86. k = 0 would divide zero by zero.
    return (std::pow (2.0f, k * x) - 1.0f) / (std::pow (2.0f, k) - 1.0f);
}

struct Sweep
{
    // Both limits must be above zero, because the constructor takes their logarithms.
    float lo, hi;
};

// In curve order: the first pair is curve 25, the last is curve 39. The static_assert in the
// constructor checks the count, not the order.
constexpr Sweep sweeps[] = {
    { 20.0f, 1000.0f },  { 20.0f, 1200.0f },  { 20.0f, 800.0f },   { 20.0f, 1500.0f },  { 20.0f, 1300.0f },
    { 20.0f, 5000.0f },  { 500.0f, 21000.0f }, { 500.0f, 20000.0f }, { 800.0f, 20000.0f }, { 1000.0f, 20000.0f },
    { 100.0f, 21000.0f }, { 300.0f, 20000.0f }, { 50.0f, 20000.0f },  { 50.0f, 12000.0f },  { 50.0f, 500.0f },
};

const char* const pitchClasses[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
} // namespace

// The other constructor does all the work, so a table built for a named host differs from this one
// only in its note names.
SharedTable::SharedTable() : SharedTable (juce::PluginHostType().type) {}

SharedTable::SharedTable (juce::PluginHostType::HostType host)
{
    using F = std::function<float (float)>;
    // The position in this list is the curve number. Too few entries would still compile and leave
    // empty functions at the end, so keep it in step with numFirstCurves.
    const F first[numFirstCurves] = {
        [] (float x) { return expTaper (300.0f, x) * 19.99f + 0.01f; },
        [] (float x) { return expTaper (300.0f, x) * 9.99f + 0.01f; },
        [] (float x) { return expTaper (300.0f, x) * 63.99f + 0.01f; },
        [] (float x) { return expTaper (600.0f, x) * 0.4999f + 0.0001f; },
        [] (float x) { return expTaper (40.0f, x) * 0.9999f + 0.0001f; },
        [] (float x) { return expTaper (600.0f, x) * 0.995f + 0.005f; },
        [] (float x) { return expTaper (10.0f, x) * 0.99f + 0.01f; },
        [] (float x) { return 1.0f - x; },
        [] (float x) { return 1.0f - bend (-5.3f, x); },
        [] (float x) { return 1.0f - bend (5.3f, x); },
        [] (float x) { return x; },
        [] (float x) { return bend (5.3f, x); },
        [] (float x) { return bend (-5.3f, x); },
        [] (float x) {
            // Squaring loses the sign, so it is put back before the shift to 0..1: -1 gives 0,
            // -0.5 gives 0.375, 0 gives 0.5 and 1 gives 1.
            const double d = x;
            return (float) (((d >= 0.0 ? 1.0 : -1.0) * d * d + 1.0) * 0.5);
        },
        [] (float x) { return std::sqrt (x); },
        [] (float x) {
            // Both halves meet at 0.67 at x = 0.5, which is never a sample point.
            const float y = x < 0.5f ? 1.0f - std::pow (2.0f * x, 3.0f) : std::pow (2.0f * x - 1.0f, 3.0f);
            // The halves are not mirror images: x = 0.25 gives y = 0.875 and about 1.25, while x =
            // 0.75 gives y = 0.125 and about 0.753.
            return 0.67f + 0.6633333f * y;
        },
        [] (float x) { return std::pow (x, 1.8f); },
        [] (float x) { return 3.0f * x * x - 2.0f * x * x * x; },
        [] (float x) { return expTaper (300.0f, x); },
        [] (float x) { return fastExpCurve20 (x); },
        [] (float x) { return expTaper (6.0f, x) * 0.375f + 0.005f; },
        [] (float x) { return signOf (x) * std::pow (std::abs (x), 0.95f); },
        [] (float x) { return signOf (x) * std::pow (std::abs (x), 2.3f); },
        [] (float x) { return std::pow (x, 2.1f); },
        [] (float x) { return expTaper (64.0f, x) * 4.9f + 0.1f; },
    };

    for (int k = 0; k < numFirstCurves; ++k)
    {
        // These numbers must follow their formulas if the list is reordered. A formula such as the
        // square root of curve 14 has no real value for the negative inputs of a bipolar range.
        const bool bipolar = k == 13 || k == 21 || k == 22;
        firstCurves[(size_t) k].initialise (first[k], bipolar ? -1.0f : 0.0f, 1.0f);
    }

    // The host cannot change while the table is built, so one query serves all notes.
    const int shift = octaveShiftForHost (host);
    for (int n = 0; n < numNotes; ++n)
        noteNames[(size_t) n] = midiNoteName (n, shift);

    static_assert (std::size (sweeps) == numCurves - numFirstCurves);
    for (size_t k = 0; k < frequencyCurves.size(); ++k)
    {
        const float logLo = std::log (sweeps[k].lo);
        const float logHi = std::log (sweeps[k].hi);
        // Linear in the logarithm, which equals lo (hi / lo)^x: curve 25 at x = 0.5 gives sqrt (20
        // * 1000), about 141 Hz. The logarithms are captured by value, since they are locals of
        // this loop.
        frequencyCurves[k].initialise ([logLo, logHi] (float x) { return std::exp (logLo + (logHi - logLo) * x); },
                                       0.0f, 1.0f);
    }
}

int SharedTable::octaveShiftForHost (juce::PluginHostType::HostType host) noexcept
{
    switch (host)
    {
        case juce::PluginHostType::FruityLoops:
            // Note 60 reads as C5 here, and as C4 with the shift of 1 below.
            return 0;
        case juce::PluginHostType::AvidProTools:
        case juce::PluginHostType::CakewalkSonar8:
        case juce::PluginHostType::CakewalkSonarGeneric:
        case juce::PluginHostType::CakewalkByBandlab:
        case juce::PluginHostType::Reaper:
            return 1;
        default:
            return 2;
    }
}

juce::String SharedTable::midiNoteName (int note, int octaveShift)
{
    // Floor division and a non-negative class, so that any int gives a well-formed name.
    const int pitchClass = ((note % 12) + 12) % 12;
    // Taking the pitch class off first makes the division exact, so it also rounds down for
    // negative notes: -1 has class 11 and (-1 - 11) / 12 = -1. The 64-bit type keeps the
    // subtraction from overflowing near the lowest int.
    const auto octave = ((juce::int64) note - pitchClass) / 12 - octaveShift;
    // The minus sign goes before the letter, so only the magnitude is printed after it: note 1
    // with shift 2 has octave -2 and reads "-C#2".
    return juce::String (octave < 0 ? "-" : "") + pitchClasses[pitchClass] + juce::String (std::abs (octave));
}

int SharedTable::sourceUnitId (int sourceId) noexcept
{
    // The last three digits carry over: 12005 % 1000 + 11000 = 11005.
    if (sourceId >= 12000 && sourceId <= 12999)
        return sourceId % 1000 + 11000;
    if (sourceId >= 16000 && sourceId <= 16999)
        return sourceId % 1000 + 15000;
    return sourceId;
}

bool SharedTable::modSourceExists (const juce::ValueTree& masterTree, const juce::Identifier& listProperty, int sourceId)
{
    sourceId = sourceUnitId (sourceId);

    // Answered before the list is read, so these ids exist even when the property is missing or
    // empty.
    if (sourceId >= 20000 && sourceId <= 20999)
        return true;

    const auto list = masterTree.getProperty (listProperty).toString();
    if (list.isEmpty())
        return false;

    juce::StringArray tokens;
    // Drops four characters, the length of "MOD:", whatever they are, so the list must carry that
    // prefix. With "MOD:11005 15002", source 12005 is found as 11005.
    tokens.addTokens (list.substring (4), " \t\r\n", {});
    for (const auto& token : tokens)
        if (token.isNotEmpty() && token.getIntValue() == sourceId)
            return true;

    return false;
}
