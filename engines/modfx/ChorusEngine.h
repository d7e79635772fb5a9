// The chorus unit (type 15).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/modfx/ZvChorus.h"
#include "engines/CoreEngine.h"

// Connects the chorus core to its parameters and owns the rate table. The dry block is forwarded
// to the core, which also receives the mix setting.
class ChorusEngine final : public CoreEngine<ChorusEngine, ChorusParams, &setChorusParam, ZvChorus>
{
public:
    ChorusEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;

private:
    CurveTable<float> rateCurve;
};
