// zvhost: the project's console plug-in host. Loads a VST3 bundle (through JUCE's
// hosting) or a VST2 .so (through our raw host), lists its buses and parameters,
// renders audio through it and saves and restores its state.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostState.h"
#include "HostedPlugin.h"
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "pluginterfaces/vst2.x/aeffectx.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <atomic>
#include <map>
#include <thread>

namespace
{
// Parses the command line, checks the command name, and starts JUCE before plug-in code runs. Most
// commands then go through loadPlugin to get one HostedPlugin, which the matching cmd function
// configures, runs and reports on, while editor and screenshot branch off earlier because they
// also need an X display. State, tempo and parameter options share one path, applySettings, and
// the commands differ in whether it runs before or after prepare. Audio travels in three-channel
// buffers that process overwrites in place: channels 0 and 1 are the main stereo pair and channel
// 2 is the side-chain. Failures go to stderr through fail and become the exit code.
const char* usageText = R"(usage:
  zvhost info <plugin>
  zvhost render <plugin> [options]
      renders offline, as a host's export does (the plug-in is told so), restoring the
      state into the prepared plug-in first; prints the latency the plug-in reports after
      the restore and after rendering
      --in FILE.wav            input file (default: a generated signal)
      --signal KIND            sine | noise | impulse | silence (default sine)
      --freq HZ --amp A        sine frequency (440) and amplitude (0.5)
      --seconds S              length of a generated signal (2)
      --sidechain KIND         signal fed to the side-chain input (silence)
      --rate HZ --block N      sample rate (48000) and block size (512)
      --state FILE             state to restore before rendering (see below)
      --tempo BPM              host tempo, with the transport playing from the start
      --set INDEX=VALUE        set a parameter (normalised 0..1) before rendering; repeatable
      --out FILE.wav           write the output (32-bit float)
      --save-state FILE        write the state after rendering
  zvhost save-state <plugin> <FILE> [--set INDEX=VALUE ...]
  zvhost save-preset <plugin> <FILE.zvkld3fr>   write the plug-in's state as a main preset file
  zvhost bench <plugin> [--state FILE] [--tempo BPM] [--set INDEX=VALUE ...] [--seconds S] [--rate HZ] [--block N]
      processes S seconds (default 10, after 1 s unmeasured) of stereo noise in blocks of N
      (default 128) at HZ (default 48000) in real time mode and prints the processing
      thread's CPU time and wall time per second of audio (the plug-in's calls alone)
  zvhost speakers <plugin.so>  ask a VST2 plug-in for its speaker arrangements
  zvhost editor <plugin> [--seconds S]   open the editor window (needs a display)
  zvhost screenshot <plugin> [options] OUT.png
      runs audio through the plug-in, opens its editor in a window on the current X
      display, waits, and writes the editor's pixels to OUT.png
      --state FILE             state to restore first
      --tempo BPM              host tempo, with the transport playing
      --scale F                editor size as a factor of 1276 x 836 (VST3; default: as stored)
      --seconds S              wait before the capture (default 2.5)
      --signal KIND            sine | noise | silence fed while it is open (default sine)
      --freq HZ                sine frequency (440)
<plugin> is a .vst3 bundle or a VST2 .so file. A --state FILE is the plug-in's state
document (a main preset file, or any document under its root tag) or a state written by
save-state (of either format); anything else, or a state the plug-in does not take, stops
the run with a message. Without --tempo the transport is stopped.
)";

// Returns the exit code so that a command can report and leave in one statement, as in return fail
// (error). The value 2 keeps failures apart from the 1 that cmdRender and speakers use for a
// negative result.
int fail (const std::string& message)
{
    std::cerr << "zvhost: " << message << "\n";
    return 2;
}

// The split command line. Options keep their leading dashes in the key, so lookups are written as
// get ("--rate").
struct Args
{
    // Position 0 is the command, 1 the plug-in path and 2 the output file, where the command takes
    // one. main guarantees the first two; commands that read position 2 check the size themselves.
    std::vector<std::string> positional;
    // A multimap because --set may be repeated. Equal keys keep their insertion order, so repeated
    // settings are applied in the order they were typed.
    std::multimap<std::string, std::string> options;

    // Meant for options given once: with a repeated key, find may return whichever of the entries
    // it likes. Repeated options are walked with equal_range instead, as applySettings does. An
    // absent option and one given as an empty string look the same to callers that test for empty.
    std::string get (const std::string& key, const std::string& fallback = {}) const
    {
        auto it = options.find (key);
        return it == options.end() ? fallback : it->second;
    }
};

// Sorts words into options and positionals in any mix of order. On failure args may already hold
// the words read so far, so the caller must not go on with it.
bool parseArgs (int argc, char** argv, Args& args, std::string& error)
{
    // The options known to the program, each taking exactly one value. The list is shared by the
    // commands, so an option a command does not read is accepted and has no effect there. A new
    // option must be added here or it is rejected as unknown.
    static const std::vector<std::string> valued { "--in", "--signal", "--freq", "--amp", "--seconds", "--sidechain",
                                                   "--rate", "--block", "--state", "--set", "--out", "--save-state",
                                                   "--scale", "--tempo" };
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // Tests for a prefix: rfind with position 0 can match only at the start. A single dash
        // does not count, so a word such as -x becomes a positional.
        if (a.rfind ("--", 0) == 0)
        {
            if (std::find (valued.begin(), valued.end(), a) == valued.end())
            {
                error = "unknown option " + a;
                return false;
            }
            if (i + 1 >= argc)
            {
                error = "option " + a + " needs a value";
                return false;
            }
            // The pre-increment steps over the value, so the loop does not see it again. The value
            // is taken as it stands, even when it starts with two dashes: --freq --amp stores
            // "--amp" as the frequency, and parseNumber rejects it later.
            args.options.emplace (a, argv[++i]);
        }
        else
            args.positional.push_back (a);
    }
    return true;
}

// Accepts the text only if the whole of it is one finite number: "1e3" gives 1000, while
// "48000Hz", "", "inf" and "nan" fail. The value is written even on failure, so a caller's default
// does not survive a failed parse.
bool parseNumber (const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    return ! text.empty() && end != nullptr && *end == '\0' && std::isfinite (value);
}

// Picks the loader by file extension, ignoring case, without looking inside the file. Returns
// nullptr with error set for an extension it does not know.
std::unique_ptr<zvhost::HostedPlugin> loadPlugin (const std::string& path, std::string& error)
{
    juce::String p (path);
    // A VST3 bundle is a directory, so its path may end in a slash, as in "Foo.vst3/", which would
    // hide the extension from the tests below.
    while (p.endsWithChar ('/'))
        p = p.dropLastCharacters (1);
    if (p.endsWithIgnoreCase (".vst3"))
        return zvhost::loadVst3 (p.toStdString(), error);
    if (p.endsWithIgnoreCase (".so"))
        return zvhost::loadVst2 (p.toStdString(), error);
    error = "unknown plug-in kind (expected a .vst3 bundle or a .so file): " + path;
    return nullptr;
}

// Relative paths are resolved against the working directory first, because juce::File expects an
// absolute path; getChildFile leaves an absolute path as it is. The other file accesses here do
// the same.
bool readFile (const std::string& path, std::vector<uint8_t>& data)
{
    juce::MemoryBlock mb;
    if (! juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)).loadFileAsData (mb))
        return false;
    auto* b = static_cast<const uint8_t*> (mb.getData());
    data.assign (b, b + mb.getSize());
    return true;
}

bool writeFile (const std::string& path, const std::vector<uint8_t>& data)
{
    auto f = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
    return f.replaceWithData (data.data(), data.size());
}

// Applies the options in a fixed order: state, then tempo, then --set, so that single parameters
// override what the state brought. Stops at the first failure, which leaves the earlier settings
// in the plug-in; the callers end the run in that case.
bool applySettings (zvhost::HostedPlugin& plugin, const Args& args, std::string& error)
{
    if (auto statePath = args.get ("--state"); ! statePath.empty())
    {
        std::vector<uint8_t> data;
        if (! readFile (statePath, data))
        {
            error = "cannot read state file " + statePath;
            return false;
        }
        if (! zvhost::restoreState (plugin, data, error))
        {
            // Adds the file name to the reason that restoreState left in error.
            error = statePath + ": " + error;
            return false;
        }
    }
    // With no --tempo, setTransport is not called at all, so the transport stays as the host
    // object set it up.
    if (auto tempo = args.get ("--tempo"); ! tempo.empty())
    {
        double bpm = 0;
        if (! parseNumber (tempo, bpm) || bpm < 1.0 || bpm > 999.0)
        {
            error = "bad --tempo (1..999 BPM)";
            return false;
        }
        plugin.setTransport (bpm, true);
    }
    // The range is empty when --set was not given, and the loop is then skipped.
    auto range = args.options.equal_range ("--set");
    for (auto it = range.first; it != range.second; ++it)
    {
        // Splits at the first equals sign: "12=0.5" gives index 12 and value 0.5. An empty side,
        // as in "=0.5", is turned down by parseNumber.
        auto eq = it->second.find ('=');
        double index = 0, value = 0;
        if (eq == std::string::npos || ! parseNumber (it->second.substr (0, eq), index)
            || ! parseNumber (it->second.substr (eq + 1), value) || index < 0 || index >= plugin.numParameters()
            || value < 0.0 || value > 1.0)
        {
            error = "bad --set " + it->second + " (expected INDEX=VALUE, VALUE normalised 0..1)";
            return false;
        }
        // The index was checked as a double, so the cast stays in range; a fraction is cut off,
        // and 1.5 addresses parameter 1.
        plugin.setParameter ((int) index, (float) value);
    }
    return true;
}

// Queries the plug-in as loaded: neither prepare nor applySettings runs here, so the latency and
// the parameter texts are those of the unprepared plug-in.
int cmdInfo (zvhost::HostedPlugin& plugin)
{
    std::cout << "format: " << plugin.format() << "\n"
              << "name: " << plugin.name() << "\n"
              << "vendor: " << plugin.vendor() << "\n"
              << "version: " << plugin.version() << "\n"
              << "midi-in: " << (plugin.acceptsMidi() ? "yes" : "no") << "\n"
              << "midi-out: " << (plugin.producesMidi() ? "yes" : "no") << "\n"
              << "latency: " << plugin.latencySamples() << "\n";
    for (const auto& b : plugin.buses())
        std::cout << "bus: " << (b.isInput ? "in" : "out") << " \"" << b.name << "\" channels=" << b.numChannels
                  << (b.enabled ? " enabled" : " disabled") << "\n";
    std::cout << "parameters: " << plugin.numParameters() << "\n";
    for (int i = 0; i < plugin.numParameters(); ++i)
    {
        // The min and max texts come from asking the plug-in to format the normalised values 0 and
        // 1, which does not go through setParameter; the last text is for the current value.
        auto info = plugin.parameterInfo (i);
        std::cout << "param " << i << " id=" << info.id << " name=\"" << info.name << "\""
                  << " default=" << info.defaultNormalised << " steps=" << info.numSteps
                  << " discrete=" << info.discrete << " automatable=" << info.automatable
                  << " min=\"" << plugin.parameterTextFor (i, 0.0f) << "\""
                  << " max=\"" << plugin.parameterTextFor (i, 1.0f) << "\""
                  << " text=\"" << plugin.parameterText (i) << "\"\n";
    }
    return 0;
}

// Fills the channels from firstChannel on and leaves the others alone, so the main pair and the
// side-chain can get different kinds. The caller must have sized the buffer to hold these channels
// and numSamples. Returns false with error set for an unknown kind.
bool makeSignal (const std::string& kind, double freq, double amp, double rate, int numSamples,
                 juce::AudioBuffer<float>& out, int firstChannel, int numChannels, std::string& error)
{
    // The fixed seed makes runs repeatable. One generator runs on across the channels, so left and
    // right noise differ, but a second call starts over: noise on the side-chain repeats the noise
    // of channel 0.
    juce::Random rng (1234);
    for (int ch = firstChannel; ch < firstChannel + numChannels; ++ch)
    {
        auto* d = out.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            // The phase is computed from the sample index rather than accumulated, so rounding
            // errors do not build up over a long signal.
            if (kind == "sine")
                d[i] = (float) (amp * std::sin (2.0 * juce::MathConstants<double>::pi * freq * i / rate));
            else if (kind == "noise")
                d[i] = (float) (amp * (rng.nextFloat() * 2.0f - 1.0f));
            else if (kind == "impulse")
                d[i] = i == 0 ? (float) amp : 0.0f;
            else if (kind == "silence")
                d[i] = 0.0f;
            else
            {
                error = "unknown signal " + kind;
                return false;
            }
        }
    }
    return true;
}

// Returns 0 for a finite output, 1 when the output holds a NaN or an infinity, and 2 through fail.
// Output files are written in the non-finite case too, so that the result can be looked at.
int cmdRender (zvhost::HostedPlugin& plugin, const Args& args)
{
    double rate = 48000, block = 512, freq = 440, amp = 0.5, seconds = 2;
    if (! parseNumber (args.get ("--rate", "48000"), rate) || rate < 8000 || rate > 768000)
        return fail ("bad --rate (8000..768000)");
    if (! parseNumber (args.get ("--block", "512"), block) || block < 1 || block > 65536)
        return fail ("bad --block (1..65536)");
    if (! parseNumber (args.get ("--freq", "440"), freq) || ! parseNumber (args.get ("--amp", "0.5"), amp)
        || ! parseNumber (args.get ("--seconds", "2"), seconds) || seconds <= 0 || seconds > 3600)
        return fail ("bad --freq, --amp or --seconds");

    juce::AudioBuffer<float> audio;
    std::string error;
    if (auto inPath = args.get ("--in"); ! inPath.empty())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (inPath))));
        if (reader == nullptr)
            return fail ("cannot read audio file " + inPath);
        if (reader->lengthInSamples > (juce::int64) 3600 * 768000)
            return fail ("audio file too long: " + inPath);
        // Three channels whatever the file has: the main pair plus the side-chain. The samples are
        // played at --rate; the file's own sample rate is not consulted.
        audio.setSize (3, (int) reader->lengthInSamples);
        audio.clear();
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, reader->numChannels > 1);
        // A mono file is copied to the right channel so that both main inputs carry the signal.
        if (reader->numChannels == 1)
            audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
    }
    else
    {
        audio.setSize (3, (int) std::lround (seconds * rate));
        audio.clear();
        if (! makeSignal (args.get ("--signal", "sine"), freq, amp, rate, audio.getNumSamples(), audio, 0, 2, error))
            return fail (error);
    }
    // Runs for both sources and writes the whole of channel 2, so nothing that reading the file
    // left there reaches the side-chain.
    if (! makeSignal (args.get ("--sidechain", "silence"), freq, amp, rate, audio.getNumSamples(), audio, 2, 1, error))
        return fail (error);

    // As a host's export: offline, the state restored into the prepared plug-in.
    plugin.setOffline (true);
    // prepare must come before applySettings here, the reverse of cmdBench and cmdScreenshot: the
    // latency printed next is meant to show what a restore does to a plug-in that is already
    // prepared.
    plugin.prepare (rate, (int) block);
    if (! applySettings (plugin, args, error))
        return fail (error);
    std::cout << "mode: offline\n"
              << "latency after restore: " << plugin.latencySamples() << "\n";

    const int n = audio.getNumSamples();
    // process works in place, so the input is copied first; without the copy there would be
    // nothing to compare the output with.
    juce::AudioBuffer<float> input;
    input.makeCopyOf (audio);

    // The whole length is passed in one call; the block size was handed over in prepare.
    plugin.process (audio.getArrayOfWritePointers(), 3, n);
    // Read before release, while the plug-in is still in its processing state.
    const int latencyAfter = plugin.latencySamples();
    plugin.release();

    bool finite = true;
    // Compares samples at the same index with no latency compensation, so a plug-in that merely
    // delays the signal still shows a difference. A NaN does not change the maximum, since
    // std::max keeps its first argument when the comparison fails; the finite flag reports it
    // instead.
    double maxDiff = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
        {
            const float v = audio.getSample (ch, i);
            finite = finite && std::isfinite (v);
            maxDiff = std::max (maxDiff, (double) std::abs (v - input.getSample (ch, i)));
        }

    std::cout << "rendered " << n << " samples at " << rate << " Hz in blocks of " << (int) block << " through "
              << plugin.name() << " (" << plugin.format() << ")\n";
    for (int ch = 0; ch < 2; ++ch)
        std::cout << "out " << ch << ": peak " << audio.getMagnitude (ch, 0, n) << " rms " << audio.getRMSLevel (ch, 0, n)
                  << " (in: peak " << input.getMagnitude (ch, 0, n) << ")\n";
    std::cout << "finite: " << (finite ? "yes" : "no") << "\n"
              << "max-difference-from-input: " << maxDiff << "\n"
              << "latency after render: " << latencyAfter << "\n";

    if (auto outPath = args.get ("--out"); ! outPath.empty())
    {
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (outPath));
        // JUCE's file output stream appends to an existing file, so an old one has to go first or
        // the new data would follow its contents.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes over the released stream and finishes the file when it is destroyed at
        // the end of this block. It is made for two channels, so the side-chain channel is not
        // written.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), rate, 2, 32, {}, 0));
        if (writer == nullptr)
            return fail ("cannot write " + outPath);
        writer->writeFromAudioSampleBuffer (audio, 0, n);
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }
    // Taken after rendering and release, so it includes changes the plug-in made to its state
    // while processing.
    if (auto statePath = args.get ("--save-state"); ! statePath.empty())
    {
        if (! writeFile (statePath, plugin.getState()))
            return fail ("cannot write state file " + statePath);
        std::cout << "saved state to " << statePath << "\n";
    }
    return finite ? 0 : 1;
}

// Counts the CPU time of the calling thread alone. Work a plug-in hands to threads of its own is
// not included, and neither is time spent waiting.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The plug-in's share of one core on the thread that calls it, as a host's audio thread
// would see it: thread CPU time around the block loop, less the same loop without the
// plug-in (the host's copies), so clock reads stay out of the figure.
int cmdBench (zvhost::HostedPlugin& plugin, const Args& args)
{
    double rate = 48000, block = 128, seconds = 10;
    if (! parseNumber (args.get ("--rate", "48000"), rate) || rate < 8000 || rate > 768000)
        return fail ("bad --rate (8000..768000)");
    if (! parseNumber (args.get ("--block", "128"), block) || block < 1 || block > 65536)
        return fail ("bad --block (1..65536)");
    if (! parseNumber (args.get ("--seconds", "10"), seconds) || seconds <= 0 || seconds > 3600)
        return fail ("bad --seconds");
    std::string error;
    if (! applySettings (plugin, args, error))
        return fail (error);

    // A host's audio thread: real time.
    plugin.setOffline (false);
    std::cout << "mode: realtime\n";
    const int n = (int) block;
    // One second of audio, rounded up to whole blocks: 48000 / 128 gives 375. The measured count
    // is made the same way, 3750 blocks for the default ten seconds.
    const auto warmBlocks = (juce::int64) std::ceil (rate / n);
    const auto blocks = (juce::int64) std::ceil (seconds * rate / n);
    // Fresh noise for every block, made before the clock starts.
    juce::AudioBuffer<float> noise (3, n * 64);
    juce::Random rng (4321);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, (rng.nextFloat() - 0.5f) * (ch == 2 ? 0.2f : 0.5f));
    juce::AudioBuffer<float> io (3, n);

    plugin.prepare (rate, n);
    // The copy runs in both modes because process overwrites io, and because the pass without the
    // plug-in has to cost the same as the host's share of the pass with it.
    auto run = [&] (juce::int64 count, bool callPlugin)
    {
        for (juce::int64 b = 0; b < count; ++b)
        {
            const int offset = (int) (b % 64) * n;
            for (int ch = 0; ch < 3; ++ch)
                io.copyFrom (ch, 0, noise, ch, offset, n);
            if (callPlugin)
                plugin.process (io.getArrayOfWritePointers(), 3, n);
        }
    };
    // Unmeasured, so that first-use costs such as cold caches and page faults fall outside the
    // figure.
    run (warmBlocks, true);
    const double cpu0 = threadCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    run (blocks, true);
    const double cpu1 = threadCpuSeconds();
    const auto wall1 = std::chrono::steady_clock::now();
    // The baseline pass: the same number of blocks, copies only.
    run (blocks, false);
    const double cpu2 = threadCpuSeconds();
    const auto wall2 = std::chrono::steady_clock::now();
    plugin.release();

    // Uses the blocks really run, not the seconds asked for, since the count was rounded up.
    const double audioSeconds = (double) blocks * n / rate;
    // With 1.30 s for the first pass and 0.05 s for the baseline, 1.25 s is charged to the
    // plug-in; over 10 s of audio that prints as 0.125. The clamp covers a plug-in so cheap that
    // timing noise would push the difference below zero.
    const double cpu = std::max (0.0, (cpu1 - cpu0) - (cpu2 - cpu1));
    const double wall = std::max (0.0, std::chrono::duration<double> ((wall1 - wall0) - (wall2 - wall1)).count());
    std::printf ("cpu-share %.6f wall-share %.6f blocks %lld block %d rate %.0f\n", cpu / audioSeconds,
                 wall / audioSeconds, (long long) blocks, n, rate);
    return 0;
}

// Saves without ever calling prepare, so the state is the loaded one plus whatever applySettings
// changed.
int cmdSaveState (zvhost::HostedPlugin& plugin, const Args& args)
{
    std::string error;
    if (args.positional.size() < 3)
        return fail ("save-state needs an output file");
    if (! applySettings (plugin, args, error))
        return fail (error);
    auto state = plugin.getState();
    if (! writeFile (args.positional[2], state))
        return fail ("cannot write state file " + args.positional[2]);
    std::cout << "saved " << state.size() << " bytes of state to " << args.positional[2] << "\n";
    return 0;
}

// The state as a main preset file: the document of the host state as text, named after
// the file. The file is written only when it does not exist yet.
int cmdSavePreset (zvhost::HostedPlugin& plugin, const Args& args)
{
    if (args.positional.size() < 3)
        return fail ("save-preset needs an output file");
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (args.positional[2]));
    if (! file.getFileName().endsWith (".zvkld3fr"))
        return fail ("a main preset file ends in .zvkld3fr");
    // Keeping an existing file counts as success, so the command can be repeated without
    // overwriting a preset or failing a script.
    if (file.exists())
    {
        std::cout << "kept the existing " << file.getFullPathName() << "\n";
        return 0;
    }
    // applySettings is not called here, so the document holds the state the plug-in has straight
    // after loading, whatever options were typed.
    auto xml = zvhost::stateDocumentOf (plugin.getState());
    if (xml == nullptr)
        return fail ("the plug-in's state is not a preset document");
    // "Warm.zvkld3fr" gets the name "Warm". The attribute is set on the parsed copy, and the
    // plug-in's own state is untouched.
    xml->setAttribute ("pname", file.getFileNameWithoutExtension());
    // Creates missing parent directories first; createDirectory also succeeds when the directory
    // is already there.
    if (! file.getParentDirectory().createDirectory().wasOk() || ! xml->writeTo (file))
        return fail ("cannot write " + file.getFullPathName().toStdString());
    std::cout << "wrote " << file.getFullPathName() << "\n";
    return 0;
}

// JUCE installs its X error handlers only for full applications; a console host
// that opens an editor must keep a stray X error from killing the process.
int ignoreXError (Display*, XErrorEvent*) { return 0; }

} // namespace

// These two are defined after main, outside the unnamed namespace, and need declaring before main
// can call them.
int cmdEditorImpl (const std::string& path, double seconds);
int cmdScreenshot (const Args& args);

int main (int argc, char** argv)
{
    Args args;
    std::string error;
    if (! parseArgs (argc, argv, args, error))
        return fail (error + "\n" + usageText);
    if (args.positional.size() < 2)
    {
        std::cerr << usageText;
        return 2;
    }

    const auto& command = args.positional[0];
    static const std::vector<std::string> commands { "info", "render", "save-state", "save-preset", "speakers", "editor",
                                                     "screenshot", "bench" };
    // Checked before JUCE starts and the plug-in loads, so a mistyped command does not run plug-in
    // code.
    if (std::find (commands.begin(), commands.end(), command) == commands.end())
        return fail ("unknown command " + command + "\n" + usageText);

    // Must outlive the plug-in and the windows. They are created later in main or inside the calls
    // below, so they are destroyed first.
    juce::ScopedJuceInitialiser_GUI juce;

    if (command == "editor")
    {
        // Set after JUCE has started, so that this handler is the one in force. Xlib's default
        // handler ends the process on an error.
        XSetErrorHandler (ignoreXError);
        double seconds = 1;
        if (! parseNumber (args.get ("--seconds", "1"), seconds) || seconds < 0 || seconds > 600)
            return fail ("bad --seconds");
        return cmdEditorImpl (args.positional[1], seconds);
    }
    if (command == "screenshot")
    {
        XSetErrorHandler (ignoreXError);
        return cmdScreenshot (args);
    }

    auto plugin = loadPlugin (args.positional[1], error);
    if (plugin == nullptr)
        return fail (error);

    if (command == "info")
        return cmdInfo (*plugin);
    if (command == "render")
        return cmdRender (*plugin, args);
    if (command == "save-state")
        return cmdSaveState (*plugin, args);
    if (command == "bench")
        return cmdBench (*plugin, args);
    if (command == "save-preset")
        return cmdSavePreset (*plugin, args);
    if (command == "speakers")
    {
        std::string report;
        const bool ok = zvhost::queryVst2SpeakerArrangements (*plugin, report);
        std::cout << report << "\n";
        return ok ? 0 : 1;
    }
    // Reached only if a name is added to commands without a branch for it above.
    return 2;
}

// Opens the plug-in's editor in a window (VST3 through JUCE's hosting), runs the
// message loop for a while and reports its size.
int cmdEditorImpl (const std::string& path, double seconds)
{
    if (! juce::String (path).trimCharactersAtEnd ("/").endsWithIgnoreCase (".vst3"))
        return fail ("editor needs a .vst3 bundle");
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "zvhost: no display to open an editor on\n";
        // A code of its own, different from the 2 of fail, lets a caller tell a missing display
        // from a broken plug-in.
        return 77;
    }
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)).getFullPathName());
    if (types.isEmpty())
        return fail ("not a loadable VST3 plug-in: " + path);
    juce::String message;
    // A bundle may describe several plug-ins; the first one is used.
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, message);
    if (instance == nullptr)
        return fail ("the VST3 plug-in failed to instantiate: " + message.toStdString());

    // The caller owns the editor that createEditorIfNeeded returns. It is declared after instance
    // so that it goes first on an early return too, as an editor must not outlive its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("the plug-in has no editor");

    juce::DocumentWindow window ("zvhost", juce::Colours::black, 0);
    // The window only borrows the editor and takes its size from it. That is why
    // clearContentComponent comes before editor.reset below: the window would otherwise keep a
    // pointer to a deleted component.
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000));
    std::cout << "editor: " << editor->getWidth() << " x " << editor->getHeight() << "\n";
    window.clearContentComponent();
    editor.reset();
    return 0;
}

//==============================================================================
namespace
{
// Feeds the plug-in blocks of a steady signal at about the real-time pace until stopped.
class AudioRunner
{
public:
    AudioRunner (zvhost::HostedPlugin& p, std::string kind, double hz = 440.0)
        : plugin (p), signal (std::move (kind)), freq (hz) {}
    // The thread uses this object's buffers and the plug-in, so it must be joined before either
    // goes away. Declare the runner after the plug-in, as cmdScreenshot does, so that it is
    // destroyed first even on an early return.
    ~AudioRunner() { stop(); }

    // Call once per runner: assigning over a thread that is still joinable would end the program.
    // If the signal kind is unknown it returns false before prepare, and stop then has nothing to
    // undo.
    bool start (std::string& error)
    {
        constexpr double rate = 48000.0;
        buffer.setSize (3, blockSize);
        // Four seconds of the signal, a whole number of blocks (and of periods of a sine of
        // whole hertz), looped without a seam.
        source.setSize (3, blockSize * 375);
        // Channel 2 is not filled by makeSignal below, so this is what keeps the side-chain
        // silent.
        source.clear();
        if (! makeSignal (signal, freq, 0.5, rate, source.getNumSamples(), source, 0, 2, error))
            return false;
        plugin.prepare (rate, blockSize);
        // Set before the thread is created; otherwise the loop could see false at once and end
        // without processing.
        running = true;
        thread = std::thread ([this, rate]
        {
            int pos = 0;
            auto next = std::chrono::steady_clock::now();
            // 512 samples at 48000 Hz last 10666.67 microseconds, cut to 10666, so the pace is a
            // hair faster than real time.
            const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / rate));
            while (running.load())
            {
                // Copied afresh for each block because process overwrites the buffer, while source
                // must stay intact for the next turn of the loop.
                for (int ch = 0; ch < 3; ++ch)
                    buffer.copyFrom (ch, 0, source, ch, pos, blockSize);
                // Wraps to exactly 0 after 375 blocks, since the source length is a multiple of
                // the block size; a copy therefore does not run past the end.
                pos = (pos + blockSize) % source.getNumSamples();
                plugin.process (buffer.getArrayOfWritePointers(), 3, blockSize);
                ++blocks;
                // Deadlines advance from the previous deadline, not from the current time, so a
                // late block is made up by shorter sleeps and delays do not add up.
                next += period;
                std::this_thread::sleep_until (next);
            }
        });
        return true;
    }

    void stop()
    {
        // After a first stop the thread is no longer joinable, so the destructor's second call
        // does nothing and release runs once. The join comes before release so that release cannot
        // overlap a process call.
        if (thread.joinable())
        {
            running = false;
            thread.join();
            plugin.release();
        }
    }

    // Counted on the audio thread and read from outside, hence atomic.
    std::atomic<int> blocks { 0 };

private:
    static constexpr int blockSize = 512;
    zvhost::HostedPlugin& plugin;
    std::string signal;
    double freq = 440.0;
    juce::AudioBuffer<float> buffer, source;
    std::atomic<bool> running { false };
    std::thread thread;
};

// The pixels of a screen area as the X server shows them (children included).
juce::Image grabScreenArea (Display* display, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};
    // Reads from the root window, so whatever lies on top of the area is captured as well. An area
    // reaching beyond the screen is an X error; with ignoreXError installed, the call then returns
    // null and the process goes on.
    XImage* xi = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(),
                            (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (xi == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        // Counts the zero bits below a colour mask: 0xff0000 gives 16, so masking and shifting
        // brings red down to 0..255. The result is cast to eight bits, which suits displays with
        // eight bits per colour.
        auto shiftOf = [] (unsigned long mask) { int s = 0; while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++s; } return s; };
        const int rs = shiftOf (xi->red_mask), gs = shiftOf (xi->green_mask), bs = shiftOf (xi->blue_mask);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const unsigned long px = XGetPixel (xi, x, y);
                data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((px & xi->red_mask) >> rs),
                                                         (juce::uint8) ((px & xi->green_mask) >> gs),
                                                         (juce::uint8) ((px & xi->blue_mask) >> bs)));
            }
    }
    XDestroyImage (xi);
    return image;
}

// Keeps the message loop running in slices of 10 ms, because an editor draws and reacts only while
// messages are dispatched. idle, if given, runs before each slice; with 0 seconds nothing runs at
// all.
void pumpFor (double seconds, const std::function<void()>& idle = {})
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (idle)
            idle();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}
} // namespace

int cmdScreenshot (const Args& args)
{
    if (args.positional.size() < 3)
        return fail ("screenshot needs a plug-in and an output file");
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "zvhost: no display to open an editor on\n";
        return 77;
    }
    // A scale of 0 means the option was not given; the accepted range starts at 0.45, so the two
    // cannot be confused.
    double seconds = 2.5, scale = 0.0;
    if (! parseNumber (args.get ("--seconds", "2.5"), seconds) || seconds < 0 || seconds > 600)
        return fail ("bad --seconds");
    if (! args.get ("--scale").empty() && (! parseNumber (args.get ("--scale"), scale) || scale < 0.45 || scale > 4.0))
        return fail ("bad --scale (0.45..4)");
    const auto signal = args.get ("--signal", "sine");
    if (signal != "sine" && signal != "noise" && signal != "silence")
        return fail ("bad --signal (sine, noise or silence)");
    double freq = 440.0;
    // 24000 Hz is half the fixed 48000 Hz rate of AudioRunner, the limit for a sine at that rate.
    if (! parseNumber (args.get ("--freq", "440"), freq) || freq <= 0.0 || freq >= 24000.0)
        return fail ("bad --freq");

    std::string error;
    auto plugin = loadPlugin (args.positional[1], error);
    if (plugin == nullptr)
        return fail (error);
    // Runs before the audio thread starts, so the restore does not overlap processing.
    if (! applySettings (*plugin, args, error))
        return fail (error);

    AudioRunner audio (*plugin, signal, freq);
    if (! audio.start (error))
        return fail (error);

    // A connection of this function's own, used for the capture and, for VST2, for the parent
    // window. Each return from here on has to close it.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("cannot open the X display");

    juce::Image shot;
    juce::Rectangle<int> editorArea;

    if (auto* instance = zvhost::vst3Instance (*plugin))
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
        {
            XCloseDisplay (display);
            return fail ("the plug-in has no editor");
        }
        juce::DocumentWindow window ("zvhost", juce::Colours::black, 0);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor.get(), true);
        // At the screen's origin and without a title bar, so the editor has the best chance of
        // lying fully on the screen.
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        // Lets the messages caused by showing the window run before the size is changed.
        pumpFor (0.2);
        if (scale > 0.0)
        {
            // A scale of 0.5 asks for 638 x 418. The window is then fitted to the size read back
            // from the editor, which may differ from the one requested.
            editor->setSize (juce::roundToInt (1276 * scale), juce::roundToInt (836 * scale));
            window.setContentComponentSize (editor->getWidth(), editor->getHeight());
        }
        pumpFor (seconds);
        // Taken after the wait, so that a size the editor changed in the meantime is the one
        // captured.
        editorArea = editor->getScreenBounds();
        XSync (display, False);
        shot = grabScreenArea (display, editorArea);
        window.clearContentComponent();
        editor.reset();
    }
    else if (auto* effect = zvhost::vst2Effect (*plugin))
    {
        if (scale > 0.0)
            std::cerr << "zvhost: --scale is not available for VST2; the stored scale is used\n";
        const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1276, 836, 0, 0, 0);
        XMapWindow (display, parent);
        // Sends the create and map requests out now. The plug-in gets only the window's id, and
        // the window must exist on the server before the plug-in can use it.
        XFlush (display);
        // On X11 the parent window's id itself travels in the pointer argument; it does not point
        // to anything.
        if (effect->dispatcher (effect, effEditOpen, 0, 0, reinterpret_cast<void*> (parent), 0.0f) != 1)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
            return fail ("the plug-in's editor did not open");
        }
        ERect* rect = nullptr;
        effect->dispatcher (effect, effEditGetRect, 0, 0, &rect, 0.0f);
        // The rectangle belongs to the plug-in, so it is read and not freed. If the plug-in gives
        // none, the window keeps its initial 1276 x 836.
        if (rect != nullptr)
            XResizeWindow (display, parent, (unsigned) (rect->right - rect->left), (unsigned) (rect->bottom - rect->top));
        // A VST2 editor relies on the host to call it regularly. pumpFor does so about every 10
        // ms, some 250 times in the default 2.5 s.
        auto idle = [effect] { effect->dispatcher (effect, effEditIdle, 0, 0, nullptr, 0.0f); };
        pumpFor (seconds, idle);
        // Asked again because the editor may have changed size while idling. The capture area
        // starts at 0, 0, where the parent window was created. Without a rectangle the area stays
        // empty and the capture comes back invalid.
        effect->dispatcher (effect, effEditGetRect, 0, 0, &rect, 0.0f);
        if (rect != nullptr)
            editorArea = { 0, 0, rect->right - rect->left, rect->bottom - rect->top };
        XSync (display, False);
        shot = grabScreenArea (display, editorArea);
        // The editor closes while its parent window still exists; destroying the window first
        // would take the editor's own windows with it.
        effect->dispatcher (effect, effEditClose, 0, 0, nullptr, 0.0f);
        XDestroyWindow (display, parent);
    }
    XCloseDisplay (display);
    audio.stop();

    // Also catches a plug-in for which neither vst3Instance nor vst2Effect gave a result, since
    // shot is then still empty.
    if (! shot.isValid())
        return fail ("could not capture the editor");

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (args.positional[2]));
    // As in cmdRender, an existing file would otherwise be appended to.
    outFile.deleteFile();
    juce::PNGImageFormat png;
    {
        // The inner block closes the stream, and so flushes the file, before the path is reported
        // as written.
        auto stream = outFile.createOutputStream();
        if (stream == nullptr || ! png.writeImageToStream (shot, *stream))
            return fail ("cannot write " + args.positional[2]);
    }
    std::cout << "editor: " << editorArea.getWidth() << " x " << editorArea.getHeight() << "\n"
              << "audio blocks while open: " << audio.blocks.load() << "\n"
              << "wrote " << outFile.getFullPathName() << "\n";
    return 0;
}
