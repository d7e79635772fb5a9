// The utility unit (type 48): width, pan and level, blended with the dry signal.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/WithDryWet.h"
#include "dsp/utility/ZvUtility.h"
#include "engines/CoreEngine.h"

class UtilEngine final : public CoreEngine<UtilEngine, UtilParams, &setUtilParam, WithDryWet<ZvUtility>>
{
public:
    UtilEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine (id, masterTree, data)
    {
        keepStateOnResume = true; // power only fades the wet part; the core ran on unheard
    }

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};
