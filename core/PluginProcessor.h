// The processor the host talks to.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Analyser.h"
#include "core/DryProc.h"
#include "core/EngineMain.h"
#include "core/LevTracker.h"
#include "dsp/blocks/BlockDryWetMixer.h"
#include "model/MasterData.h"
#include "core/PluginSettingState.h"
#include "core/ZvParamBase.h"
#include "dsp/tables/CalcUtils.h"
#include "modulation/ModSrcHandler.h"
#include "dsp/tables/Scurve.h"
#include "dsp/tables/SharedFuncs.h"
#include "dsp/tables/SharedTable.h"
#include "dsp/tables/TimeData.h"
#include "dsp/tables/WaveTables.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <optional>
#include <vector>

class AudioPluginAudioProcessor : public juce::AudioProcessor,
                                  public ZvParamBase,
                                  public PluginSettingState,
                                  public juce::AsyncUpdater
{
public:
    AudioPluginAudioProcessor();
    ~AudioPluginAudioProcessor() override;

    static BusesProperties makeBuses();

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "ZV-KALDO3 free"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts and validators want the one program named.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    // Host state and preset document. A restore is not an edit: the host hears of the new
    // values in one notice (and of a new latency before the call returns), never as
    // parameter edits of its own.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void writeStateXml (juce::XmlElement& xml);
    std::unique_ptr<juce::XmlElement> createPresetXml();
    // A preset document (the preset bar's load): restores it and tells the host as above.
    void loadStateXml (const juce::XmlElement* xml, const juce::String& presetName);
    // The document inside the host-state wrapper, or nullptr when the block is malformed.
    static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

    // The host's listeners (the format wrappers) are reached through a relay that keeps a
    // restore's parameter changes from them.
    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;

    void handleAsyncUpdate() override;
    void timerCallback (int timerID) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Step-sequencer helpers of the editor (message thread).
    juce::ValueTree getModUnitTree (int unitId) const;
    void getStepSeqStepFlags (int unitId, bool flags[15]) const;
    void getStepSeqStepShapes (int unitId, int shapes[16]) const;
    int getStepSeqStepShape (int unitId, int step) const;
    void resetStepSeqSteps (int unitId, int mode);

    // The editor tells the processor it exists, so the audio thread can feed the
    // analyser without taking the editor lock.
    void setEditorOpen (bool open) { editorOpen.store (open); }

    // Set by a modulation source's drag handle while a source drag runs (message thread).
    bool modulationDragFlag = false;

    juce::dsp::ProcessSpec spec { 1000.0, 10, 2 };

    // One holder of every process-wide table for the processor's life, so engines made
    // and deleted later never build or free one.
    SharedFuncsPtr sharedFuncs;
    ScurvePtr scurve;
    CalcUtils calcUtils;
    SharedTablePtr sharedTable;
    WaveTablesPtr waveTables;
    TimeDataPtr timeData;
    ModSrcHandlerPtr modSrcHandler;

    Analyser<float> analyser;
    MasterData masterData;
    DryProc dryProc { &masterData };
    juce::Value modDisplayRefresh, modUnitListChanged, slotOutlineRefresh;
    LevTracker inputLevels, outputLevels;
    const juce::Identifier modUnitListKey { "Z_b" };

    // Declared after masterData, so the engine goes first on destruction.
    std::unique_ptr<EngineMain> engine;

private:
    class HostListenerRelay;

    // Restores the document under the master tree's lock; false when it is not ours.
    bool restoreDocument (const juce::XmlElement* xml, const juce::String& presetName);
    // After a restore: the new latency and the new values, each in the format's own notice.
    void announceRestore();
    // Message thread: sets the latency the engine will have with the chains just handed to
    // it (a restore, a new rate), so the host knows it before any audio runs.
    void setLatestLatency();
    // The audio thread's settled latency, when it is for the chains of the latest report.
    std::optional<int> settledLatencyToReport() const;

    void updateMasterGains();
    void readMidi (const juce::MidiBuffer& midi);
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n);
    void toggle (juce::Value& v) { v = 1 - (int) v.getValue(); }

    // The latency the audio thread runs (the master dry path follows it).
    std::atomic<int> runningLatency { 0 };
    // Counts the latencies the message thread set itself; the audio thread's latency, once
    // it runs the model's chains and wiring, goes out tagged with the count it saw, so an
    // older chain's figure never replaces a newer one (high word: the count; low: samples).
    std::atomic<juce::uint32> latencyReports { 0 };
    std::atomic<juce::uint64> settledLatency { 0 };
    // What the host was last told, readable on any thread (a restore, a prepare and the
    // message thread's poll may each tell it, one at a time under the lock).
    std::atomic<int> reportedLatency { 0 };
    juce::CriticalSection latencyReportLock;
    std::atomic<bool> prepared { false };

    std::vector<std::unique_ptr<HostListenerRelay>> hostListeners;
    juce::CriticalSection hostListenerLock;
    std::atomic<bool> editorOpen { false };
    // Sized in prepareToPlay for the largest latency the engine can report.
    std::optional<BlockDryWetMixer> masterMixer;
    juce::dsp::Gain<float> inputGain, outputGain;
    // The dB values the gain targets were last computed from.
    float lastInputDb = NAN, lastOutputDb = NAN;
    // Samples for which the wet path has split exactly the dry path's input; the dry path
    // rests once that has lasted long enough for the splitters' states to agree.
    juce::int64 sameInputSamples = 0;
    bool dryResting = false;

    juce::AudioBuffer<float> sideChainStorage, dryStorage, masterDryStorage;
    // The side-chain's channels as received (cleaned), for the analyser.
    juce::AudioBuffer<float> analyserSideStorage;
    int analyserSideChannels = 0;
    std::array<juce::AudioBuffer<float>, 9> scratchStorage;
    juce::dsp::AudioBlock<float> sideChainBlock, dryBlock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessor)
};

// "1.0.2" -> 1.02; see the state document's "pluginVersion".
double versionStringToNumber (const juce::String& version);
