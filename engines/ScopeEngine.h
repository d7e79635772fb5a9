// The scope unit's engine: leaves the block unchanged and hands it to one of
// MasterData's sixteen scope slots, which the scope panel draws. Its properties are
// the panel's alone, so it has no parameter record.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/ZvFxEngineBase.h"

class ScopeEngine final : public ZvFxEngineBase
{
public:
    ScopeEngine (int fxId, juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void reset() override { resetCommon(); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    int getScopeSlot() const noexcept { return slot; }

    // The slot holds the newest frames, oldest first, each as a left/right pair
    // (a one-channel block writes its sample to both).
    static constexpr int slotFrames = MasterData::scopeSamples / 2;

private:
    const int slot;
};
