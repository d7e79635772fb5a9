// The three-band EQ unit (type 26).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvThreeBandEq.h"
#include "engines/CoreEngine.h"
#include "engines/FilterDisplay.h"

// Feeds six modulated knobs to a three-band EQ core and publishes the response curve after a block
// when the core has one pending.
class ThrBndEQEngine final : public CoreEngine<ThrBndEQEngine, ThrBndEQParams, &setThrBndEQParam, ZvThreeBandEq>
{
public:
    using CoreEngine::CoreEngine;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void applyParameters() noexcept;

private:
    // Kept as a member so process reuses one buffer instead of building it for each block.
    std::array<double, filterdisplay::responseCapacity> response {};
};
