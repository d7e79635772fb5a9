// Base of every modulation source engine. Bound to its unit's "M" child of the master
// tree (every property change reaches setParam), it renders one block into its output,
// publishes one value per block under its unit id, and its knob sums under unit id x 100.
// Engines are made, bound and deleted on the message thread; the driver runs them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MasterData.h"
#include "model/ModParam.h"
#include "dsp/tables/CalcUtils.h"
#include "modulation/ModulationSum.h"
#include "dsp/tables/Scurve.h"
#include "dsp/tables/SharedFuncs.h"
#include "dsp/tables/SharedTable.h"
#include "dsp/tables/TempoSync.h"

#include <juce_dsp/juce_dsp.h>

class ZvModEngineBase : public juce::dsp::ProcessorBase,
                        public juce::ValueTree::Listener
{
public:
    // The published sample: the 36th of a block, or the last of a shorter one.
    static constexpr int publishedSample = 35;
    // Keys of the second (Y) output: unit id + this.
    static constexpr int secondOutputOffset = 1000;

    ZvModEngineBase (int unitId, juce::ValueTree& masterTree, MasterData& master);
    // Detaches from the unit tree and frees the unit's display keys; its value stays
    // published, so every target it drove keeps the last value.
    ~ZvModEngineBase() override;

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    virtual void setScratchBlock (const juce::dsp::AudioBlock<float>&) {}
    virtual void publishDisplayValues() {}
    virtual void syncToHost (float ppq, bool force);
    virtual void restartSequence() {}
    virtual void setParam (const juce::String& propertyId, float value);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // setParam for every property of tree, in the tree's order.
    void applyAllProperties (const juce::ValueTree& tree);
    // Binds to the master tree's current child "M" + unit id (listening kept, added when
    // missing) and applies all its properties.
    static void rebindToTree (ZvModEngineBase& engine, juce::ValueTree& masterTree);

    int getUnitId() const noexcept { return unitId; }
    const juce::ValueTree& getUnitTree() const noexcept { return unitTree; }
    const juce::dsp::AudioBlock<float>& getOutput() const noexcept { return output; }

    // Message thread (prepare): frees the previous storage, allocates channels x samples
    // zeroed floats, 16-byte aligned, and points output at it.
    void allocateOutputBuffer (int samples, int channels);
    // Message thread (prepare): output becomes a view of blocks of samples floats (one per
    // channel, at most two) that the caller owns and renders into, so nothing is copied to
    // it; the own storage is freed. The blocks must outlive the view (until the next prepare).
    void useOutputStorage (float* channel0, float* channel1, int samples);

protected:
    // Publishing helpers for process (audio thread; none allocates or blocks).
    void publishValue (float v) noexcept { master->sourceValues.publish (unitId, finiteOrZero (v)); }
    void publishSecondValue (float v) noexcept
    {
        master->sourceValues.publish (unitId + secondOutputOffset, finiteOrZero (v));
    }
    // Publishes output channel ch at the published sample of an n-sample block.
    void publishOutput (int n, int channel = 0, int key = 0) noexcept;
    void publishPolarity (bool bipolar, int key = 0) noexcept
    {
        master->sourcePolarity.publish (key == 0 ? unitId : key, bipolar ? 1 : 0);
    }
    void publishKnobSum (int knob, float sum) noexcept { master->unitValues.publish (displayKeyBase + knob, sum); }
    void publishDisplay (int index, float v) noexcept
    {
        master->unitValues.publish (displayKeyBase + 50 + index, finiteOrZero (v));
    }
    // The knob's modulation sum, published under displayKeyBase + knob.
    float knobSum (int knob, const ModParam& p) noexcept
    {
        const float s = modulationSum (master->sourceValues, p);
        publishKnobSum (knob, s);
        return s;
    }

    // Zeroes the first n samples of every output channel.
    void clearOutput (int n) noexcept;

    static float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

    SharedFuncsPtr sharedFuncs;
    SharedTablePtr sharedTable;
    ScurvePtr scurve;
    const int unitId;
    const int displayKeyBase;
    juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    juce::dsp::AudioBlock<float> scratchA, scratchB;
    CalcUtils calcUtils;
    juce::ValueTree unitTree;
    MasterData* master;
    juce::dsp::AudioBlock<float> output;

private:
    void copyScratchViews() noexcept;

    juce::HeapBlock<char> outputStorage;
    float* outputChannels[2] {};

    JUCE_DECLARE_NON_COPYABLE (ZvModEngineBase)
};
