// Engines of the step sequencer (type 17) and gate sequencer (type 18) modulation units:
// each keeps its unit's settings record, runs its sequencer core once per block and
// publishes the value, its knob sums and the playing step. restartSequence puts them
// back before their first step when the host jumps back inside a loop.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/ZvModEngineBase.h"
#include "modulation/sources/SeqCores.h"
#include "modulation/sources/SeqParams.h"

// Knob sums under unit id x 100 + 0 rate, 1 jitter, 2 gate, 3 level; display + 50 the
// playing step, written whenever a step starts.
class ZvStepSeqEngine : public ZvModEngineBase
{
public:
    ZvStepSeqEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void syncToHost (float ppq, bool force) override;
    void restartSequence() override;
    void setParam (const juce::String& propertyId, float value) override;

    const StepSeqParams& getParams() const noexcept { return params; }
    const StepSeqCore& getCore() const noexcept { return core; }
    // Renders repeatable from here on (tests).
    void seedRandom (juce::int64 s) noexcept { core.seed (s); }

private:
    StepSeqParams params;
    StepSeqCore core;
};

// Output 0 or 1, no polarity. Knob sums under + 0 rate, + 1 probability; display + 50
// the playing grid cell (-1 before the first step and while off).
class ZvGateSeqEngine : public ZvModEngineBase
{
public:
    ZvGateSeqEngine (int unitId, juce::ValueTree& masterTree, MasterData& master);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;
    void publishDisplayValues() override;
    void syncToHost (float ppq, bool force) override;
    void restartSequence() override;
    void setParam (const juce::String& propertyId, float value) override;

    const GateSeqParams& getParams() const noexcept { return params; }
    const GateSeqCore& getCore() const noexcept { return core; }

private:
    GateSeqParams params;
    GateSeqCore core;
};
