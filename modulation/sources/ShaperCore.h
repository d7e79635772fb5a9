// The shaper source's signal: plays the unit's drawn shape at a free or tempo-synced
// rate, adds a per-block jitter offset, smooths, applies polarity and level, and clips.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "dsp/tables/SharedTable.h"
#include "modulation/sources/OnePoleSmoother.h"
#include "modulation/sources/ShaperParams.h"
#include "modulation/sources/SourceCycle.h"

#include <vector>

struct ShaperModSums
{
    float rate = 0.0f, jitter = 0.0f, smooth = 0.0f, level = 0.0f;
};

class ShaperCore
{
public:
    ShaperCore();

    void prepare (double sampleRate, int maxBlock);
    void reset() noexcept;
    // Renders n samples (at most the prepared block) from the record's breakpoint list.
    void process (const ShaperParams& params, const ShaperModSums& sums, float bpm, float ppq, bool isPlaying,
                  int n) noexcept;
    void syncToHost (const ShaperParams& params, float ppq, bool force) noexcept;

    const float* output() const noexcept { return out.data(); }
    float* output() noexcept { return out.data(); } // the engine's output views it
    // The phase of the latest block's last sample.
    float phase() const noexcept { return displayPhase; }
    // Jitter repeatable from here on (tests).
    void seed (juce::int64 s) noexcept { random.setSeed (s); }

private:
    float freeRate (float x) const noexcept;
    // rising: the phases never fall (p[i] >= p[i - 1] throughout).
    void shapeBlock (const ShaperParams& params, float* x, int n, bool rising) const noexcept;

    SharedTablePtr sharedTable;
    float displayPhase = 0.0f;
    float sampleRateF = 48000.0f;
    bool alignPending = true; // the first block after creation aligns a free phase once
    SmoothPhasor phasor;
    OnePoleSmoother smoother;
    zvsrc::LinearRamp level;
    juce::Random random;
    std::vector<float> out;
};
