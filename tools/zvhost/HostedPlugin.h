// A plug-in loaded by the project's host tool: the common face of the VST3 side
// (through JUCE's hosting) and the raw VST2 side (our own minimal host).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zvhost
{
struct BusInfo
{
    std::string name;
    bool isInput = true;
    int numChannels = 0;
    bool enabled = true;
};

struct ParamInfo
{
    std::string id;          // host-visible identifier (VST2 has none: the index as text)
    std::string name;
    std::string label;
    float defaultNormalised = 0.0f;
    int numSteps = 0;        // 0 = continuous
    bool discrete = false;
    bool automatable = true;
};

class HostedPlugin
{
public:
    virtual ~HostedPlugin() = default;

    virtual std::string format() const = 0; // "VST3" or "VST2"
    virtual std::string name() const = 0;
    virtual std::string vendor() const = 0;
    virtual std::string version() const = 0;
    virtual std::vector<BusInfo> buses() const = 0;
    virtual bool acceptsMidi() const = 0;
    virtual bool producesMidi() const = 0;

    virtual int numParameters() const = 0;
    virtual ParamInfo parameterInfo (int index) const = 0;
    virtual float getParameter (int index) const = 0;            // normalised 0..1
    virtual void setParameter (int index, float normalised) = 0;
    virtual std::string parameterText (int index) const = 0;      // text of the current value
    virtual std::string parameterTextFor (int index, float normalised) = 0;

    // Whether the processing from the next prepare on is an offline render (a host's export:
    // it waits for each block) or real-time (the default). VST3: the process mode; VST2:
    // the process level the host reports.
    virtual void setOffline (bool offline) = 0;
    // Prepares for processing; numChannels of the main buses is 2, side-chain 1.
    virtual bool prepare (double sampleRate, int maxBlockSize) = 0;
    // In place: channels 0,1 main stereo, channel 2 (when present) the mono side-chain.
    // Output is written to channels 0,1.
    virtual void process (float* const* channels, int numChannels, int numSamples) = 0;
    virtual void release() = 0;
    // The latency the plug-in reports now (VST3: its processor's answer; VST2: the effect's
    // initial delay).
    virtual int latencySamples() const = 0;

    // The transport the plug-in sees from here on: bpm, in 4/4, playing or stopped, its
    // position where processing has got to since the last prepare. Until this is called
    // the transport is stopped (VST2: at 120 BPM; VST3: no position at all).
    virtual void setTransport (double bpm, bool playing) = 0;

    // The names of the programs as the format's own program interface reports them
    // (VST3: the unit interface's program list; VST2: the indexed program names).
    virtual std::vector<std::string> programNames() const = 0;

    virtual std::vector<uint8_t> getState() = 0;
    virtual bool setState (const std::vector<uint8_t>& data) = 0;
};

// Each returns nullptr and fills error when the file cannot be loaded as a plug-in.
std::unique_ptr<HostedPlugin> loadVst3 (const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> loadVst2 (const std::string& path, std::string& error);
} // namespace zvhost
