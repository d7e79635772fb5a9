// Shared pieces of the benchmark: options, the timing loop, and the table of reference
// processors (JUCE's own DSP or a simple peer design) that the per-type mode prints next
// to the effect types they compare with. A reference file registers its rows with
// `static BenchReference r { ... };`.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <vector>

struct BenchOptions
{
    const char* statePath = nullptr;
    bool types = false, rack = false, all = false, plugins = false, quick = false, editor = false, reactivate = false;
    int rounds = 3;
    double seconds = 60.0, rate = 48000.0;
    int block = 128;
    int onlyType = 0; // --types: only this type, when set
};

struct BenchResult
{
    double realTimeFactor, coreShare;
    // The same share from the thread's CPU time: on a machine loaded beyond its cores the
    // wall clock also counts the time the thread waited for a core.
    double cpuShare = 0.0;
};

using BlockProcess = std::function<void (juce::AudioBuffer<float>&)>;

// Times process over o.seconds of stereo noise (plus a noise side-chain) in blocks.
BenchResult timeBlocks (const BenchOptions& o, const BlockProcess& process);

// The same timing in pieces: each run renders the next seconds of the noise, so several
// processors can take turns and share whatever the machine does meanwhile.
class BlockTimer
{
public:
    BlockTimer (const BenchOptions& o, BlockProcess p);
    void run (double seconds, bool timed = true); // untimed: renders only
    BenchResult result() const; // over everything timed so far

private:
    const BenchOptions& options;
    BlockProcess process;
    juce::AudioBuffer<float> buffer;
    juce::Random rng;
    double busySeconds = 0.0, cpuBusy = 0.0, rendered = 0.0;
};

struct BenchReference
{
    const char* name;          // what it is, e.g. "JUCE chorus"
    std::vector<int> types;    // the effect types it is compared with
    // Builds the reference for a rate and largest block; the returned function processes
    // the first two channels of a buffer in place.
    std::function<BlockProcess (double rate, int block)> make;

    BenchReference (const char* n, std::vector<int> t, std::function<BlockProcess (double, int)> m);
};

std::vector<BenchReference*>& benchReferences();

// --plugins: the built VST3 and VST2 through the host tool, with a peer when installed.
int benchPlugins (const BenchOptions& o);
// --editor: the audio thread's cost with the editor closed and open, and the message
// thread's while it is open (needs a display).
int runEditorBench (const BenchOptions& o);

// The first two channels of a buffer as a stereo block.
inline juce::dsp::AudioBlock<float> stereoBlock (juce::AudioBuffer<float>& b)
{
    return { b.getArrayOfWritePointers(), 2, (size_t) b.getNumSamples() };
}

// Memory: the process's resident size now (VmRSS) and its peak (VmHWM) from
// /proc/self/status, and the heap bytes in use (malloc's own count, mallinfo2). What the
// plug-in holds is the growth of the heap in use from before the processor is built to
// after it has rendered: every buffer it allocated, touched or not, and unlike the
// resident size not hidden when malloc reuses memory an earlier instance freed.
struct MemoryProbe
{
    MemoryProbe();
    double growthMB() const;
    static double heapInUseMB();
    static double residentMB();
    static double peakMB();
    double before;
};
