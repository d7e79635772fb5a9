// The LFO source's signal: a phase at a free or tempo-synced rate read through two of
// the 40 wave shapes, crossfaded by the morph, shifted when bipolar, scaled by the
// level ramp and clipped. One call renders one block.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "dsp/tables/SharedTable.h"
#include "dsp/tables/WaveTables.h"
#include "modulation/sources/ModSourceParams.h"
#include "modulation/sources/SourceCycle.h"

#include <vector>

// Modulation sums of the rate, morph and level knobs for this block.
struct LfoModSums
{
    float rate = 0.0f, morph = 0.0f, level = 0.0f;
};

class LfoCore
{
public:
    LfoCore();

    // Allocates the block storage; phase 0, ramps snapped, level from 0.
    void prepare (double sampleRate, int maxBlock);
    // Phase 0, phasor lanes cleared, increment and level ramps snapped, output cleared.
    void reset() noexcept;
    // The LFO keeps no step counters: while the host plays a synced phase follows the
    // host position every block, so a jump back needs nothing further.
    void restart() noexcept {}

    // Renders n samples (at most maxBlock) and returns the value to publish,
    // output[min(n - 1, 35)]; with the unit off, an all-zero block and 0.
    float process (const LfoParams& params, const LfoModSums& sums, float bpm, float ppq,
                   bool isPlaying, int n) noexcept;

    // Re-aligns the phase to the host position ppq (quarter notes).
    void syncToHost (const LfoParams& params, float ppq, bool force) noexcept;

    const float* output() const noexcept { return out.data(); }
    float* output() noexcept { return out.data(); } // the engine's output views it
    int blockSize() const noexcept { return lastBlock; }
    float phase() const noexcept { return phasor.phase; }               // display + 50
    float lastOutput() const noexcept { return last; }                  // display + 51, in 0..1
    float bipolarDisplay() const noexcept { return wasBipolar ? 1.0f : 0.0f; } // display + 52
    bool isBipolar() const noexcept { return wasBipolar; }
    float incrementTarget() const noexcept { return phasor.increment.getTargetValue(); }
    float samplesPerBeat() const noexcept { return phasor.samplesPerBeat; }

    bool alignPending = true; // the first block after creation aligns a free phase once

private:
    void align (bool synced, float rateBase, float ppq, bool force) noexcept;
    void updateRate (bool synced, float rateBase, float rateSum, float bpm) noexcept;

    SharedTablePtr sharedTable;
    WaveTablesPtr waveTables;
    SmoothPhasor phasor;
    zvsrc::LinearRamp level;
    std::vector<float> out, scratch;
    float sampleRateF = 48000.0f;
    float last = 0.0f;
    bool wasBipolar = false;
    int lastBlock = 0;
};
