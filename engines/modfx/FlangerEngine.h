// The flanger unit (type 18).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvFlanger.h"
#include "engines/CoreEngine.h"

// Connects the flanger core to its parameters and owns the free-rate table, filled in the
// constructor.
class FlangerEngine final : public CoreEngine<FlangerEngine, FlangerParams, &setFlangerParam, ZvFlanger>
{
public:
    FlangerEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void applyParameters() noexcept;
    // Reads the free curve alone, ignoring modulation and sync.
    float rateForKnob (float u) const noexcept { return rateCurve (u); }

private:
    CurveTable<float> rateCurve;
};
