// The message-thread side of a lane's effect chain: the shared engine-list builder
// over the lane's id list. The lane swaps each complete chain in while it is faded to
// silence.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EngineListBuilder.h"
#include "model/FxData.h"
#include "engines/ZvFxEngineBase.h"

struct FxEngineTraits
{
    static int idOf (const ZvFxEngineBase& e) { return e.getFxId(); }
    static void rebind (ZvFxEngineBase& e, juce::ValueTree& masterTree) { ZvFxEngineBase::rebindToTree (e, masterTree); }
    static void prepare (ZvFxEngineBase& e, const juce::dsp::ProcessSpec& s) { e.prepareInLane (s); }
};

// One complete chain as handed to the audio thread.
using FxChainList = EngineList<ZvFxEngineBase, FxData::maxUnits>;

class FxChainBuilder : public EngineListBuilder<ZvFxEngineBase, FxData::maxUnits, FxEngineTraits>
{
public:
    FxChainBuilder (int lane, juce::ValueTree& masterTree, MasterData& data);
};
