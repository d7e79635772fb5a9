// The frequency shifter unit (type 36). Publishes the shift of the block in Hz at +50.
// Switched on again after being off, it starts from cleared filters and phase.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/pitch/ZvFreqShifter.h"
#include "engines/CoreEngine.h"

class FrqShftrEngine final : public CoreEngine<FrqShftrEngine, FrqShftrParams, &setFrqShftrParam, FreqShifterCore>
{
public:
    using CoreEngine::CoreEngine;

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void applyParameters() noexcept;
};
