// The 2-D LFO's signal: a phase at a free or tempo-synced rate traced through one of six
// closed figures, deformed by a ramped Shape knob and scaled by Size; X and Y are halved
// into -0.5..0.5 x size. One call renders one block into both channels.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "dsp/tables/SharedTable.h"
#include "modulation/sources/MoreSourceParams.h"
#include "modulation/sources/SourceCycle.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

struct TwodLfoModSums
{
    float rate = 0.0f, shape = 0.0f, size = 0.0f;
};

class TwodLfoCore
{
public:
    static constexpr int numFigures = TwodLfoParams::numFigures;

    // The Shape knob's reach in radians for figure v (0..5).
    static float shapeReach (int figure) noexcept;
    // The point of figure v (kept in 0..5) at angle theta with deformation s, each
    // coordinate in -1..1.
    static void figurePoint (int figure, float theta, float s, float& x, float& y) noexcept;

    TwodLfoCore();

    // Allocates both channels; phase 0, ramps snapped, Shape from 0.
    void prepare (double sampleRate, int maxBlock);
    // Phase 0, phasor lanes cleared, rate ramp snapped, Shape back to 0, outputs cleared.
    void reset() noexcept;

    struct Published
    {
        float x = 0.0f, y = 0.0f;
    };

    // Renders n samples (at most maxBlock) into both channels and returns them at
    // min(n - 1, 35). With the unit off both are cleared, the phase holds and 0 is returned.
    Published process (const TwodLfoParams& params, const TwodLfoModSums& sums, float bpm, float ppq,
                       bool isPlaying, int n) noexcept;

    void syncToHost (const TwodLfoParams& params, float ppq, bool force) noexcept;

    const float* xOutput() const noexcept { return xs.data(); }
    const float* yOutput() const noexcept { return ys.data(); }
    float* xOutput() noexcept { return xs.data(); } // the engine's outputs view them
    float* yOutput() noexcept { return ys.data(); }
    float xDisplay() const noexcept { return displayX; } // display + 50, before halving
    float yDisplay() const noexcept { return displayY; } // display + 51
    float phase() const noexcept { return phasor.phase; }
    float incrementTarget() const noexcept { return phasor.increment.getTargetValue(); }
    int shapeRampLength() const noexcept { return shapeRampSamples; }

    bool alignPending = true; // the first block after creation aligns a free phase once

private:
    void align (bool synced, float rateBase, float ppq, bool force) noexcept;
    void updateRate (bool synced, float rateBase, float rateSum, float bpm) noexcept;

    SharedTablePtr sharedTable;
    SmoothPhasor phasor;
    zvsrc::LinearRamp shapeRamp;
    std::vector<float> xs, ys;
    float sampleRateF = 48000.0f;
    float displayX = 0.0f, displayY = 0.0f;
    int shapeRampSamples = 512;
};

// Draws figure v over 101 points (t = 0, 0.01 .. 1) into path: a new sub-path, then
// lines. Point = ((X x amount x 0.5 + 0.5) x width + offset,
// (1 - (Y x amount x 0.5 + 0.5)) x height + offset); the bounds' x and y are unused.
void addTwodLfoShapeToPath (juce::Path& path, int figure, juce::Rectangle<float> bounds, float offset,
                            float shape, float amount);
