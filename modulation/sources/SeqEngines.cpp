// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/SeqEngines.h"
#include "modulation/sources/SourceCycle.h"

#include <algorithm>

using namespace zvsrc;

//==============================================================================
ZvStepSeqEngine::ZvStepSeqEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data), params (data.modSources)
{
    applyAllProperties (unitTree);
}

void ZvStepSeqEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
    core.prepare (s.sampleRate, (int) s.maximumBlockSize);
    allocateOutputBuffer ((int) s.maximumBlockSize, 1);
}

void ZvStepSeqEngine::reset()
{
    core.reset();
    resetCommon();
    output.clear();
}

void ZvStepSeqEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const int n = blockLength (context);
    if (! params.on)
    {
        clearOutput (n);
        publishValue (0.0f);
        return;
    }

    publishPolarity (params.bipolar);

    StepSeqModSums sums;
    sums.rate = knobSum (0, params.rate);
    sums.jitter = knobSum (1, params.jitter);
    sums.gate = knobSum (2, params.gate);
    sums.level = knobSum (3, params.level);

    core.process (params, sums, master->bpm, master->ppqPosition, master->isPlaying, n);
    if (core.stepStarted())
        publishDisplay (0, (float) core.currentStep());
    copyToOutput (output, 0, core.output(), n);
    publishOutput (n);
}

void ZvStepSeqEngine::syncToHost (float ppq, bool force)
{
    core.syncToHost (params, ppq, force);
}

void ZvStepSeqEngine::restartSequence()
{
    core.restart();
}

void ZvStepSeqEngine::setParam (const juce::String& propertyId, float value)
{
    setStepSeqParam (params, propertyId, value);
}

//==============================================================================
ZvGateSeqEngine::ZvGateSeqEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data)
{
    applyAllProperties (unitTree);
}

void ZvGateSeqEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
    core.prepare (s.sampleRate, (int) s.maximumBlockSize);
    allocateOutputBuffer ((int) s.maximumBlockSize, 1);
}

void ZvGateSeqEngine::reset()
{
    core.reset();
    resetCommon();
    output.clear();
}

void ZvGateSeqEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const int n = blockLength (context);
    if (! params.on)
    {
        core.switchOff();
        clearOutput (n);
        publishValue (0.0f);
        return;
    }

    GateSeqModSums sums;
    sums.rate = knobSum (0, params.rate);
    sums.probability = knobSum (1, params.probability);

    core.process (params, sums, master->bpm, master->ppqPosition, master->isPlaying, n);
    copyToOutput (output, 0, core.output(), n);
    publishOutput (n);
}

void ZvGateSeqEngine::publishDisplayValues()
{
    publishDisplay (0, (float) core.currentStep());
}

void ZvGateSeqEngine::syncToHost (float ppq, bool force)
{
    core.syncToHost (params, ppq, force);
}

void ZvGateSeqEngine::restartSequence()
{
    core.restart();
}

void ZvGateSeqEngine::setParam (const juce::String& propertyId, float value)
{
    setGateSeqParam (params, propertyId, value);
}
