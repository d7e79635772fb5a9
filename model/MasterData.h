// The processor-wide data object between the master tree, the engines and the editor:
// host parameter values, band wiring, transport and MIDI state, the lane and rack
// models, shared scratch blocks, and the tables that carry values to the editor.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AudioBufferQueue.h"
#include "model/FxData.h"
#include "model/LockFreeMaps.h"
#include "model/ModSrcData.h"
#include "model/Relaxed.h"
#include "model/ZvDataModelBase.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

class MasterData : public ZvDataModelBase
{
public:
    static constexpr int numScratch = 10;
    static constexpr int maxShaperPoints = 200;

    MasterData();
    ~MasterData() override;

    void attachToMasterTree (juce::ValueTree& tree);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
    void setValue (const juce::String& id, float value) override;

    // Held by every message-thread step that reads or rebuilds from the master tree while
    // no editor is open, and by the host's state calls: JUCE's VST2 wrapper on Linux runs
    // its own message thread then, and hosts save and load state from theirs.
    juce::CriticalSection treeLock;

    // The value a root property takes when it is absent from the tree.
    static float rootDefault (const juce::String& id);

    // Transport (written by the engine's pre-pass on the audio thread).
    Relaxed<float> bpm { 120.0f }, inverseBpm { 1.0f / 120.0f }, ppqPosition { 0.0f };
    Relaxed<bool> isPlaying { false };
    // The host renders offline (a bounce): it waits for each block, so the audio thread
    // may allocate, and buffers grow at once instead of off the audio thread.
    Relaxed<bool> nonRealtime { false };

    Relaxed<bool> sourceDragActive { false };
    std::atomic<bool> latencyDirty { false };

    // MIDI (written by the processor's pre-pass, cleared by the engine's reset).
    Relaxed<int> lastNote { 0 };
    Relaxed<float> lastVelocity { 0.0f }, modWheel { 0.0f };
    std::array<Relaxed<float>, 128> ccValues {};
    // Whether a controller has ever been received; the engine's reset keeps it.
    std::array<Relaxed<bool>, 128> ccReceived {};

    // Host parameters and root properties.
    Relaxed<float> inputGainDb { 0.0f }, outputGainDb { 0.0f }, masterMix { 1.0f };
    Relaxed<float> crossoverLow { 0.3333f }, crossoverHigh { 0.6666f }, crossoverTwoBand { 0.5f };
    Relaxed<int> bandMode { 2 }, midLanePosition { 0 }, singleBandRouting { 0 };
    Relaxed<bool> masterPower { true };
    // The band mode the engine runs: it follows bandMode at the bottom of a fade, and the
    // dry path follows it, so dry and wet always share one wiring.
    Relaxed<int> activeBandMode { 2 };

    ModSrcData modSources;
    std::array<std::unique_ptr<FxData>, 3> lanes;
    std::array<Relaxed<float>, 8> macros {};

    // Audio -> editor values; a missing key reads 0.
    zv::AtomicValueMap<float> unitValues { 8192 };
    zv::AtomicValueMap<float> sourceValues { 4096 };
    zv::AtomicValueMap<int> sourcePolarity { 4096 };
    zv::AtomicValueMap<float> fxValues { 16384 };
    zv::RecordMap<float, 6> filterDisplay { 512 };
    zv::RecordMap<double, 1024> displayVectors { 128 };
    // Editor -> shaper engine: x, y, curve triples.
    zv::RecordMap<float, maxShaperPoints * 3> shaperPoints { 128 };

    // Views over the processor's work blocks, lent in prepareToPlay.
    std::array<juce::dsp::AudioBlock<float>, numScratch> scratch {};

    // The scope units' feeds from their engines to their panels.
    ScopeQueuePool scopeQueues;

    juce::ValueTree masterTree;
};

// The scope queue a unit prefers: fxId mod 100, within 0..15 (ScopeQueuePool decides).
inline int fxInstanceIndexFromId (int fxId) noexcept { return juce::jlimit (0, 15, fxId % 100); }
