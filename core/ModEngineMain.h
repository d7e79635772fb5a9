// The modulation driver: runs the rack's source engines once per block, before the
// effect lanes, and publishes the eight macros as sources. Its engine list follows the
// rack list: engines are made, re-bound and deleted on the message thread by its
// builder, and the complete list reaches the audio thread through a lock-free hand-over.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EngineListBuilder.h"
#include "model/MasterData.h"
#include "modulation/ZvModEngineBase.h"
#include "modulation/sources/ShaperModel.h"

#include <juce_dsp/juce_dsp.h>

struct ModEngineTraits
{
    static int idOf (const ZvModEngineBase& e) { return e.getUnitId(); }
    static void rebind (ZvModEngineBase& e, juce::ValueTree& masterTree) { ZvModEngineBase::rebindToTree (e, masterTree); }
    static void prepare (ZvModEngineBase& e, const juce::dsp::ProcessSpec& s) { e.prepare (s); }
};

using ModEngineList = EngineList<ZvModEngineBase, ModSrcData::maxUnits>;

class ModEngineBuilder : public EngineListBuilder<ZvModEngineBase, ModSrcData::maxUnits, ModEngineTraits>
{
public:
    ModEngineBuilder (juce::ValueTree& masterTree, MasterData& data);

    // Units without an engine (Y outputs, macros, notepad, unknown types) get none,
    // whatever the factory makes.
    void setFactory (Factory f);
};

class ModEngineMain : public juce::dsp::ProcessorBase
{
public:
    static constexpr int firstMacroKey = 20100;
    static constexpr int numMacros = 8;

    // Hooks the rack model's list and reload changes to the builder (message thread).
    ModEngineMain (juce::ValueTree& masterTree, MasterData& data);
    ~ModEngineMain() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    // Audio thread: takes a newly built list, publishes the macros, runs every engine,
    // then lets each publish its display values.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    // Audio thread: after a jump back inside a host loop, every engine in list order.
    void restartSequences();

    int getRestartCount() const { return restarts; }
    int getNumEngines() const { return count; }
    ZvModEngineBase* getEngine (int index) const { return engines[(size_t) index]; }
    ModEngineBuilder& getBuilder() { return builder; }

private:
    void takeNewList() noexcept;

    MasterData& masterData;
    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };
    std::array<ZvModEngineBase*, ModSrcData::maxUnits> engines {};
    int count = 0;
    int restarts = 0;
    ModEngineBuilder builder;
    // Hands every shaper unit's stored shape to its engine, editor open or not.
    ShaperModel shaperModel;
};
