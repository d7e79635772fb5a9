// The biquad filter unit (type 24).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvBiquadFilter.h"
#include "engines/CoreEngine.h"
#include "engines/FilterDisplay.h"

// Drives a biquad filter core from modulated knobs and shows its curve. applyParameters stores
// each target here as well as in the core, and process passes the stored copies to the display
// publisher once the base class has run the audio.
class BiquadEngine final : public CoreEngine<BiquadEngine, BiquadParams, &setBiquadParam, ZvBiquadFilter>
{
public:
    using CoreEngine::CoreEngine;

    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void applyParameters() noexcept;

private:
    FilterDisplayPublisher display;
    // Starting values until applyParameters first writes them.
    float displayCutoff = 0.7f, displayQ = 0.5f, displayGain = 1.0f;
    int displayType = 0;
};
