// The XY pad's two outputs: X and Y positions (each 0..1 plus its modulation) mapped
// to -1..1, ramped over 512 samples and halved, so both outputs lie in -0.5..0.5.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/sources/ModSourceParams.h"
#include "modulation/sources/SourceCycle.h"

#include <vector>

struct XyModSums
{
    float x = 0.0f, y = 0.0f;
};

class XyCore
{
public:
    // Both ramps start at the pad's centre.
    void prepare (double sampleRate, int maxBlock);
    // Ramps snapped to their targets, outputs cleared.
    void reset() noexcept;
    void restart() noexcept {}

    struct Published
    {
        float x = 0.0f, y = 0.0f;
    };

    // Renders n samples (at most maxBlock) into both channels; returns channel 0 and
    // channel 1 at min(n - 1, 35). With the unit off both are cleared and 0 at once.
    Published process (const XyParams& params, const XyModSums& sums, int n) noexcept;

    const float* xOutput() const noexcept { return xs.data(); }
    const float* yOutput() const noexcept { return ys.data(); }
    float* xOutput() noexcept { return xs.data(); } // the engine's outputs view them
    float* yOutput() noexcept { return ys.data(); }
    float xDisplay() const noexcept { return xRamp.getCurrentValue() * 0.5f + 0.5f; } // display + 50
    float yDisplay() const noexcept { return yRamp.getCurrentValue() * 0.5f + 0.5f; } // display + 51
    int rampLength() const noexcept { return rampSamples; }

private:
    static void render (float* o, int n, zvsrc::LinearRamp& ramp) noexcept;

    zvsrc::LinearRamp xRamp, yRamp;
    std::vector<float> xs, ys;
    int rampSamples = 512;
};
