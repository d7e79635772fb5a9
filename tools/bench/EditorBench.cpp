// zv_bench --editor [--all]: the cost of the open editor. A 1 kHz sine runs through the
// processor in real time on an audio thread, first with the editor closed, then with it
// open in a window at scale 1 (analyser, meters and macros live). Prints the audio thread's
// CPU per block in both phases and the message thread's share of one core, next to the same
// message loop run with no plug-in at all (the loop's own cost), so what is left is the
// plug-in's. With --all the processor holds every unit type.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "gui/editor/PluginEditor.h"
#include "tests/support/AllUnitsState.h"
#include "tools/bench/Bench.h"

#include <algorithm>
#include <atomic>
#include <vector>
#include <chrono>
#include <cstdio>
#include <thread>
#include <dlfcn.h>
#include <time.h>

namespace
{
// A display without a window manager lacks some atoms the framework sets on windows; the
// errors that causes are harmless here, but Xlib's default handler would end the process.
void ignoreXErrors()
{
    juce::ignoreUnused (juce::Desktop::getInstance().getDisplays()); // opens the display, loading Xlib
    if (void* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto* setHandler = reinterpret_cast<void* (*) (int (*) (void*, void*))> (dlsym (xlib, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

struct Phase
{
    double audioCpu = 0.0;   // seconds of audio-thread CPU inside processBlock
    juce::int64 blocks = 0;
    double messageCpu = 0.0; // seconds of message-thread CPU
    double wall = 0.0;
    double fedCpu = 0.0;     // interleaved phase: the blocks with the analyser fed
    juce::int64 fedBlocks = 0;
};

// Runs the audio thread in real time for `seconds` while the message loop runs here. With
// no processor the audio thread only keeps its clock: the loop's own cost. With interleave,
// every other block runs as if an editor were open (the analyser fed), so both kinds of
// block see the same machine.
Phase runPhase (AudioPluginAudioProcessor* p, const BenchOptions& o, double seconds, juce::int64& sampleClock,
                bool interleave = false)
{
    std::atomic<double> fedCpu { 0.0 };
    std::atomic<juce::int64> fedBlocks { 0 };
    std::atomic<bool> running { true };
    std::atomic<double> audioCpu { 0.0 };
    std::atomic<juce::int64> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (3, o.block);
        juce::MidiBuffer midi;
        using Clock = std::chrono::steady_clock;
        auto next = Clock::now();
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (o.block / o.rate));
        double cpu = 0.0, fed = 0.0;
        juce::int64 n = 0, nFed = 0;
        while (running.load())
        {
            for (int i = 0; i < o.block; ++i)
            {
                const float s = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) (sampleClock + i) / o.rate);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
                buffer.setSample (2, i, 0.0f);
            }
            sampleClock += o.block;
            const bool feed = interleave && (sampleClock / o.block) % 2 == 0;
            if (interleave)
                p->setEditorOpen (feed);
            const double t0 = threadCpuSeconds();
            if (p != nullptr)
                p->processBlock (buffer, midi);
            const double t = threadCpuSeconds() - t0;
            if (feed)
            {
                fed += t;
                ++nFed;
            }
            else
            {
                cpu += t;
                ++n;
            }
            next += period;
            std::this_thread::sleep_until (next);
        }
        audioCpu = cpu;
        blocks = n;
        fedCpu = fed;
        fedBlocks = nFed;
        if (interleave)
            p->setEditorOpen (false);
    });

    const double m0 = threadCpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    Phase r;
    r.messageCpu = threadCpuSeconds() - m0;
    r.wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - w0).count();
    running = false;
    audio.join();
    r.audioCpu = audioCpu.load();
    r.blocks = blocks.load();
    r.fedCpu = fedCpu.load();
    r.fedBlocks = fedBlocks.load();
    return r;
}

double messageShare (const Phase& r) { return r.messageCpu / std::max (r.wall, 1e-9); }

void print (const char* name, const Phase& r, const BenchOptions& o, double loopShare)
{
    const double perBlock = r.audioCpu / (double) std::max<juce::int64> (r.blocks, 1) * 1.0e6;
    std::printf ("%-14s audio thread %7.2f us per block (%5.2f%% of one core)  message thread %6.2f%% of one core"
                 " (%+.2f%% over the bare loop)\n",
                 name, perBlock, perBlock * 1.0e-6 / (o.block / o.rate) * 100.0, messageShare (r) * 100.0,
                 (messageShare (r) - loopShare) * 100.0);
}
} // namespace

int runEditorBench (const BenchOptions& o)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::fprintf (stderr, "zv_bench --editor needs a display (run it under xvfb-run)\n");
        return 2;
    }
    ignoreXErrors();
    constexpr int rounds = 3;
    juce::int64 clock = 0;
    // The bare loop first, while no plug-in exists (its timers run even while the editor is
    // closed).
    std::vector<double> loopShares;
    for (int round = 0; round < rounds; ++round)
        loopShares.push_back (messageShare (runPhase (nullptr, o, o.seconds, clock)));
    auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double loopShare = median (loopShares);
    std::printf ("%-14s message thread %6.2f%% of one core (median of %d)\n", "bare loop", loopShare * 100.0, rounds);

    AudioPluginAudioProcessor p;
    if (o.all)
        zvtest::addAllUnits (p.masterTree);
    p.prepareToPlay (o.rate, o.block);

    // Closed and open phases alternate, so a busy machine's drift hits both alike.
    std::vector<double> ratios, closedShares, openShares;
    for (int round = 0; round < rounds; ++round)
    {
        const auto closed = runPhase (&p, o, o.seconds, clock);

        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        editor->setSize (AudioPluginAudioProcessorEditor::baseWidth, AudioPluginAudioProcessorEditor::baseHeight);
        juce::DocumentWindow window ("zv_bench", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (false);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        // The main panel comes after a second, the routing view a second later: not measured.
        runPhase (&p, o, 3.0, clock);
        const auto open = runPhase (&p, o, o.seconds, clock);
        window.clearContentComponent();
        editor.reset();

        print ("editor closed", closed, o, loopShare);
        print ("editor open", open, o, loopShare);
        closedShares.push_back (messageShare (closed) - loopShare);
        openShares.push_back (messageShare (open) - loopShare);
        const double closedPerBlock = closed.audioCpu / (double) std::max<juce::int64> (closed.blocks, 1);
        const double openPerBlock = open.audioCpu / (double) std::max<juce::int64> (open.blocks, 1);
        ratios.push_back (openPerBlock / std::max (closedPerBlock, 1e-12));
    }
    const auto inter = runPhase (&p, o, 2.0 * o.seconds, clock, true);
    p.releaseResources();
    const double plain = inter.audioCpu / (double) std::max<juce::int64> (inter.blocks, 1);
    const double fed = inter.fedCpu / (double) std::max<juce::int64> (inter.fedBlocks, 1);
    std::printf ("analyser fed or not, block by block: %.2f against %.2f us per block (%+.1f%%)\n", fed * 1.0e6,
                 plain * 1.0e6, (fed / std::max (plain, 1e-12) - 1.0) * 100.0);

    std::printf ("message thread over the bare loop (%.2f%%), median: editor closed %+.2f%%, editor open %+.2f%% of one core\n",
                 loopShare * 100.0, median (closedShares) * 100.0, median (openShares) * 100.0);
    std::sort (ratios.begin(), ratios.end());
    std::printf ("audio thread with the editor open against closed: median %+.1f%% (from %+.1f%% to %+.1f%%)\n",
                 (ratios[ratios.size() / 2] - 1.0) * 100.0, (ratios.front() - 1.0) * 100.0, (ratios.back() - 1.0) * 100.0);
    std::printf ("(%s; %d rounds of %.0f s per phase, a 1 kHz sine at %.0f Hz in blocks of %d in real time; editor at scale 1)\n",
                 o.all ? "all units" : "empty state", rounds, o.seconds, o.rate, o.block);
    return 0;
}
