// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/ZvFxEngineBase.h"

ZvFxEngineBase::ZvFxEngineBase (int id, juce::ValueTree& masterTree, MasterData& data)
    : fxId (id), displayKeyBase (id * 100), masterData (&data)
{
    copyScratchViews();
    unitTree = masterTree.getChildWithName ("F" + juce::String (fxId));
    unitTree.addListener (this);
}

ZvFxEngineBase::~ZvFxEngineBase()
{
    unitTree.removeListener (this);
    // Free this unit's keys, so adding and removing units for a whole session never
    // fills the fixed-capacity tables (engines are deleted on the message thread).
    masterData->fxValues.eraseRange (displayKeyBase, displayKeyBase + 99);
    masterData->filterDisplay.erase (fxId);
    masterData->displayVectors.erase (fxId);
}

void ZvFxEngineBase::copyScratchViews()
{
    // The effect engines' four blocks; the fourth is also their dry block.
    const int slots[4] = { 1, 3, 4, 5 };
    for (int i = 0; i < 4; ++i)
        scratch[(size_t) i] = masterData->scratch[(size_t) slots[i]];
}

void ZvFxEngineBase::prepareInLane (const juce::dsp::ProcessSpec& s)
{
    prepare (s);
    // The engines of the lanes run one after another, each storing its dry samples and
    // mixing them back within its own block: one store serves them all and stays in the
    // cache, where a store per engine is fetched anew every block.
    copyScratchViews();
    setDryBlock (scratch[3]);
}

int ZvFxEngineBase::prepareCommon()
{
    copyScratchViews();
    const double rate = spec.sampleRate;
    blockRamp.reset ((int) std::floor (512.0 / juce::jmax (rate, 8000.0) * rate));
    blockRamp.setCurrentAndTargetValue (0.0f);
    const int shortSteps = (int) std::floor (shortRampSeconds * rate);
    shortRamp.reset (shortSteps);
    shortRamp.setCurrentAndTargetValue (1.0f);
    return shortSteps;
}

void ZvFxEngineBase::resetCommon()
{
    blockRamp.setCurrentAndTargetValue (blockRamp.getTargetValue());
    shortRamp.setCurrentAndTargetValue (shortRamp.getTargetValue());
}

void ZvFxEngineBase::setParam (const juce::Identifier&, float) {}

void ZvFxEngineBase::applyAllProperties (ZvFxEngineBase& engine, const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        engine.setParam (name, tree.getProperty (name).toString().getFloatValue());
    }
    engine.parametersReloaded.store (true);
}

void ZvFxEngineBase::rebindToTree (ZvFxEngineBase& engine, juce::ValueTree& masterTree)
{
    auto fresh = masterTree.getChildWithName ("F" + juce::String (engine.fxId));
    if (fresh != engine.unitTree)
    {
        engine.unitTree.removeListener (&engine);
        engine.unitTree = fresh;
        engine.unitTree.addListener (&engine);
    }
    applyAllProperties (engine, engine.unitTree);
}

void ZvFxEngineBase::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    setParam (property, tree.getProperty (property).toString().getFloatValue());
}
