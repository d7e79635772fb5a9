// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/ModSources.h"
#include "modulation/sources/SourceCycle.h"

#include <algorithm>

using namespace zvsrc;

//==============================================================================
ZvLfoEngine::ZvLfoEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data), params (data.modSources)
{
    applyAllProperties (unitTree);
}

void ZvLfoEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
    core.prepare (s.sampleRate, (int) s.maximumBlockSize);
    allocateOutputBuffer ((int) s.maximumBlockSize, 1);
}

void ZvLfoEngine::reset()
{
    core.reset();
    resetCommon();
    output.clear();
}

void ZvLfoEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const int n = blockLength (context);
    if (! params.on)
    {
        core.process (params, {}, master->bpm, master->ppqPosition, master->isPlaying, n);
        clearOutput (n);
        publishValue (0.0f);
        return;
    }

    LfoModSums sums;
    sums.rate = knobSum (0, params.rate);
    sums.morph = knobSum (1, params.morph);
    sums.level = knobSum (2, params.level);

    core.process (params, sums, master->bpm, master->ppqPosition, master->isPlaying, n);
    publishPolarity (core.isBipolar());
    copyToOutput (output, 0, core.output(), n);
    publishOutput (n);
}

void ZvLfoEngine::publishDisplayValues()
{
    publishDisplay (0, core.phase());
    publishDisplay (1, core.lastOutput());
    publishDisplay (2, core.bipolarDisplay());
}

void ZvLfoEngine::syncToHost (float ppq, bool force)
{
    core.syncToHost (params, ppq, force);
}

void ZvLfoEngine::setParam (const juce::String& propertyId, float value)
{
    setLfoParam (params, propertyId, value);
}

//==============================================================================
ZvRndEngine::ZvRndEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data), params (data.modSources)
{
    applyAllProperties (unitTree);
}

void ZvRndEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
    core.prepare (s.sampleRate, (int) s.maximumBlockSize);
    allocateOutputBuffer ((int) s.maximumBlockSize, 1);
}

void ZvRndEngine::reset()
{
    core.reset();
    resetCommon();
    output.clear();
}

void ZvRndEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const int n = blockLength (context);
    if (! params.on)
    {
        // Still counts the hold-off down.
        core.process (params, {}, master->bpm, master->ppqPosition, master->isPlaying, n);
        clearOutput (n);
        publishValue (0.0f);
        return;
    }

    RndModSums sums;
    sums.rate = knobSum (0, params.rate);
    sums.smooth = knobSum (1, params.smooth);
    sums.level = knobSum (2, params.level);

    core.process (params, sums, master->bpm, master->ppqPosition, master->isPlaying, n);
    publishPolarity (core.isBipolar());
    copyToOutput (output, 0, core.output(), n);
    publishOutput (n);
}

void ZvRndEngine::publishDisplayValues()
{
    publishDisplay (0, core.phase());
    publishDisplay (1, core.display());
}

void ZvRndEngine::syncToHost (float ppq, bool force)
{
    core.syncToHost (params, ppq, force);
}

void ZvRndEngine::setParam (const juce::String& propertyId, float value)
{
    setRndParam (params, propertyId, value);
}

//==============================================================================
ZvXyEngine::ZvXyEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data), yId (id + secondOutputOffset)
{
    applyAllProperties (unitTree);
}

void ZvXyEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    core.prepare (s.sampleRate, (int) s.maximumBlockSize);
    prepareCommon();
    allocateOutputBuffer ((int) s.maximumBlockSize, 2);
    reset();
}

void ZvXyEngine::reset()
{
    core.reset();
    resetCommon();
    output.clear();
}

void ZvXyEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const int n = blockLength (context);
    publishPolarity (true);
    publishPolarity (true, yId);

    XyModSums sums;
    if (params.on)
    {
        publishDisplay (2, params.x.value);
        sums.x = knobSum (0, params.x);
        publishDisplay (3, params.y.value);
        sums.y = knobSum (1, params.y);
    }

    core.process (params, sums, n);
    copyToOutput (output, 0, core.xOutput(), n);
    copyToOutput (output, 1, core.yOutput(), n);
    publishOutput (n, 0);
    publishOutput (n, 1, yId);
}

void ZvXyEngine::publishDisplayValues()
{
    publishDisplay (0, core.xDisplay());
    publishDisplay (1, core.yDisplay());
}

void ZvXyEngine::setParam (const juce::String& propertyId, float value)
{
    setXyParam (params, propertyId, value);
}
