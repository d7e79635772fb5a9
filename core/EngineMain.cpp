// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EngineMain.h"

EngineMain::EngineMain (juce::ValueTree& tree, MasterData& data) : masterTree (tree), masterData (data) {}

void EngineMain::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    reset();
}

void EngineMain::reset()
{
    masterData.lastNote = 0;
    masterData.lastVelocity = 0.0f;
    for (auto& cc : masterData.ccValues)
        cc = 0.0f;
}

void EngineMain::process (const juce::dsp::ProcessContextReplacing<float>&,
                          const juce::Optional<juce::AudioPlayHead::PositionInfo>&)
{
    fadeRequested.store (false);
}

int EngineMain::computeLatency() { return 0; }
