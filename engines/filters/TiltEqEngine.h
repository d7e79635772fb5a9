// The tilt EQ unit (type 28).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/filters/ZvTiltEq.h"
#include "engines/CoreEngine.h"
#include "engines/FilterDisplay.h"

class TiltEqEngine final : public CoreEngine<TiltEqEngine, TiltEqParams, &setTiltEqParam, ZvTiltEq>
{
public:
    TiltEqEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine (id, masterTree, data)
    {
        keepStateOnResume = true; // power only fades the wet part; the core ran on unheard
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void applyParameters() noexcept;

private:
    std::array<double, filterdisplay::responseCapacity> response {};
};
