// Effect engines of the flanger (type 18), the BBP flanger (type 19) and the phaser
// (type 20): each binds its core to the unit's tree, maps the modulated knobs once
// per block and publishes the knobs' modulation sums.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ZvFxEngineBase.h"
#include "core/fx/FxParams.h"
#include "core/fx/KnobModulation.h"
#include "dsp/modfx/ZvBbpFlanger.h"
#include "dsp/modfx/ZvFlanger.h"
#include "dsp/modfx/ZvPhaser.h"
#include "modulation/CurveTable.h"

// Gives three effects the same outer shape over ZvFxEngineBase, so a change to the flow of one
// usually has to be weighed for the others. Values arrive by name through setParam and rest in
// params until process calls updateParameters, which combines them with the knob sums and hands
// the results to the core. Each engine owns its core, parameters, modulation state and rate table
// by value, so the references from the getters last as long as the engine does.
class FlangerEngineDsp : public ZvFxEngineBase
{
public:
    using Params = FlangerParams;

    FlangerEngineDsp (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void setParam (const juce::Identifier& name, float value) override { setFlangerParam (params, name, value); }

    const FlangerParams& getParams() const noexcept { return params; }
    const KnobModulation<FlangerParams>& getKnobs() const noexcept { return knobs; }
    const ZvFlanger& getCore() const noexcept { return core; }
    // Reads the free-running table alone, without modulation, clamping or tempo sync.
    float rateForKnob (float u) const noexcept { return rateCurve (u); }

private:
    void updateParameters() noexcept;

    ZvFlanger core;
    FlangerParams params;
    KnobModulation<FlangerParams> knobs;
    CurveTable<float> rateCurve;
};

// Differs from the plain flanger in its controls: the wave parameter picks one of two sweep
// directions, an output gain knob is added and there is no delay knob.
class BbpFlangerEngineDsp : public ZvFxEngineBase
{
public:
    using Params = BbpFlangerParams;

    BbpFlangerEngineDsp (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    // Does not touch the core; the value takes effect at the next process call.
    void setParam (const juce::Identifier& name, float value) override { setBbpFlangerParam (params, name, value); }

    const BbpFlangerParams& getParams() const noexcept { return params; }
    const KnobModulation<BbpFlangerParams>& getKnobs() const noexcept { return knobs; }
    const ZvBbpFlanger& getCore() const noexcept { return core; }
    float rateForKnob (float u) const noexcept { return rateCurve (u); }

private:
    void updateParameters() noexcept;

    ZvBbpFlanger core;
    BbpFlangerParams params;
    KnobModulation<BbpFlangerParams> knobs;
    CurveTable<float> rateCurve;
};

// Adds a stage selector and a centre knob to the common set, and its rate table reaches 20 Hz
// instead of 3.
class PhaserEngineDsp : public ZvFxEngineBase
{
public:
    using Params = PhaserParams;

    PhaserEngineDsp (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void setParam (const juce::Identifier& name, float value) override { setPhaserParam (params, name, value); }

    const PhaserParams& getParams() const noexcept { return params; }
    const KnobModulation<PhaserParams>& getKnobs() const noexcept { return knobs; }
    const ZvPhaser& getCore() const noexcept { return core; }
    float rateForKnob (float u) const noexcept { return rateCurve (u); }

private:
    void updateParameters() noexcept;

    ZvPhaser core;
    PhaserParams params;
    KnobModulation<PhaserParams> knobs;
    // Filled in the constructor before the unit's properties are applied, and only read
    // afterwards.
    CurveTable<float> rateCurve;
};
