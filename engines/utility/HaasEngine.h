// The Haas unit (type 49). Power only moves the blend between dry and wet; the delays
// keep gliding underneath, so power on does not restart them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/WithDryWet.h"
#include "dsp/utility/ZvHaas.h"
#include "engines/CoreEngine.h"

class HaasEngine final : public CoreEngine<HaasEngine, HaasParams, &setHaasParam, WithDryWet<ZvHaas>>
{
public:
    HaasEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine (id, masterTree, data)
    {
        keepStateOnResume = true; // power only fades the wet part; the core ran on unheard
    }

    void reset() override
    {
        core.resetMixer();
        parametersReloaded.store (true);
    }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};
