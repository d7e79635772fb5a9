// The modulation driver: runs the rack's modulation engines once per block.
// For now it holds no engines; the modulation sources come with the rack work.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MasterData.h"

#include <juce_dsp/juce_dsp.h>

class ModEngineMain
{
public:
    ModEngineMain (juce::ValueTree& masterTree, MasterData& data) : masterTree (masterTree), masterData (data) {}

    void prepare (const juce::dsp::ProcessSpec& s) { spec = s; }
    void reset() {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) {}
    // Restarts the sequencing engines after a jump back inside a host loop.
    void restartSequences() { ++restarts; }

    int getRestartCount() const { return restarts; }

private:
    juce::ValueTree masterTree;
    MasterData& masterData;
    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };
    int restarts = 0;
};
