// One effect lane (0 Hi, 1 Mid, 2 Lo): its effect chain in the user's order, its
// mute, solo, bypass, gain and mix, the fade around chain swaps, and the alignment
// delay that keeps parallel lanes in time.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/ThiranDelay.h"
#include "core/FxChainBuilder.h"
#include "model/MasterData.h"

#include <juce_dsp/juce_dsp.h>

class FxEngineMain : public juce::dsp::ProcessorBase
{
public:
    FxEngineMain (int band, MasterData* data, juce::ValueTree& masterTree);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    // Delay of the wet input so every path has the engine's total latency; the lane's
    // dry signal is delayed to match the lane's whole latency. While the lane plays, a new
    // delay is reached by a crossfade (another lane's chain changed its latency: this
    // lane's signal must move in time without a jump); glide false jumps.
    void setAlignmentDelay (int samples, bool glide = true);
    void updateBandState();
    // The band mode and routing the engine runs (they decide the pass-through rules).
    void setWiring (int bandMode, int routing) { wiringMode = bandMode; wiringRouting = routing; }
    void rebuildFxChain();

    // Sum of the latencies of the chain the audio thread runs.
    int getChainLatency() const;
    // Message thread: the same for the newest chain the builder has made.
    int getLatestChainLatency() const;
    int getNumEngines() const { return chainSize; }
    ZvFxEngineBase* getEngine (int index) const { return chain[(size_t) index]; }
    bool isMuted() const { return muted; }
    bool isBypassed() const { return bypassed; }
    bool isRebuildPending() const { return rebuildPending; }
    int getAlignmentDelay() const { return alignment; }

    FxChainBuilder& getBuilder() { return builder; }

private:
    const int band;
    MasterData* masterData;
    bool muted = false, bypassed = false, rebuildPending = false;
    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };
    BlockDryWetMixer dryWet;
    juce::SmoothedValue<float> muteRamp { 1.0f }, fadeRamp { 1.0f };
    juce::dsp::Gain<float> bandGain;
    ThiranDelay alignmentDelay;
    int alignment = 0;
    int glideSteps = 0; // length of an alignment glide, the mixers' ramp length
    int fadeInHold = 0; // samples the lane stays silent after a swap before it fades in
    int wiringMode = 2, wiringRouting = 0;
    float lastGainKnob = -1.0f; // the gain knob bandGain's target was computed from
    std::array<ZvFxEngineBase*, FxData::maxUnits> chain {};
    int chainSize = 0;
    FxChainBuilder builder;
};
