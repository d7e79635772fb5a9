// The chorus and tri-chorus units: each binds its core to the unit's tree, maps the
// modulated knobs into the core once per block and publishes the knobs' modulation
// sums under fxId x 100 + knob index.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ZvFxEngineBase.h"
#include "core/fx/FxParams.h"
#include "core/fx/KnobModulation.h"
#include "dsp/modfx/ZvChorus.h"
#include "dsp/modfx/ZvTriChorus.h"
#include "modulation/CurveTable.h"

namespace modfx
{
// Lowest modulated knob value the cores take.
constexpr float knobFloor = 0.00001f;

// clamp (base + sum, knobFloor, 1); a value that is no number reads as the floor.
float modulatedKnob (float base, float sum) noexcept;
} // namespace modfx

class ChorusEngineDsp : public ZvFxEngineBase
{
public:
    using Params = ChorusParams;

    ChorusEngineDsp (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void setParam (const juce::Identifier& name, float value) override { setChorusParam (params, name, value); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }

    const ChorusParams& getParams() const noexcept { return params; }
    const KnobModulation<ChorusParams>& getKnobs() const noexcept { return knobs; }
    const ZvChorus& getCore() const noexcept { return core; }

private:
    void updateParameters() noexcept;

    ZvChorus core;
    ChorusParams params;
    KnobModulation<ChorusParams> knobs;
    CurveTable<float> rateCurve;
};

// Knob "d" (labelled Center) drives the right voice and knob "e" (labelled Right)
// the centre voice, as the unit has always done; saved sessions depend on it.
class TriChorusEngineDsp : public ZvFxEngineBase
{
public:
    using Params = TriChorusParams;

    TriChorusEngineDsp (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void setParam (const juce::Identifier& name, float value) override { setTriChorusParam (params, name, value); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }

    const TriChorusParams& getParams() const noexcept { return params; }
    const KnobModulation<TriChorusParams>& getKnobs() const noexcept { return knobs; }
    const ZvTriChorus& getCore() const noexcept { return core; }

private:
    void updateParameters() noexcept;

    ZvTriChorus core;
    TriChorusParams params;
    KnobModulation<TriChorusParams> knobs;
    CurveTable<float> rateCurve;
};
