// zv_bench: renders stereo noise through the processor in-process and prints the
// real-time factor and the share of one core used.
//   zv_bench [--state FILE | --types [--type N] | --rack | --all | --editor [--all] | --reactivate] [--seconds 60] [--rate 48000] [--block 128]
//   zv_bench --plugins [--quick] [--state FILE] [--rounds 3] [--seconds 10] ...
// Without --state it measures the empty plug-in in every wiring; --types measures each
// of the 42 effect types alone in one lane (one band, serial), or with --type N only type N
// and its reference (for a profiler run); --all every type and every
// source type at once, with modulation assigned, next to the sum of the types alone;
// --plugins measures the built plug-ins through the host tool (see PluginBench.cpp);
// --reactivate times a releaseResources + prepareToPlay pair with the same rate and block
// size (what a host's deactivate and re-activate costs) against one process block.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "model/SafeXml.h"
#include "tests/support/AllUnitsState.h"
#include "tools/bench/Bench.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

BenchReference::BenchReference (const char* n, std::vector<int> t, std::function<BlockProcess (double, int)> m)
    : name (n), types (std::move (t)), make (std::move (m))
{
    benchReferences().push_back (this);
}

std::vector<BenchReference*>& benchReferences()
{
    static std::vector<BenchReference*> all;
    return all;
}

static double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

BlockTimer::BlockTimer (const BenchOptions& o, BlockProcess p)
    : options (o), process (std::move (p)), buffer (3, o.block), rng (42)
{
}

void BlockTimer::run (double seconds, bool timed)
{
    using Clock = std::chrono::steady_clock;
    const auto total = (juce::int64) (seconds * options.rate);
    for (juce::int64 done = 0; done < total; done += options.block)
    {
        const int n = (int) std::min<juce::int64> (options.block, total - done);
        buffer.setSize (3, n, false, false, true);
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, rng.nextFloat() * 0.5f - 0.25f);
        if (! timed)
        {
            process (buffer);
            continue;
        }
        // The thread's CPU clock is a system call: read outside the wall clock's window,
        // so that the wall figure is the processing alone.
        const double c0 = threadCpuSeconds();
        const auto t0 = Clock::now();
        process (buffer);
        const auto t1 = Clock::now();
        cpuBusy += threadCpuSeconds() - c0;
        busySeconds += std::chrono::duration<double> (t1 - t0).count();
    }
    if (timed)
        rendered += (double) total / options.rate;
}

BenchResult BlockTimer::result() const
{
    return { rendered / std::max (busySeconds, 1e-9), busySeconds / std::max (rendered, 1e-9),
             cpuBusy / std::max (rendered, 1e-9) };
}

BenchResult timeBlocks (const BenchOptions& o, const BlockProcess& process)
{
    BlockTimer timer (o, process);
    timer.run (o.seconds);
    return timer.result();
}

namespace
{
using Options = BenchOptions;
using Result = BenchResult;

bool parse (int argc, char** argv, Options& o)
{
    bool secondsGiven = false;
    for (int i = 1; i < argc; i += 2)
    {
        if (! std::strcmp (argv[i], "--reactivate"))
        {
            o.reactivate = true;
            --i;
            continue;
        }
        if (! std::strcmp (argv[i], "--types") || ! std::strcmp (argv[i], "--rack") || ! std::strcmp (argv[i], "--all")
            || ! std::strcmp (argv[i], "--plugins") || ! std::strcmp (argv[i], "--quick") || ! std::strcmp (argv[i], "--editor"))
        {
            const char c = argv[i][2];
            (c == 't' ? o.types : c == 'r' ? o.rack : c == 'a' ? o.all : c == 'p' ? o.plugins : c == 'e' ? o.editor : o.quick) = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        if (! std::strcmp (argv[i], "--state"))
            o.statePath = argv[i + 1];
        else if (! std::strcmp (argv[i], "--seconds"))
            o.seconds = std::atof (argv[i + 1]), secondsGiven = true;
        else if (! std::strcmp (argv[i], "--rounds"))
            o.rounds = std::atoi (argv[i + 1]);
        else if (! std::strcmp (argv[i], "--rate"))
            o.rate = std::atof (argv[i + 1]);
        else if (! std::strcmp (argv[i], "--block"))
            o.block = std::atoi (argv[i + 1]);
        else if (! std::strcmp (argv[i], "--type"))
            o.onlyType = std::atoi (argv[i + 1]);
        else
            return false;
    }
    if (o.plugins && ! secondsGiven)
        o.seconds = 10.0;
    if (o.plugins)
        return o.seconds > 0 && o.rate >= 8000 && o.block > 0 && o.rounds > 0 && ! o.types && ! o.rack && ! o.all && ! o.editor
               && ! o.reactivate;
    return o.seconds > 0 && o.rate >= 8000 && o.block > 0 && ! o.quick && (o.onlyType == 0 || o.types)
           && (int) o.types + (int) o.rack + (int) (o.all && ! o.editor) + (int) o.editor + (int) o.reactivate + (o.statePath != nullptr) <= 1;
}

void printMemory (const char* what, const MemoryProbe& m)
{
    std::printf ("memory: %s holds %.1f MB (heap growth from building it to after rendering);"
                 " process peak %.1f MB resident\n",
                 what, m.growthMB(), MemoryProbe::peakMB());
}

Result render (AudioPluginAudioProcessor& p, const Options& o)
{
    p.prepareToPlay (o.rate, o.block);
    juce::MidiBuffer midi;
    const auto r = timeBlocks (o, [&] (juce::AudioBuffer<float>& b) { p.processBlock (b, midi); });
    p.releaseResources();
    return r;
}

// The plug-in in one band, serial, without units: what the per-type figures are taken against.
std::unique_ptr<AudioPluginAudioProcessor> makeOneBand()
{
    auto p = std::make_unique<AudioPluginAudioProcessor>();
    p->masterTree.setProperty ("Z_a", 0, nullptr);
    p->masterTree.setProperty ("Z_h", 1, nullptr);
    return p;
}

// The timers take turns in rounds, half a second timed each, so every one is timed across the
// same stretch of the run: a core of a virtual machine can change speed by a fifth from one
// second to the next. Each turn starts with half a second untimed: the others' turns have
// pushed this one's echoes and state out of the caches, which would make a long delay's
// reads cold for a while, more so the longer its time.
void takeTurns (const Options& o, std::vector<BlockTimer>& timers)
{
    const int pieces = std::max (1, (int) std::lround (o.seconds / 0.5));
    for (int k = 0; k < pieces; ++k) // each round starts with the next timer
        for (size_t i = 0; i < timers.size(); ++i)
        {
            auto& t = timers[(i + (size_t) k) % timers.size()];
            t.run (0.5, false);
            t.run (o.seconds / pieces);
        }
}

// A timer for a processor; prepares it first.
BlockTimer processorTimer (const Options& o, AudioPluginAudioProcessor& p, juce::MidiBuffer& midi)
{
    p.prepareToPlay (o.rate, o.block);
    return { o, [&p, &midi] (juce::AudioBuffer<float>& b) { p.processBlock (b, midi); } };
}

// What timing a block costs by itself (the clocks around it): a processor doing nothing.
BlockTimer timingTimer (const Options& o)
{
    return { o, [] (juce::AudioBuffer<float>&) {} };
}

// The empty plug-in with one unit (an "F" effect tree or an "M" source tree) in its list:
// the first lane's for an effect, the rack's for a source. Built here, swapped in by the list.
std::unique_ptr<AudioPluginAudioProcessor> makeAlone (const juce::ValueTree& unit)
{
    auto p = makeOneBand();
    const auto name = unit.getType().toString();
    const bool source = name.startsWith ("M");
    p->masterTree.appendChild (unit, nullptr);
    p->masterTree.setProperty (source ? "Z_b" : "Z_c0", (source ? "MOD: " : "FX: ") + name.substring (1), nullptr);
    return p;
}

// The plug-in with one unit of type in one lane, switched on, other knobs at their defaults.
std::unique_ptr<AudioPluginAudioProcessor> makeTypeAlone (int type)
{
    return makeAlone (juce::ValueTree ("F" + juce::String (type * 1000 + 1), { { "a", 1 } }));
}

// Each type's own share: the plug-in with it in one lane, less the empty plug-in, by wall
// clock (coreShare) and by the thread's CPU time (cpuShare). Prints a line per type when
// print is set.
std::map<int, Result> typeShares (const Options& o, const Result& baseline, bool print)
{
    std::map<int, Result> ownShare;
    for (int type = 10; type <= 51; ++type)
    {
        if (o.onlyType != 0 && type != o.onlyType)
            continue;
        const MemoryProbe memory;
        auto p = makeTypeAlone (type);
        const auto r = render (*p, o);
        const double own = std::max (0.0, r.coreShare - baseline.coreShare);
        ownShare[type] = { 0.0, own, std::max (0.0, r.cpuShare - baseline.cpuShare) };
        if (print)
            std::printf ("type %2d %-12s plug-in %8.1fx real time  %6.3f%% of one core, the type alone %6.3f%%;"
                         " holds %6.2f MB\n", type,
                         p->engine->getLane (0).getNumEngines() == 1 ? "" : "(no engine)", r.realTimeFactor,
                         r.coreShare * 100.0, own * 100.0, memory.growthMB());
    }
    return ownShare;
}

// Times `pairs` releaseResources + prepareToPlay pairs at the options' rate and block size,
// each after a few blocks of noise, against the process blocks between them. Prints the
// median and the slowest pair.
void reactivationPhase (const char* name, AudioPluginAudioProcessor& p, const Options& o)
{
    using Clock = std::chrono::steady_clock;
    constexpr int pairs = 200, blocksBetween = 8;
    p.setRateAndBufferSizeDetails (o.rate, o.block);
    p.prepareToPlay (o.rate, o.block);
    juce::AudioBuffer<float> buffer (3, o.block);
    juce::MidiBuffer midi;
    juce::Random rng (7);
    std::vector<double> pairUs, pairCpuUs, blockUs;
    auto process = [&]
    {
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < o.block; ++i)
                buffer.setSample (ch, i, rng.nextFloat() * 0.5f - 0.25f);
        const auto t0 = Clock::now();
        p.processBlock (buffer, midi);
        blockUs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - t0).count());
    };
    for (int i = 0; i < (int) (0.5 * o.rate / o.block); ++i) // the engine lists are taken
        process();
    blockUs.clear();
    for (int k = 0; k < pairs; ++k)
    {
        const auto t0 = Clock::now();
        const double c0 = threadCpuSeconds();
        p.releaseResources();
        p.prepareToPlay (o.rate, o.block);
        pairCpuUs.push_back ((threadCpuSeconds() - c0) * 1.0e6);
        pairUs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - t0).count());
        for (int b = 0; b < blocksBetween; ++b)
            process();
    }
    p.releaseResources();
    auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };
    // The first pair is shown apart: it may be the first to touch memory the engines
    // allocated. On a machine loaded beyond its cores the wall clock of the slowest pair
    // also counts the time the thread waited for a core; its CPU time does not.
    const std::vector<double> later (pairUs.begin() + 1, pairUs.end()), laterCpu (pairCpuUs.begin() + 1, pairCpuUs.end());
    const double pairMedian = median (later), blockMedian = median (blockUs);
    std::printf ("%-34s release + prepare: first %8.1f us (%.1f us of CPU); then median %6.1f us, slowest %8.1f us"
                 " (%.1f us of CPU) = %.1f process blocks of %.1f us\n",
                 name, pairUs[0], pairCpuUs[0], pairMedian, *std::max_element (later.begin(), later.end()),
                 *std::max_element (laterCpu.begin(), laterCpu.end()), pairMedian / std::max (blockMedian, 1e-9), blockMedian);
}

} // namespace

// The plug-in's state document in a file's bytes: the processor's blob (a VST2 state), the
// VST3 host state JUCE's hosting wraps around it, or the plain document (a preset file).
static std::unique_ptr<juce::XmlElement> stateDocumentIn (const juce::MemoryBlock& mb)
{
    auto doc = AudioPluginAudioProcessor::parseStateBlock (mb.getData(), (int) mb.getSize());
    if (doc == nullptr)
        doc = safexml::parse (mb.toString());
    if (doc != nullptr && doc->hasTagName ("VST3PluginState"))
    {
        // The component state starts with the processor's blob; its length field ends it.
        juce::MemoryBlock component;
        if (auto* c = doc->getChildByName ("IComponent"); c != nullptr && component.fromBase64Encoding (c->getAllSubText()))
            return AudioPluginAudioProcessor::parseStateBlock (component.getData(), (int) component.getSize());
        return nullptr;
    }
    return doc;
}

int main (int argc, char** argv)
{
    Options o;
    if (! parse (argc, argv, o))
    {
        std::fprintf (stderr, "usage: zv_bench [--state FILE | --types [--type N] | --rack | --all | --editor [--all] | --reactivate] [--seconds S] [--rate HZ] [--block N]\n"
                              "       zv_bench --plugins [--quick] [--state FILE] [--rounds N] [--seconds S] [--rate HZ] [--block N]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    if (o.plugins)
        return benchPlugins (o);

    if (o.editor)
        return runEditorBench (o);

    if (o.reactivate)
    {
        // Hosts deactivate and re-activate a plug-in on their audio thread; the pair must
        // stay far below a cycle.
        for (bool allUnits : { false, true })
        {
            auto p = std::make_unique<AudioPluginAudioProcessor>();
            if (allUnits)
                zvtest::addAllUnits (p->masterTree);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the lists settle
            reactivationPhase (allUnits ? "all units (42 types, 12 sources)" : "empty plug-in, three bands", *p, o);
        }
        std::printf ("(200 pairs at %.0f Hz in blocks of %d, each after 8 blocks of stereo noise)\n", o.rate, o.block);
        return 0;
    }

    if (o.rack)
    {
        // A full rack: every source type built so far, several instances each, every one
        // modulating a knob of a pass-through effect, against the same plug-in without it.
        const auto& sourceTypes = zvtest::allUnitsSourceTypes;
        for (bool withRack : { false, true })
        {
            auto p = std::make_unique<AudioPluginAudioProcessor>();
            auto& t = p->masterTree;
            t.setProperty ("Z_a", 2, nullptr);
            juce::String rackList = "MOD:", lane = "FX:";
            int n = 0;
            for (int type : sourceTypes)
                for (int instance = 1; withRack && instance <= 4; ++instance, ++n)
                {
                    const int id = type * 1000 + instance;
                    rackList << " " << id;
                    t.appendChild (juce::ValueTree ("M" + juce::String (id), { { "a", 1 } }), nullptr);
                    const int fx = 15000 + n + 1;
                    lane << " " << fx;
                    t.appendChild (juce::ValueTree ("F" + juce::String (fx), { { "a", 1 }, { "c0", 0.5 }, { "c1", id }, { "c2", 50 } }),
                                   nullptr);
                }
            t.setProperty ("Z_b", rackList, nullptr);
            t.setProperty ("Z_c0", lane, nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the rack list settles
            const auto r = render (*p, o);
            const double perBlock = r.coreShare * o.block / o.rate * 1.0e6;
            std::printf ("%-34s %8.1fx real time  %6.2f%% of one core  %7.2f us per block\n",
                         withRack ? "48 sources modulating 48 effects" : "empty plug-in, three bands",
                         r.realTimeFactor, r.coreShare * 100.0, perBlock);
        }
        std::printf ("(%.0f s of stereo noise at %.0f Hz in blocks of %d each)\n", o.seconds, o.rate, o.block);
        return 0;
    }

    if (o.types)
    {
        const auto empty = render (*makeOneBand(), o);
        const double baseline = empty.coreShare;
        const auto ownShare = typeShares (o, empty, true);
        // Each reference takes turns with the empty plug-in and its types, so the ratios are
        // taken across the same stretch of the run; the reference less the timing's own cost.
        for (auto* ref : benchReferences())
        {
            if (o.onlyType != 0 && std::find (ref->types.begin(), ref->types.end(), o.onlyType) == ref->types.end())
                continue;
            juce::MidiBuffer midi;
            std::vector<std::unique_ptr<AudioPluginAudioProcessor>> plugins;
            std::vector<int> types;
            plugins.push_back (makeOneBand());
            for (int type : ref->types)
                if (ownShare.count (type) != 0)
                {
                    plugins.push_back (makeTypeAlone (type));
                    types.push_back (type);
                }
            std::vector<BlockTimer> timers;
            timers.reserve (plugins.size() + 2);
            for (auto& p : plugins)
                timers.push_back (processorTimer (o, *p, midi));
            timers.emplace_back (o, ref->make (o.rate, o.block));
            timers.push_back (timingTimer (o));
            takeTurns (o, timers);
            for (auto& p : plugins)
                p->releaseResources();
            const auto emptyHere = timers[0].result().coreShare;
            const double refShare = std::max (0.0, timers[plugins.size()].result().coreShare - timers.back().result().coreShare);
            std::printf ("reference %-40s %6.3f%% of one core;", ref->name, refShare * 100.0);
            for (size_t k = 0; k < types.size(); ++k)
                std::printf ("  type %d costs %.2fx", types[k],
                             std::max (0.0, timers[k + 1].result().coreShare - emptyHere) / std::max (refShare, 1e-12));
            std::printf ("\n");
        }
        std::printf ("(%.0f s of stereo noise at %.0f Hz in blocks of %d each; empty plug-in %.3f%%)\n", o.seconds,
                     o.rate, o.block, baseline * 100.0);
        return 0;
    }

    if (o.all)
    {
        // Every effect type once (three bands, spread over the lanes), every source type once,
        // modulation assigned, the triggered units fired by an LFO; next to the sum of the
        // types measured alone and to JUCE's reverb. The ratios hold across machines better
        // than the shares; those by CPU time hold on a machine loaded beyond its cores.
        // A core's speed can change by a fifth from one second to the next (a virtual
        // machine's cores, frequency steps, a neighbour on the same core), so all the
        // processors are built first and take turns in rounds of half a second each: every
        // one of them is timed across the same stretch of the run. Each unit alone carries
        // the settings it has in the whole, less its modulation.
        const MemoryProbe memory;
        auto whole = std::make_unique<AudioPluginAudioProcessor>();
        zvtest::addAllUnits (whole->masterTree);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the lists settle
        render (*whole, o); // untimed: what the instance holds after rendering
        printMemory ("the all-units instance", memory);

        std::vector<std::unique_ptr<AudioPluginAudioProcessor>> alone;
        alone.push_back (makeOneBand()); // the empty plug-in first
        for (int type = 10; type <= 51; ++type) // with the settings it has in the whole, less the modulation
            alone.push_back (makeAlone (juce::ValueTree::fromXml (zvtest::allUnitsEffect (type))));
        // Each source type alone in the rack, for the sum of every unit of the whole.
        const size_t typesEnd = alone.size();
        for (int type : zvtest::allUnitsSourceTypes)
            alone.push_back (makeAlone (juce::ValueTree ("M" + juce::String (type * 1000 + 1), { { "a", 1 } })));
        juce::MidiBuffer midi;
        std::vector<BlockTimer> timers;
        timers.reserve (alone.size() + 3);
        for (auto& p : alone)
            timers.push_back (processorTimer (o, *p, midi));
        timers.push_back (processorTimer (o, *whole, midi));
        for (auto* ref : benchReferences())
            if (juce::String (ref->name) == "JUCE reverb")
                timers.emplace_back (o, ref->make (o.rate, o.block));
        const size_t wholeIndex = alone.size(), reverbIndex = wholeIndex + 1, timingIndex = timers.size();
        // The timing's own cost (the clocks read around each block; the CPU clock is a system
        // call): what the whole and the reference are taken less of. The units alone cancel
        // it against the empty plug-in.
        timers.push_back (timingTimer (o));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the lists settle
        takeTurns (o, timers);
        for (auto& p : alone)
            p->releaseResources();
        whole->releaseResources();

        // Each unit alone less the empty plug-in, summed over [from, to).
        const auto empty = timers[0].result();
        auto sumOf = [&] (size_t from, size_t to)
        {
            Result sum { 0.0, 0.0, 0.0 };
            for (size_t i = from; i < to; ++i)
            {
                const auto r = timers[i].result();
                sum.coreShare += std::max (0.0, r.coreShare - empty.coreShare);
                sum.cpuShare += std::max (0.0, r.cpuShare - empty.cpuShare);
            }
            return sum;
        };
        const auto types = sumOf (1, typesEnd), sources = sumOf (typesEnd, wholeIndex);
        const Result units { 0.0, types.coreShare + sources.coreShare, types.cpuShare + sources.cpuShare };
        const auto timing = timers[timingIndex].result();
        auto lessTiming = [&] (Result x)
        {
            x.coreShare = std::max (0.0, x.coreShare - timing.coreShare);
            x.cpuShare = std::max (0.0, x.cpuShare - timing.cpuShare);
            return x;
        };
        const auto r = lessTiming (timers[wholeIndex].result());
        const auto reverb = reverbIndex < timingIndex ? lessTiming (timers[reverbIndex].result()) : Result {};
        auto ratio = [] (double a, double b) { return a / std::max (b, 1e-12); };
        std::printf ("all units (42 effect types, 12 source types) %8.1fx real time  %6.2f%% of one core"
                     " (%.2f%% by CPU time)\n",
                     r.realTimeFactor, r.coreShare * 100.0, r.cpuShare * 100.0);
        std::printf ("sum of the 42 types alone (each less the empty plug-in)          %6.2f%% of one core"
                     " (%.2f%% by CPU time)\n",
                     types.coreShare * 100.0, types.cpuShare * 100.0);
        std::printf ("sum of the 12 source types alone (each less the empty plug-in)   %6.2f%% of one core"
                     " (%.2f%% by CPU time)\n",
                     sources.coreShare * 100.0, sources.cpuShare * 100.0);
        std::printf ("JUCE reverb                                                      %6.3f%% of one core"
                     " (%.3f%% by CPU time)\n",
                     reverb.coreShare * 100.0, reverb.cpuShare * 100.0);
        std::printf ("all units against the sum of the types alone: %.3fx (%.3fx by CPU time);"
                     " against JUCE's reverb: %.1fx (%.1fx by CPU time)\n",
                     ratio (r.coreShare, types.coreShare), ratio (r.cpuShare, types.cpuShare),
                     ratio (r.coreShare, reverb.coreShare), ratio (r.cpuShare, reverb.cpuShare));
        std::printf ("all units against the sum of all 54 units alone: %.3fx (%.3fx by CPU time)\n",
                     ratio (r.coreShare, units.coreShare), ratio (r.cpuShare, units.cpuShare));
        std::printf ("(%.0f s of stereo noise at %.0f Hz in blocks of %d each, in turns of half a second; empty"
                     " plug-in %.3f%%; the timing itself %.4f%% (%.3f%% by CPU time), taken off the whole and JUCE's reverb)\n",
                     o.seconds, o.rate, o.block, empty.coreShare * 100.0, timing.coreShare * 100.0, timing.cpuShare * 100.0);
        return 0;
    }

    if (o.statePath == nullptr)
    {
        // The empty plug-in in each wiring: the cost of the processor road and routing alone.
        struct Wiring
        {
            const char* name;
            int bandMode, midPosition, routing;
        };
        const Wiring wirings[] = {
            { "three bands", 2, 0, 0 },          { "two bands, Mid before", 1, 0, 0 },
            { "two bands, Mid after", 1, 1, 0 }, { "one band, parallel", 0, 0, 0 },
            { "one band, serial", 0, 0, 1 },     { "one band, Mid then Hi|Lo", 0, 0, 2 },
            { "one band, Hi|Lo then Mid", 0, 0, 3 },
        };
        for (const auto& w : wirings)
        {
            const MemoryProbe memory;
            auto p = std::make_unique<AudioPluginAudioProcessor>();
            p->masterTree.setProperty ("Z_a", w.bandMode, nullptr);
            p->masterTree.setProperty ("Z_g", w.midPosition, nullptr);
            p->masterTree.setProperty ("Z_h", w.routing, nullptr);
            const auto r = render (*p, o);
            std::printf ("%-28s %8.1fx real time  %6.2f%% of one core\n", w.name, r.realTimeFactor, r.coreShare * 100.0);
            if (&w == wirings)
                printMemory ("the empty plug-in", memory);
        }
        std::printf ("(%.0f s of stereo noise at %.0f Hz in blocks of %d each)\n", o.seconds, o.rate, o.block);
        return 0;
    }

    const MemoryProbe memory;
    auto p = std::make_unique<AudioPluginAudioProcessor>();
    {
        juce::MemoryBlock mb;
        if (! juce::File (juce::String (o.statePath)).loadFileAsData (mb))
        {
            std::fprintf (stderr, "zv_bench: cannot read %s\n", o.statePath);
            return 2;
        }
        // A state the processor does not take would leave the empty plug-in measured under
        // the file's name: refuse it instead.
        const auto doc = stateDocumentIn (mb);
        if (doc == nullptr || ! doc->getTagName().equalsIgnoreCase (p->presetRootTag))
        {
            std::fprintf (stderr, "zv_bench: %s is not a state of this plug-in (a preset file, a state document, "
                                  "or a state written by zvhost save-state)\n", o.statePath);
            return 2;
        }
        p->loadStateXml (doc.get(), {});
    }

    const auto r = render (*p, o);
    std::printf ("%-28s %8.1fx real time  %6.2f%% of one core  (%.0f s at %.0f Hz, blocks of %d)\n", o.statePath,
                 r.realTimeFactor, r.coreShare * 100.0, o.seconds, o.rate, o.block);
    printMemory ("the instance", memory);
    return 0;
}
