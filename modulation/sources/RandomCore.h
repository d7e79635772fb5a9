// The random source's signal: a new random value once per period of a free or
// tempo-synced rate, held or glided to over one period, shifted when bipolar,
// smoothed by a one-pole low-pass and scaled by the level ramp. Not clipped.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "dsp/tables/SharedTable.h"
#include "modulation/sources/ModSourceParams.h"
#include "modulation/sources/OnePoleSmoother.h"
#include "modulation/sources/SourceCycle.h"

#include <vector>

// Modulation sums of the rate, smooth and level knobs for this block.
struct RndModSums
{
    float rate = 0.0f, smooth = 0.0f, level = 0.0f;
};

class RandomCore
{
public:
    // Samples that must pass after a draw before the next one.
    static constexpr int holdOffSamples = 512;

    RandomCore(); // randomly seeded
    explicit RandomCore (juce::int64 seed);
    // Renders repeatable from here on (tests).
    void seed (juce::int64 s) noexcept { random.setSeed (s); }

    void prepare (double sampleRate, int maxBlock);
    // Display values, smoother, phase and phasor lanes cleared, ramps snapped, output
    // cleared; the held value, the previous phase and the hold-off count are kept.
    void reset() noexcept;
    // No step counters to rewind: a synced phase follows the host every playing block.
    void restart() noexcept {}

    // Renders n samples (at most maxBlock) and returns output[min(n - 1, 35)];
    // with the unit off, an all-zero block and 0.
    float process (const RndParams& params, const RndModSums& sums, float bpm, float ppq,
                   bool isPlaying, int n) noexcept;

    void syncToHost (const RndParams& params, float ppq, bool force) noexcept;

    const float* output() const noexcept { return out.data(); }
    float* output() noexcept { return out.data(); } // the engine's output views it
    float phase() const noexcept { return displayPhase; }     // display + 50
    float display() const noexcept { return displayValue; }   // display + 51
    float held() const noexcept { return heldValue; }
    int holdOffCount() const noexcept { return holdOff; }
    // Index within the last block where a new value began, or -1 when none was drawn.
    int lastDrawIndex() const noexcept { return drawIndex; }
    int glideLength() const noexcept { return glideSamples; }
    bool isBipolar() const noexcept { return wasBipolar; } // as read for the last block
    float incrementTarget() const noexcept { return phasor.increment.getTargetValue(); }
    const OnePoleSmoother& getSmoother() const noexcept { return smoother; }

    bool alignPending = true; // never cleared here: a free phase is re-aligned only when forced

private:
    void align (bool synced, float rateBase, float ppq, bool force) noexcept;
    float rateFromKnob (bool synced, float x, bool clampRange) const noexcept;
    void fill (float* o, int from, int to, bool glideOn) noexcept;

    SharedTablePtr sharedTable;
    SmoothPhasor phasor;
    OnePoleSmoother smoother;
    juce::Random random;
    zvsrc::LinearRamp glide, level;
    std::vector<float> out;
    float sampleRateF = 48000.0f;
    float hz = 1.0f;
    float previousPhase = 0.0f;
    float heldValue = 0.0f;
    float displayPhase = 0.0f;
    float displayValue = 0.0f;
    int holdOff = 0;
    int drawIndex = -1;
    int glideSamples = 0;
    bool wasBipolar = false;
};
