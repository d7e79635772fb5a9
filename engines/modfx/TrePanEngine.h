// The tremolo/pan unit (type 22). Publishes for its wave display: +50 a running mark
// (1 each block), +51 the wave, +52..55 the bases of offset, start, shape and depth.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvTrePan.h"
#include "engines/CoreEngine.h"

class TrePanEngine final : public CoreEngine<TrePanEngine, TrePanParams, &setTrePanParam, ZvTrePan>
{
public:
    TrePanEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void applyParameters() noexcept;
    void applyPowerOff() noexcept { core.setDepth (0.0f); }
    float rateForKnob (float u) const noexcept { return rateCurve (u); }

private:
    CurveTable<float> rateCurve;
};
