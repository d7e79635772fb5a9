// The audio thread's steady path allocates nothing: no operator new, no malloc family call,
// no free, whatever the block size, the MIDI and the parameter traffic; nor does a
// deactivation and re-activation with the same rate and block size, which also starts no
// thread and waits for none.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/AllUnitsState.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/PlayingTransport.h"
#include "tests/support/ThreadCallCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using zvtest::ScopedAllocationCounter;

// Keeps the compiler from eliding an allocation and its release as a pair.
void* volatile sink = nullptr;

struct AllocationKind
{
    const char* what;
    bool needsMallocCoverage;
    std::function<void()> run;
};

struct alignas (64) OverAligned
{
    float data[16];
};

using zvtest::PlayingTransport;

struct Scenario
{
    const char* what;
    int preparedMaximum;
    std::vector<int> blockSizes; // cycled through during the counted run
    bool editorOpen;
    bool mainInputMono;
    bool modelChanges; // the message thread edits the model between blocks
};

const Scenario scenarios[] = {
    { "blocks up to the prepared maximum", 512, { 512, 1, 64, 511, 256, 3, 0, 480, 128, 2, 512 }, false, false, false },
    { "blocks longer than the prepared maximum are split", 512, { 513, 1024, 2000, 4096, 512, 777, 1 }, false, false, false },
    { "odd prepared maximum", 127, { 127, 1, 126, 254, 1000 }, false, false, false },
    { "editor open: the analyser is fed", 512, { 512, 100, 1, 1500 }, true, false, false },
    { "mono main input", 512, { 512, 33, 900 }, false, true, false },
    { "band mode, effect order and unit list change between blocks", 256, { 256, 100, 7, 256, 600 }, false, false, true },
};

constexpr double sampleRate = 48000.0;
constexpr int largestBlock = 4096;

struct Rig
{
    AudioPluginAudioProcessor p;
    PlayingTransport transport;
    juce::AudioBuffer<float> storage;
    // Host-style views of the storage, one per block, and their MIDI, all built up front.
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> views;
    std::vector<juce::MidiBuffer> midi;
    std::vector<float> signal;
    int channels = 0;

    explicit Rig (const Scenario& s)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (s.mainInputMono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (p.setBusesLayout (layout));
        p.setPlayHead (&transport);
        p.setRateAndBufferSizeDetails (sampleRate, s.preparedMaximum);
        p.prepareToPlay (sampleRate, s.preparedMaximum);
        p.setEditorOpen (s.editorOpen);

        channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        storage.setSize (channels, largestBlock);
        storage.clear();
        signal.resize ((size_t) largestBlock);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = 0.8f * (float) std::sin (0.031 * (double) i) + 0.1f * (float) std::sin (0.7 * (double) i);

        for (int n : s.blockSizes)
        {
            views.push_back (std::make_unique<juce::AudioBuffer<float>> (storage.getArrayOfWritePointers(), channels, n));
            juce::MidiBuffer m;
            if (n > 0)
            {
                m.addEvent (juce::MidiMessage::noteOn (1, 60 + n % 12, (juce::uint8) 100), 0);
                m.addEvent (juce::MidiMessage::controllerEvent (1, 1, n % 128), n / 2);
                m.addEvent (juce::MidiMessage::controllerEvent (2, 74, 64), n / 2);
                m.addEvent (juce::MidiMessage::noteOff (1, 60 + n % 12), n - 1);
                m.addEvent (juce::MidiMessage::pitchWheel (1, 9000), n - 1);
            }
            midi.push_back (std::move (m));
        }
    }

    // One host callback: fresh input, a parameter moved, the block processed.
    void cycle (size_t index, int& step)
    {
        auto& buffer = *views[index];
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (ch), signal.data(), buffer.getNumSamples());

        const auto& params = p.getParameters();
        auto* param = params[step % params.size()];
        // Switches flip, continuous values wander over their whole range.
        param->setValueNotifyingHost (std::fmod (0.37f * (float) step, 1.0f));
        ++step;

        p.processBlock (buffer, midi[index]);
        transport.samples += buffer.getNumSamples();
    }

    // Message-thread work between two callbacks, not counted: an edit of the model every few
    // blocks, and the timers that follow such edits.
    void betweenBlocks (int block)
    {
        if (block % 3 == 0)
        {
            const int k = block / 3;
            p.masterTree.setProperty ("Z_a", k % 3, nullptr);
            p.masterTree.setProperty ("Z_c" + juce::String (k % 3), k % 2 ? "FX: 15001 18001" : "FX: 18001", nullptr);
            p.masterTree.setProperty ("Z_b", k % 2 ? "MOD: 10001 13001" : "MOD: 13001", nullptr);
            p.masterTree.setProperty ("Z_h", k % 4, nullptr);
        }
        if (block % 10 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    bool outputFinite() const
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < storage.getNumSamples(); ++i)
                if (! std::isfinite (storage.getSample (ch, i)))
                    return false;
        return true;
    }
};
} // namespace

TEST (AllocationCounter, SeesThisThreadsAllocationsOnly)
{
    const auto coverage = zvtest::allocationCoverage();
    if (! coverage.operatorNew)
        GTEST_SKIP() << "the counter sees " << coverage.description;
    const AllocationKind kinds[] = {
        { "new/delete", false, [] { sink = new int (3); delete static_cast<int*> (sink); } },
        { "new[]/delete[]", false, [] { sink = new float[100]; delete[] static_cast<float*> (sink); } },
        { "over-aligned new", false, [] { sink = new OverAligned(); delete static_cast<OverAligned*> (sink); } },
        { "nothrow new", false, [] { sink = new (std::nothrow) double[9]; delete[] static_cast<double*> (sink); } },
        { "vector growth", false, [] { std::vector<int> v; v.push_back (1); sink = v.data(); } },
        { "juce::String", false, [] { juce::String s ("a string long enough to need the heap"); s << 17; sink = &s; } },
        { "juce::HeapBlock", true, [] { juce::HeapBlock<float> h (1000); sink = h.get(); } },
        { "malloc/free", true, [] { sink = std::malloc (24); std::free (sink); } },
        { "calloc/free", true, [] { sink = std::calloc (4, 24); std::free (sink); } },
        { "realloc", true, [] { sink = std::realloc (nullptr, 8); sink = std::realloc (sink, 4000); std::free (sink); } },
    };

    for (const auto& k : kinds)
    {
        if (k.needsMallocCoverage && ! coverage.mallocFamily)
            continue;
        long allocations = 0, deallocations = 0;
        {
            ScopedAllocationCounter counter;
            k.run();
            allocations = counter.allocations();
            deallocations = counter.deallocations();
        }
        EXPECT_GE (allocations, 1) << k.what;
        EXPECT_GE (deallocations, 1) << k.what;
    }

    // Nothing is counted outside a scope; a nested scope counts for the outer one too.
    long inner = -1, outerAllocations = -1, outerDeallocations = -1;
    auto* before = new int (5);
    sink = before;
    int* during = nullptr;
    {
        ScopedAllocationCounter outer;
        {
            ScopedAllocationCounter nested;
            during = new int (4);
            sink = during;
            inner = nested.allocations();
        }
        delete before;
        outerAllocations = outer.allocations();
        outerDeallocations = outer.deallocations();
    }
    delete during;
    EXPECT_EQ (inner, 1);
    EXPECT_EQ (outerAllocations, 1);
    EXPECT_EQ (outerDeallocations, 1);

    // Nothing another thread does is counted.

    std::atomic<int> phase { 0 };
    std::thread other ([&phase]
    {
        while (phase.load() != 1)
            std::this_thread::yield();
        for (int i = 0; i < 50; ++i)
        {
            sink = new char[64];
            delete[] static_cast<char*> (sink);
            sink = std::malloc (64);
            std::free (sink);
        }
        phase.store (2);
    });
    long seen = -1;
    {
        ScopedAllocationCounter counter;
        phase.store (1);
        while (phase.load() != 2)
            std::this_thread::yield();
        seen = counter.allocations() + counter.deallocations();
    }
    other.join();
    EXPECT_EQ (seen, 0);
    RecordProperty ("allocation_coverage", coverage.description);
}

TEST (RealtimeSafety, SteadyProcessingAllocatesNothing)
{
    const auto coverage = zvtest::allocationCoverage();
    if (! coverage.operatorNew)
        GTEST_SKIP() << "the counter sees " << coverage.description;

    for (const auto& s : scenarios)
    {
        Rig rig (s);
        int step = 0;
        // Warm-up: first blocks may settle ramps, the transport and the latency report.
        for (int pass = 0; pass < 3; ++pass)
            for (size_t b = 0; b < rig.views.size(); ++b)
                rig.cycle (b, step);

        long allocations = 0, deallocations = 0;
        int blocks = 0;
        for (int pass = 0; pass < 40; ++pass)
            for (size_t b = 0; b < rig.views.size(); ++b)
            {
                if (s.modelChanges)
                    rig.betweenBlocks (blocks);
                ++blocks;
                ScopedAllocationCounter counter;
                rig.cycle (b, step);
                allocations += counter.allocations();
                deallocations += counter.deallocations();
            }
        EXPECT_EQ (allocations, 0) << s.what;
        EXPECT_EQ (deallocations, 0) << s.what;
        EXPECT_TRUE (rig.outputFinite()) << s.what;
        rig.p.releaseResources();
    }
    RecordProperty ("allocation_coverage", coverage.description);
}

// A parameter moved from the host's side while nothing else happens still allocates nothing:
// a VST3 host delivers these on the audio thread.
TEST (RealtimeSafety, ParameterChangesAloneAllocateNothing)
{
    if (! zvtest::allocationCoverage().operatorNew)
        GTEST_SKIP() << "the counter sees " << zvtest::allocationCoverage().description;

    AudioPluginAudioProcessor p;
    p.prepareToPlay (sampleRate, 256);
    const auto& params = p.getParameters();
    for (auto* param : params)
        param->setValueNotifyingHost (0.25f); // first change of each, outside the count

    long allocations = 0;
    {
        ScopedAllocationCounter counter;
        for (int round = 0; round < 20; ++round)
            for (int i = 0; i < params.size(); ++i)
                params[i]->setValueNotifyingHost ((float) ((round * 7 + i) % 11) / 10.0f);
        allocations = counter.allocations() + counter.deallocations();
    }
    EXPECT_EQ (allocations, 0);
    p.releaseResources();
}

// Hosts deactivate and re-activate a plug-in on their audio thread (Ardour does in its
// first cycles when an input bus is unconnected). With the rate and block size unchanged,
// the pair allocates nothing, starts no thread and waits for none (JUCE's stopThread waits
// in sleeps); the analyser's worker, once an editor started it, keeps running, and the
// plug-in goes on as before: sound comes out and the analyser is fed.
TEST (RealtimeSafety, ReactivationWithTheSameConfigurationIsFree)
{
    if (! zvtest::allocationCoverage().operatorNew || ! zvtest::threadCallsCounted())
        GTEST_SKIP() << "allocations or thread calls are not counted in this build";

    struct Case
    {
        const char* what;
        double rate;
        int block;
        bool allUnits, editorSeen;
    };
    const Case cases[] = {
        { "empty plug-in, no editor yet", 48000.0, 512, false, false },
        { "empty plug-in, analyser running", 44100.0, 32, false, true },
        { "every unit, analyser running", 96000.0, 2048, true, true },
        { "every unit, no editor yet", 48000.0, 128, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioPluginAudioProcessor p;
        if (c.allUnits)
            zvtest::addAllUnits (p.masterTree);
        p.setRateAndBufferSizeDetails (c.rate, c.block);
        p.prepareToPlay (c.rate, c.block);
        if (c.editorSeen)
        {
            p.analyser.start(); // as an opening editor does
            p.setEditorOpen (true);
        }

        juce::AudioBuffer<float> buffer (3, c.block);
        juce::MidiBuffer midi;
        juce::int64 done = 0;
        float peak = 0.0f;
        bool finite = true;
        auto run = [&] (double seconds)
        {
            for (const auto end = done + (juce::int64) (seconds * c.rate); done < end; done += c.block)
            {
                for (int ch = 0; ch < 3; ++ch)
                    for (int i = 0; i < c.block; ++i)
                        buffer.setSample (ch, i, 0.25f * (float) std::sin (0.05 * (double) (done + i)));
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < c.block; ++i)
                    {
                        finite = finite && std::isfinite (buffer.getSample (ch, i));
                        peak = juce::jmax (peak, std::abs (buffer.getSample (ch, i)));
                    }
            }
        };
        run (0.5); // the lanes and the rack take their engine lists
        const auto worker = p.analyser.getThreadId();

        long allocations = 0, deallocations = 0, starts = 0, sleeps = 0;
        for (int round = 0; round < 3; ++round)
        {
            {
                zvtest::ScopedAllocationCounter memory;
                zvtest::ScopedThreadCallCounter threads;
                p.releaseResources();
                p.prepareToPlay (c.rate, c.block);
                allocations += memory.allocations();
                deallocations += memory.deallocations();
                starts += threads.threadStarts();
                sleeps += threads.sleeps();
            }
            run (0.1);
        }
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (deallocations, 0);
        EXPECT_EQ (starts, 0);
        EXPECT_EQ (sleeps, 0);
        EXPECT_EQ (p.analyser.isThreadRunning(), c.editorSeen);
        EXPECT_EQ (p.analyser.getThreadId(), worker);

        peak = 0.0f;
        run (0.5);
        EXPECT_TRUE (finite);
        EXPECT_GT (peak, 0.01f);
        if (c.editorSeen)
        {
            for (int i = 0; i < 400 && ! p.analyser.isReady(); ++i)
                juce::Thread::sleep (5);
            const auto frames = p.analyser.getFramesDone();
            run (0.2);
            for (int i = 0; i < 400 && p.analyser.getFramesDone() == frames; ++i)
                juce::Thread::sleep (5);
            EXPECT_GT (p.analyser.getFramesDone(), frames) << "the analyser is fed again";
        }
    }
}
