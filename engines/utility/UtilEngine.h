// The utility unit (type 48): width, pan and level, blended with the dry signal.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/WithDryWet.h"
#include "dsp/utility/ZvUtility.h"
#include "engines/CoreEngine.h"

class UtilEngine final : public CoreEngine<UtilEngine, UtilParams, &setUtilParam, WithDryWet<ZvUtility>>
{
public:
    using CoreEngine::CoreEngine;

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};
