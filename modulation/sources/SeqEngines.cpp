// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/SeqEngines.h"

void ZvStepSeqEngine::render (const Context&, int n) noexcept
{
    publishPolarity (params.bipolar);
    // Must run first: stepStarted() and output() below describe the block rendered here.
    playCore (knobSums<StepSeqModSums>(), n);
    // Blocks in which no step starts write nothing here.
    if (core.stepStarted())
        publishDisplay (0, (float) core.currentStep());
    publishCore (n, core.output());
}

//==============================================================================
void ZvGateSeqEngine::render (const Context&, int n) noexcept
{
    playCore (knobSums<GateSeqModSums>(), n);
    publishCore (n, core.output());
}

void ZvGateSeqEngine::renderOff (int n) noexcept
{
    // Sets the current step to -1, which publishDisplayValues then reports in place of a cell.
    core.switchOff();
    SourceEngine::renderOff (n);
}

void ZvGateSeqEngine::publishDisplayValues()
{
    publishDisplay (0, (float) core.currentStep());
}
