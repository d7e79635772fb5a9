// The wow/flutter unit (type 23). Publishes the wow phase at +50 for its display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvWowFlutter.h"
#include "engines/CoreEngine.h"

class WowFlutterEngine final : public CoreEngine<WowFlutterEngine, WowFlutterParams, &setWowFlutterParam, ZvWowFlutter>
{
public:
    WowFlutterEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void applyParameters() noexcept;
    // The delay glides back to 0, so the signal passes unchanged.
    void applyPowerOff() noexcept { core.setModAmounts (0.0f, 0.0f); }
    float wowRateForKnob (float v) const noexcept { return wowCurve (v); }
    float flutterRateForKnob (float v) const noexcept { return flutterCurve (v); }

private:
    CurveTable<float> wowCurve, flutterCurve;
};
