// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/MoreSources.h"
#include "modulation/sources/SourceCycle.h"
#include "modulation/sources/SourceSetters.h"

#include <algorithm>
#include <cmath>

using namespace zvsrc;
using namespace sourcesetters;

namespace
{
float limitFinite (float v, float lo, float hi) noexcept
{
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : 0.0f;
}
} // namespace

//==============================================================================
ZvTwodLfoEngine::ZvTwodLfoEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data), yId (id + secondOutputOffset)
{
    applyAllProperties (unitTree);
}

void ZvTwodLfoEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
    core.prepare (s.sampleRate, (int) s.maximumBlockSize);
    allocateOutputBuffer ((int) s.maximumBlockSize, 2);
    reset();
}

void ZvTwodLfoEngine::reset()
{
    resetCommon();
    core.reset();
    output.clear();
}

void ZvTwodLfoEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const int n = blockLength (context);
    publishPolarity (true);
    publishPolarity (true, yId);

    if (! params.on)
    {
        clearOutput (n);
        publishValue (0.0f);
        publishSecondValue (0.0f);
        return;
    }

    TwodLfoModSums sums;
    sums.rate = knobSum (0, params.rate);
    sums.shape = knobSum (1, params.shape);
    sums.size = knobSum (2, params.size);

    core.process (params, sums, master->bpm, master->ppqPosition, master->isPlaying, n);
    copyToOutput (output, 0, core.xOutput(), n);
    copyToOutput (output, 1, core.yOutput(), n);
    publishOutput (n, 0);
    publishOutput (n, 1, yId);
}

void ZvTwodLfoEngine::publishDisplayValues()
{
    publishDisplay (0, core.xDisplay());
    publishDisplay (1, core.yDisplay());
}

void ZvTwodLfoEngine::syncToHost (float ppq, bool force)
{
    core.syncToHost (params, ppq, force);
}

void ZvTwodLfoEngine::setParam (const juce::String& propertyId, float value)
{
    setTwodLfoParam (params, propertyId, value);
}

//==============================================================================
ZvEnvfEngine::ZvEnvfEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data), sidechain (data.scratch[0])
{
    applyAllProperties (unitTree);
}

void ZvEnvfEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    sidechain = master->scratch[0];
    core.prepare (s.sampleRate, (int) s.maximumBlockSize);
    prepareCommon();
    allocateOutputBuffer ((int) s.maximumBlockSize, 1);
    reset();
}

void ZvEnvfEngine::reset()
{
    core.reset();
    resetCommon();
    output.clear();
}

void ZvEnvfEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& in = context.getInputBlock();
    const int n = blockLength (context);
    if (! params.on)
    {
        clearOutput (n);
        publishValue (0.0f);
        return;
    }

    EnvFollowerCore::Sums sums;
    sums.inGain = knobSum (0, params.inGain);
    sums.freq = knobSum (1, params.freq);
    sums.rise = knobSum (2, params.rise);
    sums.fall = knobSum (3, params.fall);
    sums.thresh = knobSum (4, params.thresh);

    const size_t channels = in.getNumChannels();
    const float* main0 = channels > 0 ? in.getChannelPointer (0) : nullptr;
    const float* main1 = channels == 2 ? in.getChannelPointer (1) : nullptr;
    const bool hasSide = sidechain.getNumChannels() > 0;
    const float* side = hasSide ? sidechain.getChannelPointer (0) : nullptr;
    const int sideLength = hasSide ? (int) sidechain.getNumSamples() : 0;

    core.process (params, sums, main0, main1, side, sideLength, n);
    copyToOutput (output, 0, core.output(), n);
    publishOutput (n);
}

void ZvEnvfEngine::publishDisplayValues()
{
    publishDisplay (0, core.display());
}

void ZvEnvfEngine::setParam (const juce::String& propertyId, float value)
{
    setEnvfParam (params, propertyId, value);
}

//==============================================================================
ZvMidiNoteEngine::ZvMidiNoteEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data)
{
    applyAllProperties (unitTree);
}

void ZvMidiNoteEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
}

float ZvMidiNoteEngine::noteValue (int note, int root, int rangeOctaves, bool bipolar) noexcept
{
    // At least one octave, so the span is never 0.
    const int span = (juce::jlimit (0, maxRangeOctaves, rangeOctaves) + 1) * 12;
    const int d = juce::jlimit (-127, 127, note) - juce::jlimit (-127, 127, root);
    if (bipolar)
        return (float) (juce::jlimit (-span, span, d) + span) / (float) (2 * span) - 0.5f;
    return (float) juce::jlimit (0, span, d) / (float) span;
}

void ZvMidiNoteEngine::process (const juce::dsp::ProcessContextReplacing<float>&)
{
    const bool bi = bipolar;
    publishPolarity (bi);
    const float v = on ? noteValue (master->lastNote, rootNote, rangeOctaves, bi) : 0.0f;
    publishValue (v);
    publishDisplay (0, v);
}

void ZvMidiNoteEngine::setParam (const juce::String& id, float v)
{
    if (id.isEmpty())
        return;
    switch (id[0])
    {
        case 'a': on = toBool (v, true); break;
        case 'b':
            bipolar = toBool (v, false);
            master->modSources.bipolarChanged.store (true);
            break;
        case 'c': rootNote = toIndex (v, 60, 0, 127); break;
        case 'd': rangeOctaves = toIndex (v, 2, 0, maxRangeOctaves); break;
        default: break;
    }
}

//==============================================================================
ZvMidiVelEngine::ZvMidiVelEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data)
{
    applyAllProperties (unitTree);
}

void ZvMidiVelEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
}

void ZvMidiVelEngine::process (const juce::dsp::ProcessContextReplacing<float>&)
{
    const float v = on ? limitFinite (master->lastVelocity, 0.0f, 1.0f) : 0.0f;
    publishValue (v);
    publishDisplay (0, v);
}

void ZvMidiVelEngine::setParam (const juce::String& id, float v)
{
    if (id.isNotEmpty() && id[0] == 'a')
        on = toBool (v, true);
}

//==============================================================================
ZvMidiCcEngine::ZvMidiCcEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data)
{
    applyAllProperties (unitTree);
}

void ZvMidiCcEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
}

void ZvMidiCcEngine::process (const juce::dsp::ProcessContextReplacing<float>&)
{
    const bool bi = bipolar;
    publishPolarity (bi);
    float v = 0.0f;
    if (on)
    {
        // A controller never received gives 0, also when bipolar.
        const int cc = juce::jlimit (0, (int) master->ccValues.size() - 1, (int) controller);
        const float c = limitFinite (master->ccValues[(size_t) cc], 0.0f, 1.0f);
        if (master->ccReceived[(size_t) cc])
            v = bi ? c - 0.5f : c;
    }
    publishValue (v);
    publishDisplay (0, v);
}

void ZvMidiCcEngine::setParam (const juce::String& id, float v)
{
    if (id.isEmpty())
        return;
    switch (id[0])
    {
        case 'a': on = toBool (v, true); break;
        case 'b':
            bipolar = toBool (v, false);
            master->modSources.bipolarChanged.store (true);
            break;
        case 'c': controller = toIndex (v, 0, 0, 127); break;
        default: break;
    }
}

//==============================================================================
ZvMidiMwEngine::ZvMidiMwEngine (int id, juce::ValueTree& masterTree, MasterData& data)
    : ZvModEngineBase (id, masterTree, data)
{
    applyAllProperties (unitTree);
}

void ZvMidiMwEngine::prepare (const juce::dsp::ProcessSpec& s)
{
    ZvModEngineBase::prepare (s);
    prepareCommon();
}

void ZvMidiMwEngine::process (const juce::dsp::ProcessContextReplacing<float>&)
{
    publishPolarity (true);
    const float v = on ? limitFinite (master->modWheel, -0.5f, 0.5f) : 0.0f;
    publishValue (v);
    publishDisplay (0, v);
}

void ZvMidiMwEngine::setParam (const juce::String& id, float v)
{
    if (id.isNotEmpty() && id[0] == 'a')
        on = toBool (v, true);
}
