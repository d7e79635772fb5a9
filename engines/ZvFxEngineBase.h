// Base of every effect engine: bound to its unit's "F" child of the master tree,
// every property change of that child reaches setParam; a lane prepares, runs,
// resets and measures its engines through this interface.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MasterData.h"
#include "dsp/tables/CalcUtils.h"
#include "dsp/tables/Scurve.h"
#include "dsp/tables/SharedFuncs.h"
#include "dsp/tables/SharedTable.h"

#include <juce_dsp/juce_dsp.h>

class ZvFxEngineBase : public juce::dsp::ProcessorBase,
                       public juce::ValueTree::Listener
{
public:
    ZvFxEngineBase (int fxId, juce::ValueTree& masterTree, MasterData& data);
    ~ZvFxEngineBase() override;

    void prepare (const juce::dsp::ProcessSpec& s) override { spec = s; }
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    // How a lane prepares its engines (message thread, audio stopped).
    void prepareInLane (const juce::dsp::ProcessSpec& s);

    int prepareCommon();
    void resetCommon();
    virtual void setScratchBlock (const juce::dsp::AudioBlock<float>& block) { scratch[0] = block; }
    virtual void setDryBlock (const juce::dsp::AudioBlock<float>&) {}
    virtual void afterLaneProcess() {}
    virtual int getLatencySamples() { return 0; }
    virtual void setParam (const juce::Identifier& name, float value);

    // The power switch every engine follows: while off the DSP keeps running with its wet
    // part at 0 (the caller mutes it); the first block with power on again resets the
    // engine. Returns whether the power is on.
    bool followPowerSwitch (bool on)
    {
        if (! on)
        {
            resetOnResume = true;
            return false;
        }
        if (resetOnResume)
        {
            resetOnResume = false;
            reset();
        }
        return true;
    }

    // Calls setParam once per property of tree, in property order, then marks the reload.
    static void applyAllProperties (ZvFxEngineBase& engine, const juce::ValueTree& tree);
    // Binds to the master tree's current child "F" + fxId and applies all its properties.
    static void rebindToTree (ZvFxEngineBase& engine, juce::ValueTree& masterTree);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    int getFxId() const { return fxId; }
    const juce::ValueTree& getUnitTree() const { return unitTree; }

protected:
    // This engine's share of the process-wide tables (taken on the message thread,
    // where engines are made and deleted).
    SharedTablePtr sharedTable, sharedTableAgain;
    SharedFuncsPtr sharedFuncs;
    ScurvePtr scurve;
    CalcUtils calcUtils;

    const int fxId;
    const int displayKeyBase;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::array<juce::dsp::AudioBlock<float>, 4> scratch {};
    int engineInt = 0;
    float engineFactor = 0.8f;
    std::atomic<bool> parametersReloaded { true };
    // Audio thread, once a block: the reload has been taken. A store only where the flag
    // was set, for a store to an atomic costs a locked instruction on every block.
    void reloadTaken() noexcept
    {
        if (parametersReloaded.load (std::memory_order_relaxed))
            parametersReloaded.store (false);
    }
    bool resetOnResume = false;
    double engineSeconds = 0.01;
    juce::ValueTree unitTree;
    MasterData* masterData;
    juce::SmoothedValue<float> blockRamp { 0.0f }, shortRamp { 1.0f };
    double shortRampSeconds = 0.001;
    double gainRampSeconds = 0.01;

private:
    void copyScratchViews();
};
