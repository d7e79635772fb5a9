// Engines of the LFO (type 10), random (type 13) and XY pad (type 15) modulation units:
// each keeps its unit's settings record, runs its signal core once per block and
// publishes the value, its polarity, its knob sums and its display values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/ZvModEngineBase.h"
#include "modulation/sources/LfoCore.h"
#include "modulation/sources/ModSourceParams.h"
#include "modulation/sources/RandomCore.h"
#include "modulation/sources/XyCore.h"

// Knob sums under unit id x 100 + 0 rate, 1 morph, 2 level; display + 50 phase,
// + 51 last output (0..1), + 52 1 when bipolar.
class ZvLfoEngine : public ZvModEngineBase
{
public:
    ZvLfoEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void publishDisplayValues() override;
    void syncToHost (float ppq, bool force) override;
    void setParam (const juce::String& propertyId, float value) override;

    const LfoParams& getParams() const noexcept { return params; }

private:
    LfoParams params;
    LfoCore core;
};

// Knob sums under + 0 rate, + 1 smooth, + 2 level; display + 50 phase, + 51 value.
class ZvRndEngine : public ZvModEngineBase
{
public:
    ZvRndEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void publishDisplayValues() override;
    void syncToHost (float ppq, bool force) override;
    void setParam (const juce::String& propertyId, float value) override;

    const RndParams& getParams() const noexcept { return params; }
    // Renders repeatable from here on (tests).
    void seedRandom (juce::int64 s) noexcept { core.seed (s); }

private:
    RndParams params;
    RandomCore core;
};

// X under the unit id, Y under unit id + 1000, both always bipolar. Knob sums under
// + 0 X and + 1 Y; + 52 and + 53 the base positions; display + 50 and + 51 the ramped
// positions in 0..1.
class ZvXyEngine : public ZvModEngineBase
{
public:
    ZvXyEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void publishDisplayValues() override;
    void setParam (const juce::String& propertyId, float value) override;

    const XyParams& getParams() const noexcept { return params; }

private:
    const int yId;
    XyParams params;
    XyCore core;
};
