// The audio engine the processor calls once per block after the input gain: host
// transport into the model, the modulation driver, the band split and the wiring of
// the three lanes by band mode and routing, and the engine's fade.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BandSplitter.h"
#include "core/FxEngineMain.h"
#include "model/MasterData.h"
#include "core/ModEngineMain.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

class EngineMain
{
public:
    // The largest total latency computeLatency can report, in samples. Alignment and
    // master dry delays are sized for it so every mix stays aligned with what the host is told.
    static constexpr int maxLatencySamples = 16384;
    static constexpr float splitMakeUp = 0.96f;
    static constexpr float parallelMakeUp = 0.34641016f; // 0.6 / sqrt (3)

    EngineMain (juce::ValueTree& masterTree, MasterData& data);
    ~EngineMain();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // The transport pre-pass; the processor calls it before it reads the block's MIDI,
    // so a reset at transport start never erases that block's notes and controllers.
    void syncTransport (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Audio thread: the total latency of the chains and wiring the engine runs; sets each
    // lane's alignment to it.
    int computeLatency();
    // Message thread: the total latency the engine will have once it runs the newest chains
    // the lanes' builders have made, under the model's wiring (a restore knows it at once).
    int latestLatency() const;
    // Audio thread: whether every lane runs its newest chain and the wiring is the model's,
    // so that computeLatency reports what the model holds, not a step on the way there.
    bool runsLatest() const;
    void requestFade() { fadeRequested.store (true); }

    // Crossover position 0..1 to Hz: 20 x 1000^x over 256 points; shared with the dry path.
    static void initialiseCrossoverCurve (juce::dsp::LookupTableTransform<float>& curve);
    static float crossoverHz (const juce::dsp::LookupTableTransform<float>& curve, float position);
    float crossoverHz (float position) const { return crossoverHz (crossoverCurve, position); }

    FxEngineMain& getLane (int i) { return *lanes[(size_t) i]; }
    ModEngineMain& getModEngine() { return modEngineMain; }
    int getLaneLatency (int i) const { return laneLatency[(size_t) i]; }

    // The wiring the engine runs: a new band mode or routing takes over only at the bottom
    // of a fade, so switching never glitches.
    struct Wiring
    {
        int bandMode = 2, midPosition = 0, routing = 0;
        bool operator== (const Wiring& o) const { return bandMode == o.bandMode && midPosition == o.midPosition && routing == o.routing; }
        bool operator!= (const Wiring& o) const { return ! operator== (o); }
    };
    const Wiring& getActiveWiring() const { return active; }

    // The total latency of lanes with these chain latencies under a wiring, and the delay
    // that puts each lane's output at its place in it (its target less its own latency).
    // A wiring the engine does not know runs no lane and aligns none.
    struct LatencyPlan
    {
        int total = 0;
        std::array<int, 3> alignment {};
        bool aligns = false;
    };
    static LatencyPlan planLatency (const std::array<int, 3>& laneLatency, const Wiring& wiring);
    bool isSwitchingWiring() const { return switching; }
    const BandSplitter& getBandSplitter() const { return bandSplitter; }

private:
    void wire (const juce::dsp::AudioBlock<float>& main, int n);
    void followWiring();
    void startSplitterAtCutoffs();
    void runLane (int lane, const juce::dsp::AudioBlock<float>& block);
    Wiring modelWiring() const;

    juce::ValueTree masterTree;
    MasterData& masterData;
    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };
    bool needsReset = true, restartRequested = false;
    double lastPpq = -1.0;
    float lastTempo = 0.0f; // no tempo seen yet: the first valid one always publishes
    juce::dsp::Gain<float> fadeGain;
    std::atomic<bool> fadeRequested { true };
    BandSplitter bandSplitter;
    ModEngineMain modEngineMain;
    std::array<std::unique_ptr<FxEngineMain>, 3> lanes;
    std::array<int, 3> laneLatency {};
    Wiring active;
    bool switching = false;
    juce::dsp::LookupTableTransform<float> crossoverCurve;
};
