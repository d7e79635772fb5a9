// The phaser unit (type 20).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvPhaser.h"
#include "engines/CoreEngine.h"

// Connects the phaser core to its parameters and owns the free-rate table.
class PhaserEngine final : public CoreEngine<PhaserEngine, PhaserParams, &setPhaserParam, ZvPhaser>
{
public:
    PhaserEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void applyParameters() noexcept;
    // Gives the free rate for an unmodulated knob position, whatever the sync setting.
    float rateForKnob (float u) const noexcept { return rateCurve (u); }

private:
    CurveTable<float> rateCurve;
};
