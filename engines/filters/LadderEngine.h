// The ladder filter unit (type 25).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvLadder.h"
#include "engines/CoreEngine.h"
#include "engines/FilterDisplay.h"

// Runs a ladder filter core from modulated knobs and feeds a filter display. The cutoff and
// resonance written by applyParameters are kept as members because process needs them later for
// publishing.
class LadderEngine final : public CoreEngine<LadderEngine, LadderParams, &setLadderParam, ZvLadder>
{
public:
    using CoreEngine::CoreEngine;

    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void applyParameters() noexcept;

private:
    FilterDisplayPublisher display;
    float displayCutoff = 0.7f, displayQ = 0.5f;
};
