// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "dsp/blocks/BranchFree.h"
#include "model/SafeXml.h"
#include "model/UnitLists.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int latencyPollTimer = 13;   // polls the audio thread's latency report
constexpr float gainRampSeconds = 0.02f;

float dbToGain (float db) { return std::pow (10.0f, juce::jlimit (-60.0f, 6.0f, db) / 20.0f); }

// NaN and infinities become silence, and samples are kept within +-1000 (+60 dBFS).
void sanitise (float* d, int n) { branchfree::clampSamples (d, (size_t) juce::jmax (0, n), 1000.0f, true); }

// Within -20..+20; NaN becomes silence rather than reaching the host.
void clipOutput (float* d, int n) { branchfree::clampSamples (d, (size_t) juce::jmax (0, n), 20.0f, false); }

// The processor whose state this thread is restoring: its parameter changes reach the
// model, not the host.
thread_local const void* restoringOnThisThread = nullptr;

struct RestoreScope
{
    explicit RestoreScope (const void* processor) : previous (restoringOnThisThread) { restoringOnThisThread = processor; }
    ~RestoreScope() { restoringOnThisThread = previous; }
    const void* const previous;
};

// A gain stage at exactly 1 with no ramp running would return its input unchanged.
void applyGain (juce::dsp::Gain<float>& gain, const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (gain.isSmoothing() || gain.getGainLinear() != 1.0f)
        gain.process (context);
}
} // namespace

double versionStringToNumber (const juce::String& version)
{
    juce::StringArray t;
    t.addTokens (version, ".", "\"");
    auto scale = [] (const juce::String& s) { return std::pow (10.0, juce::jmax (s.length(), 1) + 1); };
    if (t.size() == 3)
        return t[0].getDoubleValue() + 0.1 * t[1].getDoubleValue() + t[2].getDoubleValue() / scale (t[2]);
    if (t.size() == 2)
        return t[0].getDoubleValue() + t[1].getDoubleValue() / scale (t[1]);
    return 1.0;
}

// Passes everything on to one host listener except the parameter edits and gestures a
// restore causes on its own thread: the host learns restored values from the restore's
// one notice and its own reads, so it neither records them as automation nor as edits.
class AudioPluginAudioProcessor::HostListenerRelay final : public juce::AudioProcessorListener
{
public:
    HostListenerRelay (const AudioPluginAudioProcessor& p, juce::AudioProcessorListener& l) : listener (l), owner (p) {}

    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float value) override
    {
        if (! restoring())
            listener.audioProcessorParameterChanged (p, index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        listener.audioProcessorChanged (p, details);
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        if (! restoring())
            listener.audioProcessorParameterChangeGestureBegin (p, index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        if (! restoring())
            listener.audioProcessorParameterChangeGestureEnd (p, index);
    }

    juce::AudioProcessorListener& listener;

private:
    bool restoring() const { return restoringOnThisThread == &owner; }
    const AudioPluginAudioProcessor& owner;
};

AudioPluginAudioProcessor::BusesProperties AudioPluginAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::mono(), true);
}

AudioPluginAudioProcessor::AudioPluginAudioProcessor()
    : AudioProcessor (makeBuses()),
      ZvParamBase ("ZVKALDO3free", *this)
{
    slotOutlineRefresh = 0.0;
    attachParameters();
    loadSettings();
    masterMixer.emplace (EngineMain::maxLatencySamples);
    masterMixer->setMixingRule (juce::dsp::DryWetMixingRule::linear);
    // The master dry delay follows every sample it is given, even at zero latency, so a
    // latency that appears while the dry path is heard delays the signal before it.
    masterMixer->setDelayAlwaysFed (true);
    engine = std::make_unique<EngineMain> (masterTree, masterData);
    inputGain.setGainLinear (0.0f);
    outputGain.setGainLinear (0.0f);
    masterData.attachToMasterTree (masterTree);
    startTimer (1, 1000);
    startTimer (7, 2000);
    startTimer (latencyPollTimer, 20);
    undoManager.setMaxNumberOfStoredUnits (4096, 64);
}

AudioPluginAudioProcessor::~AudioPluginAudioProcessor()
{
    analyser.stop();
    for (int id : { 0, 1, 2, 3, 4, 5, 7, 11, 12, latencyPollTimer })
        stopTimer (id);
    cancelPendingUpdate();
    engine.reset();
    const juce::ScopedLock lock (hostListenerLock);
    for (auto& relay : hostListeners)
        AudioProcessor::removeListener (relay.get());
}

void AudioPluginAudioProcessor::addListener (juce::AudioProcessorListener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock lock (hostListenerLock);
    for (auto& relay : hostListeners)
        if (&relay->listener == listener)
            return;
    hostListeners.push_back (std::make_unique<HostListenerRelay> (*this, *listener));
    AudioProcessor::addListener (hostListeners.back().get());
}

void AudioPluginAudioProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    const juce::ScopedLock lock (hostListenerLock);
    for (auto it = hostListeners.begin(); it != hostListeners.end(); ++it)
        if (&(*it)->listener == listener)
        {
            AudioProcessor::removeListener (it->get());
            hostListeners.erase (it);
            return;
        }
}

void AudioPluginAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    masterData.setValue (parameterID, newValue);
}

//==============================================================================
void AudioPluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto previousSpec = spec;
    const int maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    spec.sampleRate = sampleRate > 0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    spec.maximumBlockSize = (juce::uint32) maxBlock;
    spec.numChannels = 2;

    sideChainStorage.setSize (1, maxBlock);
    sideChainStorage.clear();
    analyserSideStorage.setSize (2, maxBlock);
    analyserSideStorage.clear();
    dryStorage.setSize (2, maxBlock);
    dryStorage.clear();
    for (auto& s : scratchStorage)
    {
        s.setSize (2, maxBlock);
        s.clear();
    }
    sameInputSamples = 0;
    dryResting = false;
    masterDryStorage.setSize (2, maxBlock);
    masterDryStorage.clear();
    sideChainBlock = juce::dsp::AudioBlock<float> (sideChainStorage);
    dryBlock = juce::dsp::AudioBlock<float> (dryStorage);
    masterData.scratch[0] = sideChainBlock;
    for (size_t i = 0; i < scratchStorage.size(); ++i)
        masterData.scratch[i + 1] = juce::dsp::AudioBlock<float> (scratchStorage[i]);

    analyser.prepare (spec.sampleRate);

    masterMixer->prepare (spec);
    masterMixer->reset();
    masterMixer->setDryBlock (juce::dsp::AudioBlock<float> (masterDryStorage));
    masterMixer->setWetLatency ((float) runningLatency.load());

    inputGain.prepare (spec);
    outputGain.prepare (spec);
    inputGain.setRampDurationSeconds (gainRampSeconds);
    outputGain.setRampDurationSeconds (gainRampSeconds);

    dryProc.prepare (spec);
    engine->prepare (spec);

    // The chains' latencies may depend on the rate (oversampling, look-ahead): the host
    // learns the new figure before this returns. With the spec unchanged (a host's
    // re-activation, which may come on its audio thread) nothing has moved.
    if (! prepared.load() || ! (spec == previousSpec))
    {
        prepared = true;
        setLatestLatency();
    }
}

// Nothing to give back: hosts deactivate and re-activate plug-ins on their audio thread
// (Ardour does when it finds an input bus unconnected), so this must not stop a thread or
// free what the next prepareToPlay would build again.
void AudioPluginAudioProcessor::releaseResources() {}

bool AudioPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    if (out.size() != 2)
        return false;
    // A disabled or missing main input is refused, as is one wider than stereo.
    return in.size() == 1 || in.size() == 2;
}

//==============================================================================
void AudioPluginAudioProcessor::updateMasterGains()
{
    // The powers of ten only when a gain moved (host parameters change rarely).
    if (const float db = masterData.inputGainDb; ! (db == lastInputDb))
    {
        lastInputDb = db;
        inputGain.setGainLinear (dbToGain (db));
    }
    if (const float db = masterData.outputGainDb; ! (db == lastOutputDb))
    {
        lastOutputDb = db;
        outputGain.setGainLinear (dbToGain (db));
    }
    masterMixer->setWetMixProportion (masterData.masterPower ? juce::jlimit (0.0f, 1.0f, (float) masterData.masterMix)
                                                             : 0.0f);
}

void AudioPluginAudioProcessor::readMidi (const juce::MidiBuffer& midi)
{
    for (const auto meta : midi)
    {
        if (meta.numBytes < 3)
            continue;
        const auto* d = meta.data;
        const int status = d[0] & 0xf0;
        if (status == 0x90 && d[2] > 0)
        {
            masterData.lastNote = d[1] & 0x7f;
            masterData.lastVelocity = (float) (d[2] & 0x7f) / 127.0f;
        }
        else if (status == 0xb0)
        {
            const int controller = d[1] & 0x7f;
            const int value = d[2] & 0x7f;
            masterData.ccValues[(size_t) controller] = (float) value / 128.0f;
            masterData.ccReceived[(size_t) controller] = true;
            // Controller 1 is the mod wheel: 0..+0.5, so a wheel at rest moves nothing.
            if (controller == 1)
                masterData.modWheel = (float) value / 127.0f * 0.5f;
        }
    }
}

void AudioPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int totalIn = getTotalNumInputChannels();
    for (int ch = totalIn; ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    updateMasterGains();
    masterData.nonRealtime = isNonRealtime();
    // Transport first: a reset at transport start must not erase this block's MIDI.
    engine->syncTransport (position, numSamples);
    readMidi (midi);

    // A host that breaks its promise of the prepared block size gets sub-blocks.
    const int maxBlock = (int) spec.maximumBlockSize;
    for (int start = 0; start < numSamples; start += maxBlock)
        processChunk (buffer, start, juce::jmin (maxBlock, numSamples - start));
}

void AudioPluginAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int n)
{
    auto mainBus = getBusBuffer (buffer, false, 0);
    const int mainChannels = juce::jmin (2, mainBus.getNumChannels());
    juce::dsp::AudioBlock<float> mainBlock = juce::dsp::AudioBlock<float> (mainBus).getSubBlock ((size_t) start, (size_t) n);

    // Side-chain into the mono scratch block.
    const bool analysing = editorOpen.load (std::memory_order_relaxed);
    analyserSideChannels = 0;
    if (getBusCount (true) > 1 && getBus (true, 1)->isEnabled())
    {
        auto side = getBusBuffer (buffer, true, 1);
        // Kept for the analyser before a mono main input's copy can overwrite the first channel.
        if (analysing)
        {
            analyserSideChannels = juce::jmin (side.getNumChannels(), analyserSideStorage.getNumChannels());
            for (int ch = 0; ch < analyserSideChannels; ++ch)
            {
                juce::FloatVectorOperations::copy (analyserSideStorage.getWritePointer (ch), side.getReadPointer (ch, start), n);
                sanitise (analyserSideStorage.getWritePointer (ch), n);
            }
        }
        if (side.getNumChannels() >= 1)
        {
            juce::FloatVectorOperations::copy (sideChainBlock.getChannelPointer (0), side.getReadPointer (0, start), n);
            if (side.getNumChannels() == 2)
                juce::FloatVectorOperations::multiply (sideChainBlock.getChannelPointer (0), 0.707f, n);
        }
    }

    // Non-finite or absurd input never reaches the filters, whose state would keep it.
    for (int ch = 0; ch < mainChannels; ++ch)
        sanitise (mainBlock.getChannelPointer ((size_t) ch), n);
    sanitise (sideChainBlock.getChannelPointer (0), n);

    // A mono main input feeds both sides; the second channel of the buffer may hold the
    // side-chain, which must never be heard as the right channel.
    if (getMainBusNumInputChannels() == 1 && mainChannels == 2)
        juce::FloatVectorOperations::copy (mainBlock.getChannelPointer (1), mainBlock.getChannelPointer (0), n);

    // At master mix 1 with no ramp and no latency the dry path is not heard: the mixer
    // is skipped. The dry path itself rests too while the wet path splits exactly its
    // input (input gain at 1, the wiring settled, no lane before the split) and has done
    // so long enough (0.25 s, so that the states left from any earlier difference have
    // died away below float rounding, even at a 20 Hz crossover); it resumes with the
    // wet splitter's states.
    const bool dryHeard = ! masterMixer->isWetOnly();
    // (Two bands with the Mid lane before the split feed the splitter the Mid lane's output.)
    const auto& wiring = engine->getActiveWiring();
    const bool sameInput = ! inputGain.isSmoothing() && inputGain.getGainLinear() == 1.0f
                           && ! engine->isSwitchingWiring() && ! (wiring.bandMode == 1 && wiring.midPosition == 0);
    sameInputSamples = sameInput ? sameInputSamples + n : 0;
    const bool rest = ! dryHeard && sameInputSamples >= (juce::int64) (0.25 * spec.sampleRate) && dryProc.canRest();
    if (! rest)
    {
        if (dryResting)
            dryProc.resumeFrom (engine->getBandSplitter());
        auto dry = dryBlock.getSubsetChannelBlock (0, (size_t) mainChannels).getSubBlock (0, (size_t) n);
        dry.copyFrom (mainBlock.getSubsetChannelBlock (0, (size_t) mainChannels));
        dryProc.processDry (dry);
        if (dryHeard)
            masterMixer->pushDrySamples (dry);
    }
    dryResting = rest;

    juce::dsp::ProcessContextReplacing<float> context (mainBlock);
    applyGain (inputGain, context);
    {
        const float* chans[2] = { mainBlock.getChannelPointer (0), mainBlock.getChannelPointer ((size_t) mainChannels - 1) };
        inputLevels.process (chans, mainChannels, n);
    }

    if (analysing)
    {
        // Every input channel: the main input after the input gain (a mono input counts once,
        // not twice through the copy made above) and the side-chain.
        const float* channels[4] {};
        const int shown = juce::jlimit (1, mainChannels, getMainBusNumInputChannels());
        int count = 0;
        for (int ch = 0; ch < shown; ++ch)
            channels[count++] = mainBlock.getChannelPointer ((size_t) ch);
        for (int ch = 0; ch < analyserSideChannels; ++ch)
            channels[count++] = analyserSideStorage.getReadPointer (ch);
        analyser.pushChannels (channels, count, n);
    }

    engine->process (context);

    applyGain (outputGain, context);
    {
        const float* chans[2] = { mainBlock.getChannelPointer (0), mainBlock.getChannelPointer ((size_t) mainChannels - 1) };
        outputLevels.process (chans, mainChannels, n);
    }

    if (dryHeard)
        masterMixer->mixWetSamples (mainBlock.getSubsetChannelBlock (0, (size_t) mainChannels));

    for (int ch = 0; ch < getTotalNumOutputChannels() && ch < buffer.getNumChannels(); ++ch)
        clipOutput (buffer.getWritePointer (ch, start), n);

    if (masterData.latencyDirty.exchange (false))
    {
        // The count before the engine is asked what it runs: the chains handed over before
        // the message thread raised it are visible to runsLatest then.
        const auto reports = latencyReports.load (std::memory_order_acquire);
        const int latency = engine->computeLatency();
        runningLatency.store (latency);
        // The lanes glide to their new alignment; the master dry path glides with them.
        masterMixer->glideWetLatency ((float) latency);
        // Only a settled figure goes to the host: a restore's chains swap in lane by lane,
        // and the steps between are no latency the host should compensate.
        if (engine->runsLatest())
            settledLatency.store (((juce::uint64) reports << 32) | (juce::uint32) latency, std::memory_order_release);
    }
}

//==============================================================================
std::optional<int> AudioPluginAudioProcessor::settledLatencyToReport() const
{
    const auto settled = settledLatency.load (std::memory_order_acquire);
    if ((juce::uint32) (settled >> 32) != latencyReports.load (std::memory_order_acquire))
        return std::nullopt;
    const int latency = (int) (settled & 0xffffffffu);
    return latency != reportedLatency.load() ? std::optional<int> (latency) : std::nullopt;
}

void AudioPluginAudioProcessor::setLatestLatency()
{
    const juce::ScopedLock lock (latencyReportLock);
    const int latency = engine->latestLatency();
    // Raised once the chains are handed over, before the host hears the figure.
    latencyReports.fetch_add (1, std::memory_order_acq_rel);
    reportedLatency = latency;
    setLatencySamples (latency);
}

void AudioPluginAudioProcessor::handleAsyncUpdate()
{
    // Checked again under the lock: a restore may have told the host a newer figure since.
    const juce::ScopedLock lock (latencyReportLock);
    if (const auto latency = settledLatencyToReport())
    {
        reportedLatency = *latency;
        setLatencySamples (*latency);
    }
}

void AudioPluginAudioProcessor::timerCallback (int timerID)
{
    const juce::ScopedLock lock (masterData.treeLock);
    auto postToEditor = [this] (int command)
    {
        if (auto* editor = getActiveEditor())
            editor->postCommandMessage (command);
    };

    switch (timerID)
    {
        case 1:
            stopTimer (1);
            toggle (modDisplayRefresh);
            startTimer (0, 150);
            startTimer (2, 150);
            startTimer (3, 150);
            break;
        case 0:
            if (masterData.modSources.bipolarChanged.exchange (false))
                startTimer (5, 100);
            break;
        case 5:
            stopTimer (5);
            toggle (modDisplayRefresh);
            break;
        case 2:
            if (masterData.modSources.unitsChangedForGui.exchange (false))
                toggle (modUnitListChanged);
            break;
        case 3:
            // One shot, after timer 1 and after each start or end of a source drag (10 ms):
            // every modulatable control re-lays itself out on it, so it must not repeat.
            stopTimer (3);
            slotOutlineRefresh = juce::jmax (1.0 - (double) slotOutlineRefresh.getValue(), 0.1);
            break;
        case 7:
            stopTimer (7);
            postToEditor (1004);
            break;
        case 4:
            stopTimer (4);
            postToEditor (1000);
            break;
        case 12:
            stopTimer (12);
            masterData.modSources.requestReload();
            for (auto& lane : masterData.lanes)
                lane->requestReload();
            break;
        case latencyPollTimer:
            // Posted: the host is not called while the tree is locked.
            if (settledLatencyToReport())
                triggerAsyncUpdate();
            break;
        default:
            break;
    }
}

//==============================================================================
void AudioPluginAudioProcessor::writeStateXml (juce::XmlElement& xml)
{
    xml.setTagName (presetRootTag);
    xml.setAttribute ("pluginVersion", versionStringToNumber (JucePlugin_VersionString));
    const auto name = getPresetName();
    xml.setAttribute ("pname", name.isEmpty() ? juce::String ("Preset") : name);

    if (auto params = parameterState.copyState().createXml())
    {
        params->setTagName ("mainparams");
        xml.addChildElement (params.release());
    }
    if (auto tree = masterTree.createXml())
        xml.addChildElement (tree.release());
}

std::unique_ptr<juce::XmlElement> AudioPluginAudioProcessor::createPresetXml()
{
    auto xml = std::make_unique<juce::XmlElement> (presetRootTag);
    writeStateXml (*xml);
    return xml;
}

void AudioPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (masterData.treeLock);
    juce::XmlElement xml (presetRootTag);
    writeStateXml (xml);
    copyXmlToBinary (xml, destData);
}

std::unique_ptr<juce::XmlElement> AudioPluginAudioProcessor::parseStateBlock (const void* data, int sizeInBytes)
{
    // 'V' 'C' '2' '!', a little-endian length, the UTF-8 text and a zero byte.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return nullptr;
    const auto length = (juce::uint32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length >= 0x80000000u)
        return nullptr;
    const auto textBytes = (size_t) juce::jmin ((juce::int64) sizeInBytes - 8, (juce::int64) length);
    if (textBytes > safexml::maxTextBytes)
        return nullptr;
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) textBytes).trimEnd();
    // The parser closes what a cut text left open; a whole document always ends in '>'.
    if (! text.endsWithChar ('>'))
        return nullptr;
    return safexml::parse (text);
}

void AudioPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;
    bool restored = false;
    {
        const juce::ScopedLock lock (masterData.treeLock);
        // The project's state is no longer the last preset file: "Save" must not write
        // it over that file without asking for one (previous and next resume by name).
        if (xml->getTagName().equalsIgnoreCase (presetRootTag))
            setCurrentPresetFile ({});
        restored = restoreDocument (xml.get(), {});
    }
    // Outside the lock: a host may call back into the plug-in from its notices.
    if (restored)
        announceRestore();
}

void AudioPluginAudioProcessor::loadStateXml (const juce::XmlElement* xml, const juce::String& newPresetName)
{
    if (restoreDocument (xml, newPresetName))
        announceRestore();
}

void AudioPluginAudioProcessor::announceRestore()
{
    // Before the first prepareToPlay the rate is not known; that call sets the latency.
    if (prepared.load())
        setLatestLatency();
    // The format's notice that values changed (VST2 asks the host to re-read them all,
    // VST3 passes the values to its controller), in place of an edit per parameter.
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

bool AudioPluginAudioProcessor::restoreDocument (const juce::XmlElement* xml, const juce::String& newPresetName)
{
    // The root tag is compared without regard to case.
    const bool ours = xml != nullptr && xml->getTagName().equalsIgnoreCase (presetRootTag);
    if (ours)
    {
        const RestoreScope restoring (this);
        engine->requestFade();

        if (xml->hasAttribute ("pname"))
        {
            const auto stored = xml->getStringAttribute ("pname");
            setPresetName (stored.isEmpty() ? juce::String ("Preset") : stored);
        }
        if (newPresetName.isNotEmpty())
            setPresetName (newPresetName);

        if (auto* params = xml->getChildByName ("mainparams"))
        {
            // Rebuilt under the parameter state's own type; every PARAM without a finite
            // value takes its parameter's default.
            juce::ValueTree fresh (parameterState.state.getType());
            const auto source = juce::ValueTree::fromXml (*params);
            for (auto child : source)
            {
                auto copy = child.createCopy();
                const auto id = copy.getProperty ("id").toString();
                const int row = profile.getParamIndex (id);
                const float def = row >= 0 ? profile.getParamDefault (row) : 0.0f;
                if (! copy.hasProperty ("value") || ! std::isfinite ((float) copy.getProperty ("value").toString().getFloatValue()))
                    copy.setProperty ("value", def, nullptr);
                fresh.appendChild (copy, nullptr);
            }
            // A parameter the document does not name keeps its current value.
            for (int i = 0; i < profile.getNumParams(); ++i)
            {
                const auto id = profile.getParamId (i);
                if (! fresh.getChildWithProperty ("id", id).isValid())
                    if (auto* param = parameterState.getParameter (id))
                        fresh.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                                       { "value", param->convertFrom0to1 (param->getValue()) } }),
                                           nullptr);
            }
            parameterState.replaceState (fresh);
        }

        if (auto* tree = xml->getChildByName ("mastertree"))
        {
            // A document naming one unit in two lane lists (or twice in one) keeps it in
            // its first place only: one unit never runs in two places. A slot naming a
            // source the rack does not hold (saved while it outlived its source) is cleared.
            auto loaded = juce::ValueTree::fromXml (*tree);
            keepEachLaneUnitOnce (loaded);
            clearAssignmentsOfMissingSources (loaded);
            masterTree.copyPropertiesAndChildrenFrom (loaded, nullptr);
        }

        // The lanes and the rack rebuild from the loaded model at once, so no surviving
        // unit keeps stale settings; timer 12 repeats it harmlessly.
        masterData.modSources.readModUnitList();
        masterData.modSources.requestReload();
        for (auto& lane : masterData.lanes)
            lane->requestReload();

        // The loaded tree replaces what the history's steps were made on: an undo now
        // would replay them onto it. Cleared at once, and the undo state told at once.
        undoManager.clearUndoHistory();
        updateUndoRedoState();
    }

    startTimer (4, 50);
    startTimer (12, 350);
    startTimer (7, 400);
    return ours;
}

//==============================================================================
juce::ValueTree AudioPluginAudioProcessor::getModUnitTree (int unitId) const
{
    return masterTree.getChildWithName ("M" + juce::String (unitId));
}

void AudioPluginAudioProcessor::getStepSeqStepFlags (int unitId, bool flags[15]) const
{
    const auto unit = getModUnitTree (unitId);
    for (int k = 0; k < 15; ++k)
        flags[k] = unit.isValid() && unit.getProperty ("j" + juce::String (10 + k)).toString().getIntValue() > 0;
}

void AudioPluginAudioProcessor::getStepSeqStepShapes (int unitId, int shapes[16]) const
{
    const auto unit = getModUnitTree (unitId);
    for (int k = 0; k < 16; ++k)
        shapes[k] = unit.isValid() ? unit.getProperty ("i" + juce::String (10 + k)).toString().getIntValue() : 0;
}

int AudioPluginAudioProcessor::getStepSeqStepShape (int unitId, int step) const
{
    const auto unit = getModUnitTree (unitId);
    return unit.isValid() ? unit.getProperty ("i" + juce::String (step + 10)).toString().getIntValue() : 0;
}

void AudioPluginAudioProcessor::resetStepSeqSteps (int unitId, int mode)
{
    auto unit = getModUnitTree (unitId);
    if (! unit.isValid())
        return;
    const bool randomise = mode == 1;
    for (int i = 10; i <= 25; ++i)
    {
        unit.setProperty ("h" + juce::String (i), randomise ? random.nextFloat() : 0.0f, &undoManager);
        unit.setProperty ("i" + juce::String (i), randomise ? random.nextInt (7) : 0, &undoManager);
        if (i <= 24)
            unit.setProperty ("j" + juce::String (i), randomise ? random.nextInt (2) : 0, &undoManager);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AudioPluginAudioProcessor();
}
