// The pitch-shifter unit (type 35).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/pitch/ZvPitchShifter.h"
#include "engines/CoreEngine.h"

class GrnShftrEngine final : public CoreEngine<GrnShftrEngine, GrnShftrParams, &setGrnShftrParam, ZvPitchShifter>
{
public:
    using CoreEngine::CoreEngine;

    static constexpr int totalKey = 50;

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;

    // Tune 0..1 to whole semitones -24..+24 (0 across the middle 4 %).
    static float coarseSemitones (float tune) noexcept;
};
