// The built plug-ins allocate nothing on the audio thread, seen from a host: this
// executable's operator new/delete and malloc family are exported (see Tests.cmake), so the
// loaded plug-in binds to them, and they count on the audio thread only while it is inside
// the plug-in's process call (and a host parameter change just before it). Steady
// processing at the usual rates and block sizes, with the default state and a state with
// every effect type in the lanes and every source type in the rack, with host parameter
// changes between blocks, and with the editor open.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostStateBlob.h"
#include "HostedPlugin.h"
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "pluginterfaces/vst2.x/aeffectx.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <sstream>
#include <thread>

namespace
{
using namespace zvhosttest;

struct Setup
{
    double rate;
    int block; // the prepared maximum; the blocks processed vary up to it
};

const Setup setups[] = {
    { 44100.0, 32 }, { 44100.0, 256 }, { 44100.0, 1024 }, { 48000.0, 32 },  { 48000.0, 64 },
    { 48000.0, 128 }, { 48000.0, 512 }, { 96000.0, 64 },  { 96000.0, 256 }, { 96000.0, 1024 },
};

constexpr int numChannels = 3; // main stereo and the mono side-chain
constexpr int countedBlocks = 48;

struct Counts
{
    long allocations = 0, deallocations = 0;
    bool finite = true;
};

// Runs one setup on an audio thread of its own, while this (the message) thread keeps
// dispatching messages, as a host's does with the editor open.
class AudioThreadRun
{
public:
    AudioThreadRun (zvhost::HostedPlugin& p, const Setup& s, const std::vector<float>& defaults,
                    std::function<void()> idle)
        : plugin (p), setup (s), parameterDefaults (defaults), messageThreadIdle (std::move (idle))
    {
        storage.assign (numChannels, std::vector<float> ((size_t) setup.block));
    }

    Counts run()
    {
        std::atomic<bool> finished { false };
        std::thread audio ([&] {
            warmUp();
            counted();
            finished = true;
        });
        while (! finished)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            if (messageThreadIdle)
                messageThreadIdle();
        }
        audio.join();
        return counts;
    }

private:
    void fill (int n)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                storage[(size_t) ch][(size_t) i] =
                    0.5f * (float) std::sin (0.01 * (double) (samples + i) * (ch + 1)) + 0.1f * random.nextFloat() - 0.05f;
        for (int ch = 0; ch < numChannels; ++ch)
            pointers[ch] = storage[(size_t) ch].data();
        samples += n;
    }

    int blockSize (int k) const
    {
        const int sizes[] = { setup.block, setup.block / 3 + 1, setup.block, setup.block - 1 };
        return sizes[k % 4];
    }

    // One sweep takes every host parameter away from its default, the next brings it back, so
    // every call is a real change.
    void changeParameter()
    {
        const int count = (int) parameterDefaults.size();
        if (count == 0)
            return;
        const int index = changes % count;
        const bool away = (changes / count) % 2 == 0;
        ++changes;
        plugin.setParameter (index, away ? 0.3f + 0.05f * (float) (index % 7) : parameterDefaults[(size_t) index]);
    }

    void warmUp()
    {
        // Long enough for whatever the plug-in finishes after prepare on its message thread.
        // Parameter changes here too: the first one on a thread touches the plug-in's
        // thread-local data, which the C library allocates once per thread on first use.
        const auto until = juce::Time::getMillisecondCounter() + 100;
        for (int k = 0; k < 8 || juce::Time::getMillisecondCounter() < until; ++k)
        {
            changeParameter();
            fill (blockSize (k));
            plugin.process (pointers, numChannels, blockSize (k));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    void counted()
    {
        for (int k = 0; k < countedBlocks; ++k)
        {
            const int n = blockSize (k);
            fill (n);
            {
                // A VST2 host calls setParameter on the audio thread between process calls
                // (a VST3 host passes the change into the process call): both are counted.
                zvtest::ScopedAllocationCounter counter;
                changeParameter();
                plugin.process (pointers, numChannels, n);
                counts.allocations += counter.allocations();
                counts.deallocations += counter.deallocations();
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    counts.finite = counts.finite && std::isfinite (storage[(size_t) ch][(size_t) i]);
        }
    }

    zvhost::HostedPlugin& plugin;
    const Setup setup;
    const std::vector<float>& parameterDefaults;
    const std::function<void()> messageThreadIdle;
    std::vector<std::vector<float>> storage;
    float* pointers[numChannels] = {};
    juce::Random random { 24 };
    juce::int64 samples = 0;
    int changes = 0;
    Counts counts;
};

// Renders the same half second through both and returns the largest output difference.
float maxDifference (zvhost::HostedPlugin& a, zvhost::HostedPlugin& b)
{
    constexpr int block = 512;
    std::vector<std::vector<float>> x (numChannels, std::vector<float> (block)), y = x;
    float* px[numChannels] = { x[0].data(), x[1].data(), x[2].data() };
    float* py[numChannels] = { y[0].data(), y[1].data(), y[2].data() };
    a.prepare (48000.0, block);
    b.prepare (48000.0, block);
    float difference = 0.0f;
    for (int k = 0; k < 48; ++k)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < block; ++i)
                x[(size_t) ch][(size_t) i] = y[(size_t) ch][(size_t) i] = 0.5f * (float) std::sin (0.03 * (k * block + i));
        a.process (px, numChannels, block);
        b.process (py, numChannels, block);
        for (int i = 0; i < block; ++i)
            difference = std::max (difference, std::abs (x[0][(size_t) i] - y[0][(size_t) i]));
        std::this_thread::sleep_for (std::chrono::milliseconds (5)); // the lanes are built meanwhile
    }
    a.release();
    b.release();
    return difference;
}

struct Case
{
    const Format* format;
    bool allUnits;
};

std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    return std::string (info.param.format->name) + (info.param.allUnits ? "_AllUnits" : "_DefaultState");
}

void PrintTo (const Case& c, std::ostream* os) { *os << c.format->name << (c.allUnits ? " all units" : " default state"); }

int ignoreXError (Display*, XErrorEvent*) { return 0; }

class AudioThreadAllocations : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        const auto coverage = zvtest::allocationCoverage();
        if (! coverage.operatorNew || ! coverage.mallocFamily)
            GTEST_SKIP() << "the counter sees " << coverage.description;

        const auto& f = *GetParam().format;
        std::string error;
        plugin = f.load (f.path, error);
        ASSERT_NE (plugin, nullptr) << error;
        if (GetParam().allUnits)
        {
            auto given = documentOf (processorBlobOf (f.hostWrapsState, plugin->getState()));
            ASSERT_NE (given, nullptr);
            ASSERT_TRUE (plugin->setState (hostStateFor (f.hostWrapsState, *plugin, allUnitsBlob (*given))));
            auto taken = documentOf (processorBlobOf (f.hostWrapsState, plugin->getState()));
            ASSERT_NE (taken, nullptr);
            auto* tree = taken->getChildByName ("mastertree");
            ASSERT_NE (tree, nullptr);
            ASSERT_TRUE (tree->getStringAttribute ("Z_c2").contains ("51001")) << "the state did not take";

            // The effects really run: the same signal comes out unlike the default state's.
            auto reference = f.load (f.path, error);
            ASSERT_NE (reference, nullptr) << error;
            reference->setState (hostStateFor (f.hostWrapsState, *reference, blobOf (*given)));
            EXPECT_GT (maxDifference (*plugin, *reference), 0.01f);
        }
        for (int i = 0; i < plugin->numParameters(); ++i)
            defaults.push_back (plugin->parameterInfo (i).defaultNormalised);
    }

    void TearDown() override { plugin.reset(); }

    // idle, when given, is called on this (the message) thread while the audio runs.
    void runSetups (const char* when, std::function<void()> idle = {})
    {
        for (const auto& s : setups)
        {
            std::ostringstream name;
            name << when << ": " << s.rate << " Hz, blocks up to " << s.block;
            SCOPED_TRACE (name.str());
            ASSERT_TRUE (plugin->prepare (s.rate, s.block));
            const auto counts = AudioThreadRun (*plugin, s, defaults, idle).run();
            EXPECT_EQ (counts.allocations, 0);
            EXPECT_EQ (counts.deallocations, 0);
            EXPECT_TRUE (counts.finite);
        }
        plugin->release();
    }

    std::unique_ptr<zvhost::HostedPlugin> plugin;
    std::vector<float> defaults;
};

const Case cases[] = {
    { &formats[0], false },
    { &formats[0], true },
    { &formats[1], false },
    { &formats[1], true },
};
} // namespace

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, AudioThreadAllocations, ::testing::ValuesIn (cases), caseName);

TEST_P (AudioThreadAllocations, SteadyProcessingWithParameterChangesAllocatesNothing)
{
    runSetups ("steady");
}

TEST_P (AudioThreadAllocations, SteadyProcessingWithTheEditorOpenAllocatesNothing)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display to open the editor on";
    XSetErrorHandler (ignoreXError);

    if (auto* instance = zvhost::vst3Instance (*plugin))
    {
        // Through JUCE's hosting, in a window of the host's.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window ("editor", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        runSetups ("editor open");
        window.clearContentComponent();
        return;
    }

    // VST2: the editor opened into an X window of the host's, its events driven by the
    // host's idle calls, as a VST2 host on Linux does.
    auto* effect = zvhost::vst2Effect (*plugin);
    ASSERT_NE (effect, nullptr);
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1276, 836, 0, 0, 0);
    XMapWindow (display, parent);
    XFlush (display);
    ASSERT_EQ (effect->dispatcher (effect, effEditOpen, 0, 0, reinterpret_cast<void*> (parent), 0.0f), 1);
    ERect* rect = nullptr;
    effect->dispatcher (effect, effEditGetRect, 0, 0, &rect, 0.0f);
    ASSERT_NE (rect, nullptr);
    // No settings file yet: the default scale 0.7 of the 1276 x 836 design.
    EXPECT_EQ (rect->right - rect->left, 893);
    EXPECT_EQ (rect->bottom - rect->top, 585);
    auto idle = [effect] { effect->dispatcher (effect, effEditIdle, 0, 0, nullptr, 0.0f); };
    for (int i = 0; i < 20; ++i)
    {
        idle();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    runSetups ("editor open", idle);
    effect->dispatcher (effect, effEditClose, 0, 0, nullptr, 0.0f);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}

// The counters are what the plug-in calls: this executable's definitions are the ones the
// dynamic linker hands out, and an allocating call into the plug-in is seen.
TEST (AudioThreadAllocationCounter, SeesThePluginsAllocations)
{
    const auto coverage = zvtest::allocationCoverage();
    if (! coverage.operatorNew || ! coverage.mallocFamily)
        GTEST_SKIP() << "the counter sees " << coverage.description;

    using NewFunction = void* (*) (std::size_t);
    EXPECT_EQ (dlsym (RTLD_DEFAULT, "malloc"), reinterpret_cast<void*> (&malloc));
    EXPECT_EQ (dlsym (RTLD_DEFAULT, "_Znwm"), reinterpret_cast<void*> (static_cast<NewFunction> (&::operator new)));

    std::string error;
    auto plugin = zvhost::loadVst2 (ZV_VST2_PATH, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto* effect = zvhost::vst2Effect (*plugin);
    ASSERT_NE (effect, nullptr);
    void* chunk = nullptr;
    zvtest::ScopedAllocationCounter counter;
    const auto size = effect->dispatcher (effect, effGetChunk, 0, 0, &chunk, 0.0f); // the plug-in builds its state
    EXPECT_GT (size, 0);
    EXPECT_GT (counter.allocations(), 0);
}
