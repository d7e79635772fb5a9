// The engine shape of an effect type whose DSP is not in yet: it owns the type's
// parameter record, keeps it in step with the unit's tree through the type's setter,
// and leaves the block as it is. Each type's class replaces it with its real DSP.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/ZvFxEngineBase.h"
#include "engines/KnobModulation.h"

template <typename Record, void (*Setter) (Record&, const juce::Identifier&, float)>
class PassThroughEngine : public ZvFxEngineBase
{
public:
    using Params = Record;

    PassThroughEngine (int id, juce::ValueTree& masterTree, MasterData& data)
        : ZvFxEngineBase (id, masterTree, data)
    {
        // The unit's stored settings are in force before the first block.
        ZvFxEngineBase::applyAllProperties (*this, unitTree);
    }

    void prepare (const juce::dsp::ProcessSpec& s) override
    {
        spec = s;
        prepareCommon();
    }

    void reset() override { resetCommon(); }

    // The block passes unchanged; only the knobs' modulation sums are taken and published.
    // Latency stays 0 as well; the types with oversampling or look-ahead report theirs
    // once that DSP exists.
    void process (const juce::dsp::ProcessContextReplacing<float>&) override
    {
        knobs.update (params, *masterData, displayKeyBase);
    }

    void setParam (const juce::Identifier& name, float value) override { Setter (params, name, value); }

    const Record& getParams() const noexcept { return params; }
    const KnobModulation<Record>& getKnobs() const noexcept { return knobs; }

private:
    Record params;
    KnobModulation<Record> knobs;
};
