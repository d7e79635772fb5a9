// The ring modulator unit (type 34); its dry/wet blend sits around the core.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/WithDryWet.h"
#include "dsp/modfx/ZvRingMod.h"
#include "engines/CoreEngine.h"

class RingEngine final : public CoreEngine<RingEngine, RingParams, &setRingParam, WithDryWet<ZvRingMod>>
{
public:
    using CoreEngine::CoreEngine;

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};
