// The BBP flanger unit (type 19).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvBbpFlanger.h"
#include "engines/CoreEngine.h"

// Connects the BBP flanger core to its parameters and owns the free-rate table that
// applyParameters reads.
class BbpFlangerEngine final : public CoreEngine<BbpFlangerEngine, BbpFlangerParams, &setBbpFlangerParam, ZvBbpFlanger>
{
public:
    BbpFlangerEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void applyParameters() noexcept;
    // Gives the free-running rate for a knob position, without modulation or tempo sync.
    float rateForKnob (float u) const noexcept { return rateCurve (u); }

private:
    CurveTable<float> rateCurve;
};
