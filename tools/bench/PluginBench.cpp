// zv_bench --plugins: the built plug-ins measured as a host runs them. Each measurement
// is a fresh `zvhost bench` process (the host tool loads the VST3 through JUCE's hosting,
// the VST2 through its own host) timing the CPU of the thread that calls the plug-in;
// rounds alternate between the plug-ins so load on the machine hits all alike, and the
// median of the rounds is printed. A peer plug-in (a two-band EQ from Debian's
// zam-plugins) is measured in the same run when it is installed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tools/bench/Bench.h"

#include <algorithm>
#include <cstdio>

namespace
{
struct Target
{
    juce::String label, plugin, state; // state: a file, or empty for the default
    std::vector<double> cpu, wall;
};

double median (std::vector<double> v)
{
    if (v.empty())
        return -1.0;
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

// A host state blob of the plug-in with the given wiring, as the host would store it.
juce::File writeWiringState (const juce::File& folder, const char* name, int bandMode, int midPosition, int routing)
{
    AudioPluginAudioProcessor p;
    p.masterTree.setProperty ("Z_a", bandMode, nullptr);
    p.masterTree.setProperty ("Z_g", midPosition, nullptr);
    p.masterTree.setProperty ("Z_h", routing, nullptr);
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    auto f = folder.getChildFile (juce::String (name) + ".state");
    f.replaceWithData (mb.getData(), mb.getSize());
    return f;
}

bool measure (Target& t, const BenchOptions& o)
{
    juce::StringArray cmd { ZV_HOST_TOOL, "bench", t.plugin, "--seconds", juce::String (o.seconds),
                            "--rate", juce::String (o.rate), "--block", juce::String (o.block) };
    if (t.state.isNotEmpty())
        cmd.addArray ({ "--state", t.state });
    juce::ChildProcess child;
    if (! child.start (cmd, juce::ChildProcess::wantStdOut))
        return false;
    const auto out = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    juce::StringArray tokens;
    tokens.addTokens (out.fromLastOccurrenceOf ("cpu-share", true, false), " \n", "");
    if (tokens.size() < 4 || tokens[0] != "cpu-share")
    {
        std::fprintf (stderr, "zv_bench: %s gave no figure: %s\n", t.label.toRawUTF8(), out.toRawUTF8());
        return false;
    }
    t.cpu.push_back (tokens[1].getDoubleValue());
    t.wall.push_back (tokens[3].getDoubleValue());
    return true;
}
} // namespace

int benchPlugins (const BenchOptions& o)
{
    const auto folder = juce::File::createTempFile ("zvbench");
    folder.createDirectory();

    std::vector<Target> targets;
    targets.push_back ({ "VST3, default (three bands)", ZV_VST3_PATH, {} });
    targets.push_back ({ "VST2, default (three bands)", ZV_VST2_PATH, {} });
    // The peer: a two-band EQ, the cost a user compares an empty multiband plug-in with.
    // (Debian's VST2 build of it exports no VSTPluginMain, so only its VST3 is measured.)
    if (const char* peer = "/usr/lib/vst3/ZamEQ2.vst3"; juce::File (peer).exists())
        targets.push_back ({ "peer ZamEQ2 VST3", peer, {} });
    if (! o.quick)
    {
        struct Wiring { const char* name; int bandMode, mid, routing; };
        const Wiring wirings[] = { { "two bands", 1, 0, 0 }, { "one band, parallel", 0, 0, 0 }, { "one band, serial", 0, 0, 1 } };
        for (const auto& w : wirings)
        {
            const auto state = writeWiringState (folder, w.name, w.bandMode, w.mid, w.routing).getFullPathName();
            targets.push_back ({ juce::String ("VST3, ") + w.name, ZV_VST3_PATH, state });
            targets.push_back ({ juce::String ("VST2, ") + w.name, ZV_VST2_PATH, state });
        }
    }
    if (o.statePath != nullptr)
    {
        const auto state = juce::File::getCurrentWorkingDirectory().getChildFile (o.statePath).getFullPathName();
        targets.push_back ({ juce::String ("VST3, ") + o.statePath, ZV_VST3_PATH, state });
        targets.push_back ({ juce::String ("VST2, ") + o.statePath, ZV_VST2_PATH, state });
    }

    for (int round = 0; round < o.rounds; ++round)
        for (auto& t : targets)
            measure (t, o);

    std::printf ("%-36s %10s %10s  (median of %d rounds of %.0f s, %.0f Hz, blocks of %d; thread CPU time)\n",
                 "plug-in through zvhost", "% of core", "wall %", o.rounds, o.seconds, o.rate, o.block);
    double peer = -1.0;
    for (auto& t : targets)
        if (t.label.startsWith ("peer") && t.label.endsWith ("VST3"))
            peer = median (t.cpu);
    for (auto& t : targets)
    {
        const double cpu = median (t.cpu);
        std::printf ("%-36s %9.3f%% %9.3f%%", t.label.toRawUTF8(), cpu * 100.0, median (t.wall) * 100.0);
        if (peer > 0.0 && ! t.label.startsWith ("peer"))
            std::printf ("   %.2fx the peer's VST3", cpu / peer);
        std::printf ("\n");
    }
    if (peer < 0.0)
        std::printf ("(no peer installed: apt-get install zam-plugins adds ZamEQ2)\n");
    folder.deleteRecursively();
    return 0;
}
