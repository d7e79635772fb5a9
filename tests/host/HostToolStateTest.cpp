// The command-line host with the files users hold: --state takes the plug-in's plain state
// document (a main preset file) and save-state's files of either format, refuses anything
// else, and stops when the plug-in did not take the state; --tempo plays the transport at a
// tempo that tempo-synced units follow; render says it runs offline and what latency the
// plug-in reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostState.h"
#include "HostStateBlob.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
struct Format
{
    const char* name;
    const char* path;
    std::unique_ptr<zvhost::HostedPlugin> (*load) (const std::string&, std::string&);
};

const Format vst3 { "VST3", ZV_VST3_PATH, zvhost::loadVst3 };
const Format vst2 { "VST2", ZV_VST2_PATH, zvhost::loadVst2 };
const Format formats[] = { vst3, vst2 };

void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { ZV_HOST_TOOL };
    command.addArray (arguments);
    juce::ChildProcess host;
    Run run;
    if (! host.start (command))
        return run;
    run.output = host.readAllProcessOutput();
    if (host.waitForProcessToFinish (60000))
        run.exitCode = (int) host.getExitCode();
    return run;
}

using Units = std::vector<std::pair<int, std::vector<std::pair<const char*, juce::var>>>>;

// The plug-in's own document (a fresh instance's), named, with a lane of the given units.
std::unique_ptr<juce::XmlElement> documentWithUnits (const Format& format, const juce::String& name, const Units& units)
{
    std::string error;
    auto plugin = format.load (format.path, error);
    if (plugin == nullptr)
        return nullptr;
    auto doc = zvhost::stateDocumentOf (plugin->getState());
    if (doc == nullptr)
        return nullptr;
    doc->setAttribute ("pname", name);
    zvhosttest::addLaneUnits (*doc, units);
    return doc;
}

// The state a format's save-state writes for a document.
std::vector<uint8_t> savedStateOf (const Format& format, const juce::XmlElement& doc)
{
    std::string error;
    auto plugin = format.load (format.path, error);
    if (plugin == nullptr)
        return {};
    const bool wraps = zvhost::hostWrapsState (*plugin);
    plugin->setState (zvhost::hostStateFor (wraps, *plugin, zvhost::blobOf (doc)));
    return plugin->getState();
}

class HostToolState : public ::testing::TestWithParam<Format>
{
};
} // namespace

// Every form of a state a user may hold reaches the plug-in: save-state afterwards writes a
// state whose document has the file's units and name.
TEST_P (HostToolState, TakesPresetDocumentsAndSavedStatesOfEitherFormat)
{
    const auto& format = GetParam();
    const auto doc = documentWithUnits (format, "Lead", { { 15100, { { "a", 1 } } }, { 38100, { { "b0", "0.75" } } } });
    ASSERT_NE (doc, nullptr);
    auto lowerCase = std::make_unique<juce::XmlElement> (*doc);
    lowerCase->setTagName ("zvkaldo3free");

    const auto text = [] (const juce::XmlElement& x) { return zvhost::bytesOf (juce::MemoryBlock (x.toString().toRawUTF8(), x.toString().getNumBytesAsUTF8())); };
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } files[] = {
        { "a main preset file (plain document)", text (*doc) },
        { "a plain document with its root tag in lower case", text (*lowerCase) },
        { "save-state of the VST3", savedStateOf (vst3, *doc) },
        { "save-state of the VST2", savedStateOf (vst2, *doc) },
    };

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.what);
        ASSERT_FALSE (f.bytes.empty());
        const juce::TemporaryFile in (".zvkld3fr"), out;
        ASSERT_TRUE (in.getFile().replaceWithData (f.bytes.data(), f.bytes.size()));
        const auto run = runTool ({ "save-state", format.path, out.getFile().getFullPathName(), "--state",
                                    in.getFile().getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock saved;
        ASSERT_TRUE (out.getFile().loadFileAsData (saved));
        const auto after = zvhost::stateDocumentOf (zvhost::bytesOf (saved));
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (after->getStringAttribute ("pname"), "Lead");
        auto* tree = after->getChildByName ("mastertree");
        ASSERT_NE (tree, nullptr);
        EXPECT_NE (tree->getChildByName ("F15100"), nullptr);
        ASSERT_NE (tree->getChildByName ("F38100"), nullptr);
        EXPECT_EQ (tree->getChildByName ("F38100")->getStringAttribute ("b0"), "0.75");
    }
}

// Anything that is not a state of this plug-in stops render, bench and screenshot with a
// message and a failing exit code before any audio runs.
TEST_P (HostToolState, RefusesFilesThatHoldNoStateOfThePlugin)
{
    const auto& format = GetParam();
    const auto otherRoot = zvhost::blobOf (juce::XmlElement ("OTHERPLUGIN"));
    const struct
    {
        const char* what;
        std::string bytes;
    } files[] = {
        { "plain text", "hello\n" },
        { "a document under another root", "<?xml version=\"1.0\"?>\n<OTHERPLUGIN pname=\"x\"/>\n" },
        { "a blob of another document", std::string (static_cast<const char*> (otherRoot.getData()), otherRoot.getSize()) },
        { "a document deeper than any state", "<ZVKALDO3FREE>" + juce::String::repeatedString ("<c>", 100).toStdString()
                                                 + juce::String::repeatedString ("</c>", 100).toStdString() + "</ZVKALDO3FREE>" },
        { "binary bytes", std::string ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) },
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.what);
        const juce::TemporaryFile in (".zvkld3fr"), out (".wav");
        ASSERT_TRUE (in.getFile().replaceWithData (f.bytes.data(), f.bytes.size()));
        for (const char* command : { "render", "bench" })
        {
            juce::StringArray args { command, format.path, "--state", in.getFile().getFullPathName(), "--seconds", "0.05" };
            if (juce::String (command) == "render")
                args.addArray ({ "--out", out.getFile().getFullPathName() });
            const auto run = runTool (args);
            EXPECT_EQ (run.exitCode, 2) << command << ": " << run.output;
            EXPECT_TRUE (run.output.contains ("not a state of this plug-in")) << command << ": " << run.output;
            EXPECT_FALSE (run.output.contains ("cpu-share")) << command;
        }
        EXPECT_EQ (out.getFile().getSize(), 0) << "render wrote audio";
    }
}

// A tempo-synced delay of one beat: its echo of an impulse comes 60 / BPM seconds later,
// at the tempo --tempo plays; without it the transport stands still and the unit keeps
// its default tempo of 120.
TEST_P (HostToolState, TempoSyncedUnitsFollowTheTempoOption)
{
    const auto& format = GetParam();
    // Sync on, time 0.7 (one beat), time factor at its centre, no feedback, all wet.
    const auto doc = documentWithUnits (format, "Beat", { { 10100, { { "a", 1 }, { "b", 1 }, { "e0", 0.7 }, { "f0", 0.5 },
                                                                    { "h0", 0 }, { "l0", 1 } } } });
    ASSERT_NE (doc, nullptr);
    const juce::TemporaryFile in (".zvkld3fr");
    ASSERT_TRUE (doc->writeTo (in.getFile()));

    // An impulse a quarter of a second in, after the fade that follows loading a state.
    const juce::TemporaryFile impulse (".wav");
    {
        juce::AudioBuffer<float> audio (2, 72000);
        audio.clear();
        audio.setSample (0, 12000, 1.0f);
        audio.setSample (1, 12000, 1.0f);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            impulse.getFile().createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    auto echoSeconds = [&] (const char* tempo) -> double
    {
        const juce::TemporaryFile out (".wav");
        juce::StringArray args { "render", format.path, "--state", in.getFile().getFullPathName(), "--in",
                                 impulse.getFile().getFullPathName(), "--out", out.getFile().getFullPathName() };
        if (tempo != nullptr)
            args.addArray ({ "--tempo", tempo });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::AudioFormatManager manager;
        manager.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (out.getFile()));
        if (reader == nullptr)
            return -1.0;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        // The loudest sample 2 ms or more after the impulse.
        int at = -1;
        float peak = 0.0f;
        for (int i = 12100; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) > peak)
                peak = std::abs (audio.getSample (0, i)), at = i;
        return peak > 0.1f ? (at - 12000) / reader->sampleRate : -1.0;
    };

    EXPECT_NEAR (echoSeconds (nullptr), 0.5, 0.005);
    EXPECT_NEAR (echoSeconds ("120"), 0.5, 0.005);
    EXPECT_NEAR (echoSeconds ("90"), 60.0 / 90.0, 0.005);
    EXPECT_NEAR (echoSeconds ("150"), 0.4, 0.005);

    // Bench and screenshot take the option as well; a tempo out of range is refused.
    const auto bench = runTool ({ "bench", format.path, "--state", in.getFile().getFullPathName(), "--tempo", "90", "--seconds", "0.1" });
    EXPECT_EQ (bench.exitCode, 0) << bench.output;
    EXPECT_TRUE (bench.output.contains ("cpu-share")) << bench.output;
    for (const char* bad : { "0", "-5", "fast", "1000" })
        EXPECT_EQ (runTool ({ "bench", format.path, "--tempo", bad, "--seconds", "0.1" }).exitCode, 2) << bad;
}

// Render runs as a host's export does, offline, and says so; it prints the latency the
// plug-in reports right after the state is restored and again after rendering: a limiter's
// 2 ms look-ahead, 96 samples at 48 kHz, both times. Bench runs as a host's audio thread.
TEST_P (HostToolState, RenderSaysItIsOfflineAndPrintsTheLatencyAfterRestoreAndRender)
{
    const auto& format = GetParam();
    const auto doc = documentWithUnits (format, "Limit", { { 40100, { { "a", 1 } } } });
    ASSERT_NE (doc, nullptr);
    const juce::TemporaryFile in (".zvkld3fr");
    ASSERT_TRUE (doc->writeTo (in.getFile()));

    const auto render = runTool ({ "render", format.path, "--state", in.getFile().getFullPathName(), "--seconds", "0.05" });
    ASSERT_EQ (render.exitCode, 0) << render.output;
    for (const char* line : { "mode: offline\n", "latency after restore: 96\n", "latency after render: 96\n" })
        EXPECT_TRUE (render.output.contains (line)) << line << " in:\n" << render.output;

    const auto bench = runTool ({ "bench", format.path, "--state", in.getFile().getFullPathName(), "--seconds", "0.05" });
    ASSERT_EQ (bench.exitCode, 0) << bench.output;
    EXPECT_TRUE (bench.output.contains ("mode: realtime\n")) << bench.output;
}

// The check after loading: a plug-in that keeps its own state whatever it is given is
// reported, not run with its default state.
TEST (HostToolStateCheck, APlugInThatIgnoresTheStateIsReported)
{
    struct Stubborn : zvhost::HostedPlugin
    {
        std::string format() const override { return "VST2"; }
        std::string name() const override { return "stubborn"; }
        std::string vendor() const override { return {}; }
        std::string version() const override { return {}; }
        std::vector<zvhost::BusInfo> buses() const override { return {}; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        int numParameters() const override { return 0; }
        zvhost::ParamInfo parameterInfo (int) const override { return {}; }
        float getParameter (int) const override { return 0.0f; }
        void setParameter (int, float) override {}
        std::string parameterText (int) const override { return {}; }
        std::string parameterTextFor (int, float) override { return {}; }
        void setOffline (bool) override {}
        bool prepare (double, int) override { return true; }
        void process (float* const*, int, int) override {}
        void release() override {}
        int latencySamples() const override { return 0; }
        void setTransport (double, bool) override {}
        std::vector<std::string> programNames() const override { return {}; }
        std::vector<uint8_t> getState() override { return zvhost::bytesOf (zvhost::blobOf (own)); }
        bool setState (const std::vector<uint8_t>&) override { return true; }

        juce::XmlElement own { "ZVKALDO3FREE" };
    } plugin;
    plugin.own.setAttribute ("pname", "Preset");
    plugin.own.createNewChildElement ("mastertree");

    juce::XmlElement named ("ZVKALDO3FREE");
    named.setAttribute ("pname", "Lead");
    juce::XmlElement withUnit ("ZVKALDO3FREE");
    withUnit.createNewChildElement ("mastertree")->createNewChildElement ("F15100");

    for (const auto* doc : { &named, &withUnit })
    {
        std::string error;
        const auto text = doc->toString();
        EXPECT_FALSE (zvhost::restoreState (plugin, zvhost::bytesOf (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())), error));
        EXPECT_NE (error.find ("did not take the state"), std::string::npos) << error;
    }
    // What it does hold passes the check.
    std::string error;
    EXPECT_TRUE (zvhost::restoreState (plugin, zvhost::bytesOf (zvhost::blobOf (plugin.own)), error)) << error;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostToolState, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });
