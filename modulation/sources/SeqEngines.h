// Engines of the step sequencer (type 17) and gate sequencer (type 18) modulation units:
// each keeps its unit's settings record, runs its sequencer core once per block and
// publishes the value, its knob sums and the playing step. restartSequence puts them
// back before their first step when the host jumps back inside a loop.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/sources/SeqCores.h"
#include "modulation/sources/SeqParams.h"
#include "modulation/sources/SourceEngine.h"

// Knob sums under unit id x 100 + 0 rate, 1 jitter, 2 gate, 3 level; display + 50 the
// playing step, written whenever a step starts.
class ZvStepSeqEngine final : public SourceEngine<ZvStepSeqEngine, StepSeqParams, &setStepSeqParam, StepSeqCore>
{
public:
    using SourceEngine::SourceEngine;

    static constexpr SourceKnob<StepSeqParams, StepSeqModSums> knobs[] {
        { &StepSeqParams::rate, &StepSeqModSums::rate },
        { &StepSeqParams::jitter, &StepSeqModSums::jitter },
        { &StepSeqParams::gate, &StepSeqModSums::gate },
        { &StepSeqParams::level, &StepSeqModSums::level },
    };

    void render (const Context&, int n) noexcept;

    // Renders repeatable from here on (tests).
    void seedRandom (juce::int64 s) noexcept { core.seed (s); }
};

// Output 0 or 1, no polarity. Knob sums under + 0 rate, + 1 probability; display + 50
// the playing grid cell (-1 before the first step and while off).
class ZvGateSeqEngine final : public SourceEngine<ZvGateSeqEngine, GateSeqParams, &setGateSeqParam, GateSeqCore>
{
public:
    using SourceEngine::SourceEngine;

    static constexpr SourceKnob<GateSeqParams, GateSeqModSums> knobs[] {
        { &GateSeqParams::rate, &GateSeqModSums::rate },
        { &GateSeqParams::probability, &GateSeqModSums::probability },
    };

    void render (const Context&, int n) noexcept;
    void renderOff (int n) noexcept;
    void publishDisplayValues() override;
};
