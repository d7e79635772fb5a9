// What a host hears from the built plug-ins while they restore a state, counted at the
// host's side of each format: no parameter edit (VST2: no audioMasterAutomate, begin or end
// edit; VST3: no beginEdit, performEdit or endEdit), during the call or in the half second
// after it; the values in the format's one notice; and the restored chain's latency as soon
// as the call returns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostStateBlob.h"
#include "RawVst3.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <public.sdk/source/common/memorystream.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;

// The restored state: four host parameters away from their defaults, and a limiter (2 ms
// look-ahead: 96 samples at 48 kHz) in the first lane.
constexpr int limiterLatencyAt48k = 96;
const std::pair<const char*, const char*> restoredValues[] = {
    { "Z_i", "-6.0" }, { "Z_j", "3.0" }, { "A_c", "0.6" }, { "C_d", "0.3" },
};
// The texts the hosts read for them afterwards.
const std::pair<const char*, const char*> restoredTexts[] = {
    { "In Gain", "-6.0dB" }, { "Out Gain", "3.0dB" }, { "Macro3", "60" }, { "Hi Band Gain", "-4.8dB" },
};

void setRestoredValues (juce::XmlElement& doc)
{
    auto* params = doc.getChildByName ("mainparams");
    ASSERT_NE (params, nullptr);
    for (const auto& [id, value] : restoredValues)
    {
        auto* param = params->getChildByAttribute ("id", id);
        ASSERT_NE (param, nullptr) << id;
        param->setAttribute ("value", value);
    }
    zvhosttest::addLaneUnits (doc, { { 40100, { { "a", 1 } } } });
}

// Waits, bounded, for a condition another thread makes true.
template <typename Condition>
bool waitFor (Condition&& condition, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (2ms);
    }
    return true;
}
} // namespace

// VST2: a host restores a session's chunk into the running plug-in (effSetChunk).
TEST (RestoreHostCalls, Vst2ChunkSendsNoEditsOneNoticeAndTheLatencyAtOnce)
{
    std::string error;
    auto plugin = zvhost::loadVst2 (ZV_VST2_PATH, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->prepare (48000.0, 512));
    auto doc = zvhosttest::documentOf (zvhosttest::processorBlobOf (false, plugin->getState()));
    ASSERT_NE (doc, nullptr);
    setRestoredValues (*doc);
    const auto before = zvhost::vst2HostCalls (*plugin);

    ASSERT_TRUE (plugin->setState (zvhosttest::bytesOf (zvhosttest::blobOf (*doc))));
    EXPECT_EQ (plugin->latencySamples(), limiterLatencyAt48k) << "the effect's initial delay right after effSetChunk";

    // Half a second of audio and of the plug-in's own message thread.
    juce::AudioBuffer<float> audio (3, 512);
    const auto end = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < end)
    {
        audio.clear();
        plugin->process (audio.getArrayOfWritePointers(), 3, 512);
        std::this_thread::sleep_for (5ms);
    }
    EXPECT_TRUE (waitFor ([&] { return zvhost::vst2HostCalls (*plugin).updateDisplay > before.updateDisplay; }));
    const auto after = zvhost::vst2HostCalls (*plugin);
    EXPECT_EQ (after.automate - before.automate, 0);
    EXPECT_EQ (after.beginEdit - before.beginEdit, 0);
    EXPECT_EQ (after.endEdit - before.endEdit, 0);
    EXPECT_EQ (after.updateDisplay - before.updateDisplay, 1);
    EXPECT_EQ (after.ioChanged - before.ioChanged, 1) << "the latency changed once";
    EXPECT_EQ (plugin->latencySamples(), limiterLatencyAt48k);

    for (const auto& [name, text] : restoredTexts)
        for (int i = 0; i < plugin->numParameters(); ++i)
            if (plugin->parameterInfo (i).name == name)
                EXPECT_EQ (plugin->parameterText (i), text) << name;
}

// VST3: a host restores the component's state (setState) and hands the same bytes to the
// controller (setComponentState), as Ardour does when it opens a session.
TEST (RestoreHostCalls, Vst3StateSendsNoEditsOneNoticeAndTheLatencyAtOnce)
{
    rawvst3::LoadedVst3 plugin;
    ASSERT_TRUE (plugin.ready()) << "could not load and connect the VST3 at " << ZV_VST3_PATH;
    ASSERT_TRUE (plugin.activate (48000.0, 512));

    Steinberg::MemoryStream given;
    ASSERT_EQ (plugin.component->getState (&given), Steinberg::kResultOk);
    const juce::MemoryBlock givenBytes (given.getData(), (size_t) given.getSize());
    auto parts = zvhosttest::splitComponentState (givenBytes);
    auto doc = zvhosttest::documentOf (parts.processor);
    ASSERT_NE (doc, nullptr);
    setRestoredValues (*doc);
    auto state = zvhosttest::blobOf (*doc);
    state.append (parts.privateTail.getData(), parts.privateTail.getSize());
    Steinberg::MemoryStream stream;
    stream.write (state.getData(), (Steinberg::int32) state.getSize(), nullptr);

    rawvst3::CountingHandler handler;
    ASSERT_EQ (plugin.controller->setComponentHandler (&handler), Steinberg::kResultOk);
    handler.hostCallRunning = true;
    stream.seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ (plugin.component->setState (&stream), Steinberg::kResultOk);
    EXPECT_EQ (plugin.latency(), limiterLatencyAt48k) << "the processor's latency right after setState";
    stream.seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ (plugin.controller->setComponentState (&stream), Steinberg::kResultOk);
    handler.hostCallRunning = false;

    EXPECT_TRUE (waitFor ([&] { return handler.paramValueRestarts.load() > 0 && handler.latencyRestarts.load() > 0; }));
    std::this_thread::sleep_for (500ms);
    EXPECT_EQ (handler.beginEdits.load(), 0);
    EXPECT_EQ (handler.performEdits.load(), 0);
    EXPECT_EQ (handler.endEdits.load(), 0);
    EXPECT_EQ (handler.paramValueRestarts.load(), 1);
    EXPECT_EQ (handler.latencyRestarts.load(), 1);
    EXPECT_EQ (handler.fromInsideTheHostsCall.load(), 0);
    EXPECT_EQ (plugin.latency(), limiterLatencyAt48k);
    for (const auto& [name, text] : restoredTexts)
        EXPECT_EQ (plugin.valueText (plugin.parameterTitled (name)), juce::String (text)) << name;
    plugin.controller->setComponentHandler (nullptr);
}
