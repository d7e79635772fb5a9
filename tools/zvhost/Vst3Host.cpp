// The VST3 side of the host tool, on JUCE's VST3 hosting.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vst3Host.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace zvhost
{
namespace
{
// Adapts a JUCE plug-in instance to HostedPlugin, so callers never touch JUCE types unless they
// ask for them. loadVst3 finds and instantiates the plug-in and hands it to this class, and
// vst3Instance gets the JUCE object back out. Audio needs prepare first: it sizes the work buffer
// and sets the block limit by which process slices its input, while the play head moves on with
// each slice. Most queries go through JUCE, but latency and program names are asked of the VST3
// component itself, through componentInterface.
class Vst3Plugin final : public HostedPlugin
{
public:
    explicit Vst3Plugin (std::unique_ptr<juce::AudioPluginInstance> p) : plugin (std::move (p))
    {
        // Main stereo in and out, mono side-chain: the layout every host here uses.
        plugin->enableAllBuses();
        // Copies the list of pointers, not the parameters: the plug-in owns them, so they last as
        // long as it does. Every parameter method indexes this list unchecked, so callers must
        // stay below numParameters.
        params = plugin->getParameters();
    }

    ~Vst3Plugin() override
    {
        release();
        plugin->setPlayHead (nullptr);
    }

    std::string format() const override { return "VST3"; }
    std::string name() const override { return plugin->getName().toStdString(); }
    std::string vendor() const override { return plugin->getPluginDescription().manufacturerName.toStdString(); }
    std::string version() const override { return plugin->getPluginDescription().version.toStdString(); }

    std::vector<BusInfo> buses() const override
    {
        // Inputs come first, then outputs. The size is that of the last enabled layout, so a
        // disabled bus still shows the channels it had when enabled instead of 0.
        std::vector<BusInfo> result;
        for (bool isInput : { true, false })
            for (int i = 0; i < plugin->getBusCount (isInput); ++i)
                if (auto* bus = plugin->getBus (isInput, i))
                    result.push_back ({ bus->getName().toStdString(), isInput,
                                        bus->getLastEnabledLayout().size(), bus->isEnabled() });
        return result;
    }

    bool acceptsMidi() const override { return plugin->acceptsMidi(); }
    bool producesMidi() const override { return plugin->producesMidi(); }

    int numParameters() const override { return params.size(); }

    ParamInfo parameterInfo (int index) const override
    {
        auto* p = params[index];
        ParamInfo info;
        // Only hosted parameters carry an ID; for any other kind info.id keeps its initial value.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            info.id = hosted->getParameterID().toStdString();
        info.name = p->getName (1024).toStdString();
        info.label = p->getLabel().toStdString();
        info.defaultNormalised = p->getDefaultValue();
        info.discrete = p->isDiscrete();
        // JUCE gives continuous parameters a huge default step count, so they are reported as 0
        // steps here.
        info.numSteps = p->isDiscrete() ? p->getNumSteps() : 0;
        info.automatable = p->isAutomatable();
        return info;
    }

    float getParameter (int index) const override { return params[index]->getValue(); }
    void setParameter (int index, float v) override { params[index]->setValueNotifyingHost (v); }
    std::string parameterText (int index) const override { return params[index]->getCurrentValueAsText().toStdString(); }
    std::string parameterTextFor (int index, float v) override { return params[index]->getText (v, 1024).toStdString(); }

    void setOffline (bool offline) override { plugin->setNonRealtime (offline); }

    bool prepare (double sampleRate, int maxBlockSize) override
    {
        // Lets a prepared plug-in be prepared again at another rate or block size.
        release();
        plugin->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
        plugin->prepareToPlay (sampleRate, maxBlockSize);
        // JUCE processes in place, so one buffer must hold the larger of the input and output
        // counts. The floor of 3 fits stereo plus a mono side-chain: 3 in and 2 out gives 3
        // channels.
        work.setSize (juce::jmax (3, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                      maxBlockSize);
        playHead.samplePosition = 0;
        playHead.sampleRate = sampleRate;
        maxBlock = maxBlockSize;
        prepared = true;
        return true;
    }

    void process (float* const* channels, int numChannels, int numSamples) override
    {
        // Longer input is cut to the prepared maximum: 1200 samples with a maximum of 512 run as
        // 512, 512 and 176.
        for (int start = 0; start < numSamples; start += maxBlock)
        {
            const int n = juce::jmin (maxBlock, numSamples - start);
            // The plug-in takes its block length from the buffer, so the last, shorter slice needs
            // a shorter buffer. The final argument keeps the existing allocation instead of making
            // a new one.
            work.setSize (work.getNumChannels(), n, false, false, true);
            // Input channels the caller does not supply must be silent: with two channels passed,
            // a side-chain on the third hears zeros, not the previous slice.
            work.clear();
            for (int ch = 0; ch < juce::jmin (numChannels, plugin->getTotalNumInputChannels()); ++ch)
                work.copyFrom (ch, 0, channels[ch] + start, n);
            // Fresh for each slice: the plug-in gets no MIDI, and any it produces is dropped.
            juce::MidiBuffer midi;
            plugin->processBlock (work, midi);
            // Moved on only after the block, so during processBlock the play head reports the
            // slice's first sample. It advances whether or not the transport is playing.
            playHead.samplePosition += n;
            // At most the first two outputs go back; further caller channels, such as a side-chain
            // input, keep their contents.
            for (int ch = 0; ch < juce::jmin (2, numChannels, plugin->getTotalNumOutputChannels()); ++ch)
                juce::FloatVectorOperations::copy (channels[ch] + start, work.getReadPointer (ch), n);
        }
    }

    void release() override
    {
        // The flag makes repeated calls harmless, as prepare and the destructor both call this
        // unconditionally.
        if (prepared)
            plugin->releaseResources();
        prepared = false;
    }

    int latencySamples() const override
    {
        // The plug-in's own answer, as a host asks for it; JUCE's hosting keeps a copy it
        // updates only once the plug-in's notice has come through this thread's message loop.
        if (auto* processor = componentInterface<Steinberg::Vst::IAudioProcessor>())
        {
            const auto latency = (int) processor->getLatencySamples();
            // queryInterface added a reference, which has to be given back before returning.
            processor->release();
            return latency;
        }
        return plugin->getLatencySamples();
    }

    void setTransport (double bpm, bool playing) override
    {
        playHead.bpm = bpm;
        playHead.playing = playing;
        // The plug-in has no play head until the first call here. It then holds a pointer to the
        // member, so position changes made by prepare and process reach it without setting it
        // again.
        plugin->setPlayHead (&playHead);
    }

    juce::AudioPluginInstance& instance() { return *plugin; }

    std::vector<std::string> programNames() const override
    {
        // Read through the plug-in's unit interface, as a VST3 host and the validator do
        // (JUCE's own hosting lists programs only when there is a program parameter).
        std::vector<std::string> names;
        auto* units = componentInterface<Steinberg::Vst::IUnitInfo>();
        if (units == nullptr)
            return names;
        // Programs of all lists are joined into one flat sequence; a list whose info cannot be
        // read is skipped.
        for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};
            if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;
            for (Steinberg::int32 k = 0; k < info.programCount; ++k)
            {
                // A name that cannot be read still gets a placeholder, so the names after it keep
                // their positions.
                Steinberg::Vst::String128 name {};
                if (units->getProgramName (info.id, k, name) == Steinberg::kResultOk)
                    names.push_back (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name))
                                         .toStdString());
                else
                    names.push_back ("<no name>");
            }
        }
        units->release();
        return names;
    }

    std::vector<uint8_t> getState() override
    {
        juce::MemoryBlock mb;
        plugin->getStateInformation (mb);
        auto* bytes = static_cast<const uint8_t*> (mb.getData());
        return { bytes, bytes + mb.getSize() };
    }

    bool setState (const std::vector<uint8_t>& data) override
    {
        // JUCE's call returns nothing, so true means only that the data was handed over.
        plugin->setStateInformation (data.data(), (int) data.size());
        return true;
    }

private:
    // An interface of the plug-in's component (the caller releases it), or nullptr.
    template <typename Interface>
    Interface* componentInterface() const
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            Steinberg::Vst::IComponent* component = nullptr;
            // JUCE calls this during getExtensions. The component pointer is only borrowed; the
            // reference the caller must release comes from queryInterface below.
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        } visitor;
        plugin->getExtensions (visitor);
        Interface* result = nullptr;
        if (visitor.component == nullptr
            || visitor.component->queryInterface (Interface::iid, (void**) &result) != Steinberg::kResultOk)
            return nullptr;
        return result;
    }

    // The transport as setTransport gave it, in 4/4, at the position processing has got to.
    struct Transport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            // Quarter notes since the start: 96000 samples at 48000 Hz is 2 s, which at 120 bpm
            // gives 4.0.
            const double ppq = (double) samplePosition / sampleRate * bpm / 60.0;
            info.setTimeInSamples (samplePosition);
            info.setTimeInSeconds ((double) samplePosition / sampleRate);
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setPpqPosition (ppq);
            // A 4/4 bar lasts four quarter notes, so position 5.5 lies in the bar that began at
            // 4.0.
            info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
            info.setIsPlaying (playing);
            return info;
        }

        double bpm = 120.0, sampleRate = 48000.0;
        bool playing = false;
        juce::int64 samplePosition = 0;
    };

    // Declared before plugin and so destroyed after it, which keeps the play head alive for as
    // long as the plug-in might point to it.
    Transport playHead;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::Array<juce::AudioProcessorParameter*> params;
    juce::AudioBuffer<float> work;
    int maxBlock = 512;
    bool prepared = false;
};
} // namespace

std::unique_ptr<HostedPlugin> loadVst3 (const std::string& path, std::string& error)
{
    // A relative path is resolved against the working directory; an absolute one is used as it is.
    juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)));
    // Tests for any entry, not just a regular file, because a VST3 plug-in may be a bundle
    // directory.
    if (! file.exists())
    {
        error = "no such plug-in: " + path;
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, file.getFullPathName());
    if (types.isEmpty())
    {
        error = "not a loadable VST3 plug-in: " + path;
        return nullptr;
    }

    juce::String message;
    // One file may describe several plug-ins; the first is taken. The rate and block size are only
    // starting values, which prepare replaces.
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, message);
    if (instance == nullptr)
    {
        error = "the VST3 plug-in failed to instantiate: " + message.toStdString();
        return nullptr;
    }
    return std::make_unique<Vst3Plugin> (std::move (instance));
}

juce::AudioPluginInstance* vst3Instance (HostedPlugin& plugin)
{
    // The cast fails for plug-ins of another format, giving nullptr. The pointer returned is not
    // owned by the caller and is valid only while the HostedPlugin lives.
    auto* vst3 = dynamic_cast<Vst3Plugin*> (&plugin);
    return vst3 != nullptr ? &vst3->instance() : nullptr;
}
} // namespace zvhost
