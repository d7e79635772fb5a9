// What a host hears from the built plug-ins while they restore a state, counted at the
// host's side of each format: no parameter edit (VST2: no audioMasterAutomate, begin or end
// edit; VST3: no beginEdit, performEdit or endEdit), during the call or in the half second
// after it; the values in the format's one notice; and the restored chain's latency as soon
// as the call returns. The same for a preset the editor's preset bar loads, and a click on
// a switch stays one edit with its gesture.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostStateBlob.h"
#include "RawVst3.h"
#include "pluginterfaces/vst2.x/aeffectx.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <pluginterfaces/gui/iplugview.h>
#include <public.sdk/source/common/memorystream.h>

#include <poll.h>

#include <chrono>
#include <vector>

#include <X11/Xlib.h>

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

//==============================================================================
// The same from the editor: a click on a switch is one edit with its gesture; the preset
// bar's next-preset button loads a preset of the folder in the settings file and tells the
// host of its values in the one notice, with no edit.
namespace
{
// The editor at its default scale 0.7 (no settings file but the preset folder): where the
// power switch and the preset bar's next-preset button are.
constexpr int editorWidth = 893, editorHeight = 585;
const juce::Point<int> powerSwitch { 14, 12 }, nextPreset { 497, 11 };

// A preset folder holding one preset with the restored values (over the state a fresh
// instance of the format gives), named in a fresh settings file (the tests' settings folder
// is their own, see TestMain).
struct PresetFolder
{
    using Loader = std::unique_ptr<zvhost::HostedPlugin> (*) (const std::string&, std::string&);

    PresetFolder (Loader load, const char* path)
    {
        folder.createDirectory();
        std::string error;
        auto plugin = load (path, error);
        if (plugin == nullptr)
            return;
        auto& source = *plugin;
        auto doc = zvhosttest::documentOf (zvhosttest::processorBlobOf (zvhost::hostWrapsState (source), source.getState()));
        if (doc == nullptr)
            return;
        setRestoredValues (*doc);
        doc->setAttribute ("pname", "Restored");
        doc->writeTo (folder.getChildFile ("Restored.zvkld3fr"));

        const auto settings = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                                  .getChildFile ("ZV-Plugins/ZV-KALDO3free.ini");
        settings.getParentDirectory().createDirectory();
        juce::XmlElement properties ("PROPERTIES");
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", "presetLocation");
        value->setAttribute ("val", folder.getFullPathName());
        written = properties.writeTo (settings);
    }
    ~PresetFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zv-presets", {});
    bool written = false;
};

// A host's X window for the editor, and clicks as the X server would deliver them to the
// plug-in's window under the pointer.
struct HostWindow
{
    HostWindow()
    {
        // JUCE's window code on both sides reads and writes properties by atoms the other
        // connection interned, which the server answers with BadAtom: Xlib's default handler
        // would end the process. What counts here is what the plug-in tells the host.
        previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, editorWidth, editorHeight, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~HostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
        XSetErrorHandler (previousHandler);
    }

    void click (juce::Point<int> at)
    {
        // The deepest window at the point, and the point in its coordinates.
        Window target = window;
        int x = at.x, y = at.y;
        for (;;)
        {
            Window child = None, ignored = None;
            int cx = 0, cy = 0;
            XTranslateCoordinates (display, target, target, x, y, &cx, &cy, &child);
            if (child == None)
                break;
            XTranslateCoordinates (display, target, child, x, y, &cx, &cy, &ignored);
            target = child;
            x = cx;
            y = cy;
        }
        int rootX = 0, rootY = 0;
        Window ignored = None;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), at.x, at.y, &rootX, &rootY, &ignored);
        for (const bool press : { true, false })
        {
            XEvent event {};
            auto& b = event.xbutton;
            b.type = press ? ButtonPress : ButtonRelease;
            b.display = display;
            b.window = target;
            b.root = DefaultRootWindow (display);
            b.subwindow = None;
            b.time = CurrentTime;
            b.x = x;
            b.y = y;
            b.x_root = rootX;
            b.y_root = rootY;
            b.state = press ? 0 : Button1Mask;
            b.button = Button1;
            b.same_screen = True;
            XSendEvent (display, target, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XFlush (display);
    }

    XErrorHandler previousHandler = nullptr;
    Display* display = XOpenDisplay (nullptr);
    Window window = None;
};

// Runs `pump` until the condition holds (bounded), then `pump` for `settle` more: a notice
// or edit that comes late is counted too.
template <typename Pump, typename Condition>
bool pumpUntil (Pump&& pump, Condition&& condition, std::chrono::milliseconds settle = 0ms,
                std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (! condition() && std::chrono::steady_clock::now() < end)
        pump();
    const bool held = condition();
    const auto settled = std::chrono::steady_clock::now() + settle;
    while (std::chrono::steady_clock::now() < settled)
        pump();
    return held;
}

// Clicks until the click has had its effect: the editor builds its panels after it opens,
// and a click before that changes nothing, so it is safe to repeat.
template <typename Pump, typename Condition>
bool clickUntil (HostWindow& host, juce::Point<int> at, Pump&& pump, Condition&& done)
{
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end)
    {
        host.click (at);
        if (pumpUntil (pump, done, 0ms, 1s))
            return true;
    }
    return false;
}

bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }
} // namespace

TEST (EditorHostCalls, Vst2ClickIsOneEditAndThePresetBarLoadOneNotice)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const PresetFolder presets (zvhost::loadVst2, ZV_VST2_PATH);
    ASSERT_TRUE (presets.written);

    std::string error;
    auto plugin = zvhost::loadVst2 (ZV_VST2_PATH, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->prepare (48000.0, 512));
    auto* effect = zvhost::vst2Effect (*plugin);
    ASSERT_NE (effect, nullptr);
    int power = -1, inGain = -1;
    for (int i = 0; i < plugin->numParameters(); ++i)
    {
        const auto name = plugin->parameterInfo (i).name;
        power = name == "Master Power" ? i : power;
        inGain = name == "In Gain" ? i : inGain;
    }
    ASSERT_GE (power, 0);
    ASSERT_GE (inGain, 0);

    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    ASSERT_EQ (effect->dispatcher (effect, effEditOpen, 0, 0, reinterpret_cast<void*> (host.window), 0.0f), 1);
    // VST2 on Linux: the host's idle calls drive the editor's events.
    auto idle = [effect]
    {
        effect->dispatcher (effect, effEditIdle, 0, 0, nullptr, 0.0f);
        std::this_thread::sleep_for (5ms);
    };
    // A click on the power switch (once the editor takes clicks) and one back: each one
    // edit with its gesture.
    const auto start = zvhost::vst2HostCalls (*plugin);
    ASSERT_TRUE (clickUntil (host, powerSwitch, idle, [&] { return plugin->getParameter (power) < 0.5f; }));
    pumpUntil (idle, [] { return true; }, 300ms);
    const auto off = zvhost::vst2HostCalls (*plugin);
    EXPECT_EQ (off.beginEdit - start.beginEdit, 1);
    EXPECT_EQ (off.automate - start.automate, 1);
    EXPECT_EQ (off.endEdit - start.endEdit, 1);
    host.click (powerSwitch);
    EXPECT_TRUE (pumpUntil (idle, [&] { return plugin->getParameter (power) > 0.5f; }, 300ms));
    const auto on = zvhost::vst2HostCalls (*plugin);
    EXPECT_EQ (on.beginEdit - off.beginEdit, 1);
    EXPECT_EQ (on.automate - off.automate, 1);
    EXPECT_EQ (on.endEdit - off.endEdit, 1);

    // The preset bar's load (the editor greys it while the plug-in is off).
    host.click (nextPreset);
    EXPECT_TRUE (pumpUntil (idle, [&] { return plugin->parameterText (inGain) == "-6.0dB"; }));
    EXPECT_TRUE (pumpUntil (idle, [&] { return zvhost::vst2HostCalls (*plugin).updateDisplay > on.updateDisplay; }, 500ms));
    const auto loaded = zvhost::vst2HostCalls (*plugin);
    EXPECT_EQ (loaded.beginEdit - on.beginEdit, 0);
    EXPECT_EQ (loaded.automate - on.automate, 0);
    EXPECT_EQ (loaded.endEdit - on.endEdit, 0);
    EXPECT_EQ (loaded.updateDisplay - on.updateDisplay, 1);
    EXPECT_EQ (plugin->latencySamples(), limiterLatencyAt48k);
    for (const auto& [name, text] : restoredTexts)
        for (int i = 0; i < plugin->numParameters(); ++i)
            if (plugin->parameterInfo (i).name == name)
                EXPECT_EQ (plugin->parameterText (i), text) << name;

    effect->dispatcher (effect, effEditClose, 0, 0, nullptr, 0.0f);
}

namespace
{
// The host side of a VST3 editor on Linux: the frame it lives in and the host's run loop,
// which the plug-in's events (X and its own messages) are driven by from then on.
struct HostFrame final : Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop
{
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame::iid))
            *obj = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* rect) override
    {
        return view->onSize (rect);
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [&] (auto& h) { return h.first == handler; }),
                        handlers.end());
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval ms) override
    {
        timers.push_back ({ handler, std::chrono::milliseconds (ms), std::chrono::steady_clock::now() });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (auto& t) { return t.handler == handler; }),
                      timers.end());
        return Steinberg::kResultOk;
    }

    // One turn of the run loop: waits up to 5 ms for the handlers' descriptors and calls
    // those that are ready, then the timers that are due.
    void pump()
    {
        const auto current = handlers;
        std::vector<pollfd> fds;
        for (const auto& h : current)
            fds.push_back ({ h.second, POLLIN, 0 });
        if (poll (fds.data(), fds.size(), 5) > 0)
            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    current[i].first->onFDIsSet (fds[i].fd);
        const auto now = std::chrono::steady_clock::now();
        for (auto t : timers)
            if (now - t.last >= t.interval)
            {
                t.handler->onTimer();
                for (auto& stored : timers)
                    if (stored.handler == t.handler)
                        stored.last = now;
            }
    }

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point last;
    };
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> handlers;
    std::vector<Timer> timers;
};
} // namespace

TEST (EditorHostCalls, Vst3ClickIsOneEditAndThePresetBarLoadOneNotice)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const PresetFolder presets (zvhost::loadVst3, ZV_VST3_PATH);
    ASSERT_TRUE (presets.written);

    rawvst3::LoadedVst3 plugin;
    ASSERT_TRUE (plugin.ready()) << "could not load and connect the VST3 at " << ZV_VST3_PATH;
    ASSERT_TRUE (plugin.activate (48000.0, 512));
    const auto power = plugin.parameterTitled ("Master Power"), inGain = plugin.parameterTitled ("In Gain");
    ASSERT_NE (power, Steinberg::Vst::kNoParamId);
    rawvst3::CountingHandler handler;
    ASSERT_EQ (plugin.controller->setComponentHandler (&handler), Steinberg::kResultOk);

    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    HostFrame frame;
    auto* view = plugin.controller->createView (Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultTrue);
    view->setFrame (&frame);
    ASSERT_EQ (view->attached (reinterpret_cast<void*> (host.window), Steinberg::kPlatformTypeX11EmbedWindowID),
               Steinberg::kResultOk);
    auto pump = [&frame] { frame.pump(); };
    // A click on the power switch (once the editor takes clicks) and one back: each one
    // edit with its gesture.
    ASSERT_TRUE (clickUntil (host, powerSwitch, pump, [&] { return plugin.controller->getParamNormalized (power) < 0.5; }));
    pumpUntil (pump, [] { return true; }, 300ms);
    EXPECT_EQ (handler.beginEdits.load(), 1);
    EXPECT_EQ (handler.performEdits.load(), 1);
    EXPECT_EQ (handler.endEdits.load(), 1);
    host.click (powerSwitch);
    EXPECT_TRUE (pumpUntil (pump, [&] { return plugin.controller->getParamNormalized (power) > 0.5; }, 300ms));
    EXPECT_EQ (handler.beginEdits.load(), 2);
    EXPECT_EQ (handler.performEdits.load(), 2);
    EXPECT_EQ (handler.endEdits.load(), 2);

    // The preset bar's load (the editor greys it while the plug-in is off).
    host.click (nextPreset);
    EXPECT_TRUE (pumpUntil (pump, [&] { return plugin.valueText (inGain) == "-6.0dB"; }, 500ms))
        << "the controller reads " << plugin.valueText (inGain);
    EXPECT_EQ (handler.beginEdits.load(), 2);
    EXPECT_EQ (handler.performEdits.load(), 2);
    EXPECT_EQ (handler.endEdits.load(), 2);
    EXPECT_EQ (handler.paramValueRestarts.load(), 1);
    EXPECT_EQ (handler.latencyRestarts.load(), 1);
    EXPECT_EQ (plugin.latency(), limiterLatencyAt48k);
    for (const auto& [name, text] : restoredTexts)
        EXPECT_EQ (plugin.valueText (plugin.parameterTitled (name)), juce::String (text)) << name;

    view->removed();
    view->setFrame (nullptr);
    view->release();
    plugin.controller->setComponentHandler (nullptr);
}
