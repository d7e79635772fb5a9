// What the host hears of a restore (a host state, a preset document): the restored chain's
// latency before the call returns, told once and never replaced by a figure from the way
// there; the new values in one notice, with no parameter edit or gesture of their own.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// What a format wrapper would pass on to its host.
struct HostCalls final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (details.parameterInfoChanged)
            ++valueNotices;
        if (details.latencyChanged)
            latencies.push_back (p->getLatencySamples());
    }

    int edits = 0, gestureBegins = 0, gestureEnds = 0, valueNotices = 0;
    std::vector<int> latencies;
};

struct Listening
{
    Listening (AudioPluginAudioProcessor& p) : processor (p) { processor.addListener (&calls); }
    ~Listening() { processor.removeListener (&calls); }
    AudioPluginAudioProcessor& processor;
    HostCalls calls;
};

// A fresh instance's document with limiters (look-ahead 2 ms) in the given lanes, wired as
// given, and four host parameters away from their defaults.
std::unique_ptr<juce::XmlElement> documentWith (std::initializer_list<int> limiterLanes, int bandMode, int routing)
{
    AudioPluginAudioProcessor source;
    auto set = [&source] (const char* id, float plain)
    {
        auto* p = source.parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("Z_i", -6.0f);
    set ("Z_j", 3.0f);
    set ("A_c", 0.6f);
    set ("C_d", 0.3f);
    auto& tree = source.masterTree;
    tree.setProperty ("Z_a", bandMode, nullptr);
    tree.setProperty ("Z_h", routing, nullptr);
    int instance = 100;
    for (int lane : limiterLanes)
    {
        const int id = 40000 + instance++;
        tree.setProperty ("Z_c" + juce::String (lane), "FX: " + juce::String (id), nullptr);
        juce::ValueTree unit ("F" + juce::String (id));
        unit.setProperty ("a", 1, nullptr);
        tree.appendChild (unit, nullptr);
    }
    return source.createPresetXml();
}

juce::MemoryBlock blobOf (const juce::XmlElement& doc)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (doc, blob);
    return blob;
}

void restore (AudioPluginAudioProcessor& p, const juce::XmlElement& doc)
{
    const auto blob = blobOf (doc);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Audio in blocks of `block` with the message loop pumped between them, for `seconds`.
void play (AudioPluginAudioProcessor& p, int block, double seconds)
{
    juce::AudioBuffer<float> buffer (3, block);
    juce::MidiBuffer midi;
    const auto blocks = (int) std::ceil (seconds * p.getSampleRate() / block);
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, ch < 2 ? 0.3f * std::sin (0.05f * (float) (b * block + i)) : 0.0f);
        p.processBlock (buffer, midi);
        if (b % 8 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
}

void prepare (AudioPluginAudioProcessor& p, double rate, int block)
{
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
}

int lookahead (double rate) { return (int) std::floor (0.002 * rate); }
} // namespace

// The latency of the restored chain is there when setStateInformation or prepareToPlay
// returns, before any audio or message-loop turn: a host that asks right after opening a
// session compensates it. The host hears it once; playing on (the chains swap in after
// fades, lane by lane) and the latency poll never report another figure.
TEST (RestoreLatency, KnownWhenTheCallReturnsAndToldOnce)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> lanes;
        int bandMode, routing, limiters;
    };
    const Case cases[] = {
        { "one limiter, one band parallel", { 0 }, 0, 0, 1 },
        { "limiters in two lanes in series", { 0, 2 }, 0, 1, 2 },
        { "limiters in two parallel bands", { 0, 2 }, 2, 0, 1 },
    };
    for (const auto& c : cases)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const bool preparedFirst : { true, false })
            {
                SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (rate) + (preparedFirst ? ", prepared first" : ", restored first"));
                const auto doc = documentWith (c.lanes, c.bandMode, c.routing);
                const int expected = c.limiters * lookahead (rate);
                AudioPluginAudioProcessor p;
                Listening host (p);
                if (preparedFirst)
                {
                    prepare (p, rate, 512);
                    EXPECT_EQ (p.getLatencySamples(), 0);
                    restore (p, *doc);
                }
                else
                {
                    restore (p, *doc);
                    prepare (p, rate, 512);
                }
                EXPECT_EQ (p.getLatencySamples(), expected);
                EXPECT_EQ (host.calls.latencies, std::vector<int> { expected });

                for (const int block : { 32, 2048 })
                    play (p, block, 0.25);
                EXPECT_EQ (p.getLatencySamples(), expected);
                EXPECT_EQ (host.calls.latencies, std::vector<int> { expected });
            }
}

// A restore while the plug-in plays replaces a latent chain: the new figure at once (here
// none), and the old chain still running until its fade never comes back as a report.
TEST (RestoreLatency, RestoreWhilePlayingReplacesTheFigureAtOnce)
{
    AudioPluginAudioProcessor p;
    prepare (p, 48000.0, 256);
    restore (p, *documentWith ({ 0, 2 }, 0, 1));
    play (p, 256, 0.3);
    ASSERT_EQ (p.getLatencySamples(), 192);

    Listening host (p);
    restore (p, *documentWith ({}, 0, 1));
    EXPECT_EQ (p.getLatencySamples(), 0);
    play (p, 256, 0.3);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (host.calls.latencies, std::vector<int> { 0 });

    // A rate change is a new figure before prepareToPlay returns, too.
    restore (p, *documentWith ({ 1 }, 0, 0));
    prepare (p, 96000.0, 256);
    EXPECT_EQ (p.getLatencySamples(), 192);
    EXPECT_EQ (host.calls.latencies, (std::vector<int> { 0, 96, 192 }));
}

// Neither a host's restore nor a preset document loaded by the plug-in itself edits the
// host's parameters: no value change and no gesture reaches a host listener, during the
// call or while audio and the message loop run on; one notice says the values changed,
// and the parameters read the restored values. A change made afterwards is an edit again.
TEST (RestoreEdits, NoParameterEditsButOneValueNotice)
{
    const std::pair<const char*, std::function<void (AudioPluginAudioProcessor&, const juce::XmlElement&)>> ways[] = {
        { "host state", [] (AudioPluginAudioProcessor& p, const juce::XmlElement& doc) { restore (p, doc); } },
        { "preset document", [] (AudioPluginAudioProcessor& p, const juce::XmlElement& doc) { p.loadStateXml (&doc, "Loaded"); } },
    };
    const auto doc = documentWith ({ 0 }, 0, 0);
    for (const auto& [what, load] : ways)
    {
        SCOPED_TRACE (what);
        AudioPluginAudioProcessor p;
        prepare (p, 48000.0, 512);
        Listening host (p);
        load (p, *doc);
        play (p, 512, 0.5);
        EXPECT_EQ (host.calls.edits, 0);
        EXPECT_EQ (host.calls.gestureBegins, 0);
        EXPECT_EQ (host.calls.gestureEnds, 0);
        EXPECT_EQ (host.calls.valueNotices, 1);
        auto* inGain = p.parameterState.getParameter ("Z_i");
        EXPECT_FLOAT_EQ (inGain->convertFrom0to1 (inGain->getValue()), -6.0f);
        auto* macro = p.parameterState.getParameter ("A_c");
        EXPECT_FLOAT_EQ (macro->convertFrom0to1 (macro->getValue()), 0.6f);

        inGain->beginChangeGesture();
        inGain->setValueNotifyingHost (inGain->convertTo0to1 (-3.0f));
        inGain->endChangeGesture();
        EXPECT_EQ (host.calls.edits, 1);
        EXPECT_EQ (host.calls.gestureBegins, 1);
        EXPECT_EQ (host.calls.gestureEnds, 1);
    }
}

// A document that is not the plug-in's changes nothing and tells the host nothing.
TEST (RestoreEdits, ForeignDocumentTellsNothing)
{
    AudioPluginAudioProcessor p;
    prepare (p, 48000.0, 512);
    Listening host (p);
    juce::XmlElement other ("OTHERPLUGIN");
    p.loadStateXml (&other, {});
    restore (p, other);
    EXPECT_EQ (host.calls.valueNotices, 0);
    EXPECT_TRUE (host.calls.latencies.empty());
}
