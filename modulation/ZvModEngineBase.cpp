// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/ZvModEngineBase.h"

#include <cmath>

ZvModEngineBase::ZvModEngineBase (int id, juce::ValueTree& masterTree, MasterData& data)
    : unitId (id), displayKeyBase (id * 100), master (&data)
{
    copyScratchViews();
    unitTree = masterTree.getChildWithName ("M" + juce::String (unitId));
    unitTree.addListener (this);
}

ZvModEngineBase::~ZvModEngineBase()
{
    unitTree.removeListener (this);
    // Engines are deleted on the message thread once the audio thread no longer runs
    // them. The source's value and polarity stay published: a target that still names
    // the source keeps where it was instead of jumping to 0 (a click). A new unit of the
    // same id (instances are reused) publishes over them. The panel's keys are freed.
    master->unitValues.eraseRange (displayKeyBase, displayKeyBase + 99);
}

void ZvModEngineBase::copyScratchViews() noexcept
{
    scratchA = master->scratch[1];
    scratchB = master->scratch[2];
}

void ZvModEngineBase::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    copyScratchViews();
}

void ZvModEngineBase::syncToHost (float, bool) {}

void ZvModEngineBase::setParam (const juce::String&, float) {}

namespace
{
float propertyAsFloat (const juce::var& v)
{
    return (float) v.toString().getDoubleValue();
}
} // namespace

void ZvModEngineBase::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Children of the unit tree (shaper points and the like) report here too; only the
    // unit's own properties are settings.
    if (tree != unitTree)
        return;
    setParam (property.toString(), propertyAsFloat (tree.getProperty (property)));
}

void ZvModEngineBase::applyAllProperties (const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        setParam (name.toString(), propertyAsFloat (tree.getProperty (name)));
    }
}

void ZvModEngineBase::rebindToTree (ZvModEngineBase& engine, juce::ValueTree& masterTree)
{
    auto fresh = masterTree.getChildWithName ("M" + juce::String (engine.unitId));
    if (fresh != engine.unitTree)
    {
        engine.unitTree.removeListener (&engine);
        engine.unitTree = fresh;
        engine.unitTree.addListener (&engine);
    }
    engine.applyAllProperties (engine.unitTree);
}

void ZvModEngineBase::allocateOutputBuffer (int samples, int channels)
{
    samples = juce::jmax (1, samples);
    channels = juce::jmax (1, channels);
    output = {};
    outputStorage.free();
    output = juce::dsp::AudioBlock<float> (outputStorage, (size_t) channels, (size_t) samples, 16);
    output.clear();
}

void ZvModEngineBase::useOutputStorage (float* channel0, float* channel1, int samples)
{
    output = {};
    outputStorage.free();
    outputChannels[0] = channel0;
    outputChannels[1] = channel1;
    const size_t channels = channel1 != nullptr ? 2 : 1;
    output = juce::dsp::AudioBlock<float> (outputChannels, channels, (size_t) juce::jmax (1, samples));
}

void ZvModEngineBase::publishOutput (int n, int channel, int key) noexcept
{
    float v = 0.0f;
    if (n > 0 && (size_t) channel < output.getNumChannels() && output.getNumSamples() > 0)
    {
        const int last = juce::jmin (n, (int) output.getNumSamples()) - 1;
        v = output.getChannelPointer ((size_t) channel)[juce::jmin (last, publishedSample)];
    }
    master->sourceValues.publish (key == 0 ? unitId : key, finiteOrZero (v));
}

void ZvModEngineBase::clearOutput (int n) noexcept
{
    n = juce::jmin (n, (int) output.getNumSamples());
    if (n > 0)
        output.getSubBlock (0, (size_t) n).clear();
}
