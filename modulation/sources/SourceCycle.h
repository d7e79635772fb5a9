// Helpers of the per-block cycle that the LFO and random sources share: knob clamping,
// the output-level ramp and small block helpers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/TempoSync.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace zvsrc
{
using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

constexpr float knobLow = 1.0e-7f;
constexpr float knobHigh = 0.9999999f;

inline float clampKnob (float x) noexcept
{
    return juce::jlimit (knobLow, knobHigh, std::isnan (x) ? knobLow : x);
}

// Output-level ramp length: 512 samples at every rate of 8 kHz and above.
inline int levelRampSamples (double sampleRate) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 0.0;
    return (int) std::floor (512.0 / juce::jmax (sr, 8000.0) * sr);
}

// Multiplies the block by the level: per sample while the ramp moves, else at once
// (skipped when the level is exactly 1).
inline void applyLevel (float* x, int n, LinearRamp& level) noexcept
{
    if (level.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            x[i] *= level.getNextValue();
        return;
    }
    const float g = level.getCurrentValue();
    if (g != 1.0f)
        juce::FloatVectorOperations::multiply (x, g, n);
}

// The increment of the phasor's last steady block, which re-aligns a synced phase. Right
// after a reset there was no such block yet; the target increment stands in, so a
// transport start at any position is aligned from its first block.
template <typename Phasor>
inline float steadyIncrement (const Phasor& phasor) noexcept
{
    const float lane = phasor.laneIncrement[0];
    return lane > 0.0f ? lane : phasor.increment.getTargetValue();
}

inline float fracToward0 (float x) noexcept
{
    return x - std::trunc (x);
}

inline double fracToward0 (double x) noexcept
{
    return x - std::trunc (x);
}
// Puts a source's phase where the host position says: a synced cycle follows the beats
// exactly; a free one, when asked, starts where it would stand had it run since beat 0
// (plus a lead in beats). A non-finite position changes nothing.
template <typename Phasor>
inline void alignPhaseToHost (Phasor& phasor, bool synced, float ppq, bool alignFree, double leadBeats) noexcept
{
    if (! std::isfinite (ppq))
        return;
    // Beats times cycles per beat can be large; double keeps the fraction exact enough.
    const double a = std::abs ((double) ppq);
    if (synced)
        phasor.phase = (float) fracToward0 (a * (double) steadyIncrement (phasor) * (double) phasor.samplesPerBeat);
    else if (alignFree && ppq >= 0.0f)
        phasor.phase = (float) fracToward0 ((a + leadBeats) * (double) phasor.increment.getTargetValue()
                                            * (double) phasor.samplesPerBeat);
}

} // namespace zvsrc
