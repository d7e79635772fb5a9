// The vibrato unit (type 17).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvVibrato.h"
#include "engines/CoreEngine.h"

// Connects the vibrato core to its parameters and owns the table that turns the rate knob into Hz.
class VibratoEngine final : public CoreEngine<VibratoEngine, VibratoParams, &setVibratoParam, ZvVibrato>
{
public:
    VibratoEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void applyParameters() noexcept;
    // Reads the same table as applyParameters, but without modulation.
    float rateForKnob (float v) const noexcept { return rateCurve (v); }

private:
    CurveTable<float> rateCurve;
};
