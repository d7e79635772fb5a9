// The audio engine the processor calls once per block after the input gain.
// For now it passes audio through; the band splitter, lanes and modulation driver
// come with the routing work.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MasterData.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

class EngineMain
{
public:
    // The largest total latency computeLatency can ever report, in samples. The master
    // dry delay is sized for it so the master mix stays aligned with what the host is told.
    static constexpr int maxLatencySamples = 16384;

    EngineMain (juce::ValueTree& masterTree, MasterData& data);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (const juce::dsp::ProcessContextReplacing<float>& context,
                  const juce::Optional<juce::AudioPlayHead::PositionInfo>& position);

    int computeLatency();
    void requestFade() { fadeRequested.store (true); }

private:
    juce::ValueTree masterTree;
    MasterData& masterData;
    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };
    std::atomic<bool> fadeRequested { true };
};
