// The raw VST2 side of the host tool: dlopen, VSTPluginMain, the dispatcher and a host
// callback, on our own header layer. Plain C++ and <dlfcn.h>, no JUCE, so the plug-in is
// seen exactly as any VST2 host sees the binary.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vst2Host.h"

#include "pluginterfaces/vst2.x/aeffectx.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zvhost
{
namespace
{
// Runs a VST2 plug-in behind the HostedPlugin interface: it opens the shared library, obtains the
// effect from its entry point and turns interface calls into dispatcher opcodes. Calls in the
// other direction arrive in hostCallback, which finds the owning object through a field of the
// effect and answers from atomics that prepare, process and the setters write. Use begins with a
// successful load, then prepare, process and release, which may repeat; destruction closes the
// effect before the library. A separate set of functions asks the plug-in for its speaker
// arrangements and checks that they are stereo.
constexpr double defaultSampleRate = 44100.0;
constexpr int defaultBlockSize = 512;
constexpr double hostTempo = 120.0;
constexpr char hostVendor[] = "ZV-Plugins";
constexpr char hostProduct[] = "zvhost";

// Plug-ins routinely write past the interface's nominal string lengths, so every
// buffer handed to one is far larger than those.
constexpr size_t textBufferSize = 512;

// Text of nothing but white space comes back empty, which name() relies on to move to its next
// source.
std::string trimmed (const char* text)
{
    std::string s (text);
    const auto first = s.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of (" \t\r\n");
    // For " ab " first is 1 and last is 2, so the length is 2 - 1 + 1 = 2.
    return s.substr (first, last - first + 1);
}

// Writes text into a buffer the plug-in gave us of the given nominal length.
void copyText (void* destination, const char* text, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;
    // The capacity includes the terminator: "zvhost" into 4 bytes becomes "zvh" and a zero.
    const size_t n = std::min (std::strlen (text), capacity - 1);
    std::memcpy (destination, text, n);
    static_cast<char*> (destination)[n] = '\0';
}

bool hostCanDo (const char* what)
{
    if (what == nullptr)
        return false;
    // What this host really does: it answers audioMasterGetTime and calls
    // effStartProcess/effStopProcess around processing. It sends no MIDI and takes none.
    static const char* const supported[] = { "sendVstTimeInfo", "startStopProcess" };
    for (const char* s : supported)
        if (std::strcmp (what, s) == 0)
            return true;
    return false;
}

// Declared ahead because the thread-local pointer below comes before the class.
class Vst2Plugin;

// The host callback can be called before we could store our pointer in the effect:
// from inside VSTPluginMain (with no effect at all) and during construction.
thread_local Vst2Plugin* pluginBeingLoaded = nullptr;

// Owns the library handle and, through effClose, the life of the effect. Most methods use effect_
// without a null check, so they are valid only after load has returned true; loadVst2 hands out no
// other instances.
class Vst2Plugin final : public HostedPlugin
{
public:
    explicit Vst2Plugin (std::string path) : path_ (std::move (path)) {}

    // The order matters: processing stops and the effect is suspended, then it is closed, and only
    // then is the library unloaded, because the dispatcher's code lives in it. After a load that
    // failed before effect_ was set, only the library is closed, if it was opened at all.
    ~Vst2Plugin() override
    {
        if (effect_ != nullptr)
        {
            release();
            if (opened_)
                dispatch (effClose); // the plug-in frees the effect here
            effect_ = nullptr;
        }
        if (library_ != nullptr)
            dlclose (library_);
    }

    // Not copyable: the effect holds the address of this very object, and a copy would close the
    // same effect and library a second time.
    Vst2Plugin (const Vst2Plugin&) = delete;
    Vst2Plugin& operator= (const Vst2Plugin&) = delete;

    // On false the error is filled and effect_ is still null, so the object is fit for nothing but
    // destruction, which also closes a library already opened.
    bool load (std::string& error)
    {
        struct stat info;
        if (stat (path_.c_str(), &info) != 0)
        {
            error = "VST2 plug-in not found: " + path_;
            return false;
        }
        if (S_ISDIR (info.st_mode))
        {
            error = "not a VST2 plug-in (a directory, not a shared library): " + path_;
            return false;
        }

        // A name without a slash would make dlopen search the library path, not open the file.
        const std::string file = path_.find ('/') == std::string::npos ? "./" + path_ : path_;
        // Reading dlerror clears it, so a message fetched below belongs to this dlopen and not to
        // an earlier call.
        dlerror();
        // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the
        // load with a message instead of ending the process at a later call. RTLD_LOCAL keeps its
        // symbols from serving libraries loaded afterwards.
        library_ = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr)
        {
            const char* why = dlerror();
            error = "cannot load VST2 plug-in " + path_ + ": dlopen failed: " + (why != nullptr ? why : "unknown error");
            return false;
        }

        void* symbol = dlsym (library_, "VSTPluginMain");
        if (symbol == nullptr)
        {
            error = "not a VST2 plug-in (no VSTPluginMain exported): " + path_;
            return false;
        }

        // dlsym hands out an object pointer; copy its bits into the function pointer.
        VstPluginMainProc entry = nullptr;
        static_assert (sizeof (entry) == sizeof (symbol), "function and object pointers differ in size");
        std::memcpy (&entry, &symbol, sizeof (entry));

        // Set before the entry point runs, since the plug-in may call the host back from inside it
        // without an effect to identify itself by. The way out of each failure below clears it, so
        // later callbacks on this thread do not find an object that is gone.
        pluginBeingLoaded = this;
        AEffect* effect = entry (&Vst2Plugin::hostCallback);
        if (effect == nullptr)
        {
            pluginBeingLoaded = nullptr;
            error = "VSTPluginMain of " + path_ + " returned no effect";
            return false;
        }
        // The effect is checked before it is stored: with a wrong magic its other fields mean
        // nothing, and with effect_ left null the destructor sends it no opcodes.
        if (effect->magic != kEffectMagic)
        {
            pluginBeingLoaded = nullptr;
            char text[96];
            std::snprintf (text, sizeof (text), "bad effect magic 0x%08x (expected 0x%08x, 'VstP')",
                           static_cast<unsigned> (effect->magic), static_cast<unsigned> (kEffectMagic));
            error = "VSTPluginMain of " + path_ + " returned an invalid effect: " + text;
            return false;
        }

        effect_ = effect;
        // Stored before effOpen, because the plug-in may call back while it opens. From here on
        // hostCallback finds this object through the effect, also on threads where
        // pluginBeingLoaded is null.
        effect_->resvd1 = reinterpret_cast<VstIntPtr> (this); // the host's own field
        dispatch (effOpen);
        opened_ = true;
        pluginBeingLoaded = nullptr;

        // A VST2 plug-in publishes no defaults: the values right after opening are them.
        for (int i = 0; i < effect_->numParams; ++i)
            defaults_.push_back (effect_->getParameter (effect_, i));
        return true;
    }

    AEffect* effect() const { return effect_; }
    bool isPrepared() const { return prepared_; }
    // This and the block size keep their last values after release, which lets
    // queryVst2SpeakerArrangements prepare again as before.
    double preparedSampleRate() const { return sampleRate_.load(); }
    int preparedBlockSize() const { return blockSize_.load(); }

    //==============================================================================
    std::string format() const override { return "VST2"; }

    // Takes the first source that is not empty: the effect's name, the product string, then the
    // file name without its extension.
    std::string name() const override
    {
        auto text = dispatchText (effGetEffectName);
        if (text.empty())
            text = dispatchText (effGetProductString);
        if (text.empty())
        {
            const auto slash = path_.find_last_of ('/');
            // "/a/synth.so" becomes "synth.so"; a path without a slash is taken whole. The test
            // for dot > 0 below keeps a name that merely begins with a dot from being erased
            // entirely.
            text = path_.substr (slash == std::string::npos ? 0 : slash + 1);
            const auto dot = text.find_last_of ('.');
            if (dot != std::string::npos && dot > 0)
                text.erase (dot);
        }
        return text;
    }

    std::string vendor() const override { return dispatchText (effGetVendorString); }

    std::vector<std::string> programNames() const override
    {
        std::vector<std::string> names;
        for (VstInt32 k = 0; k < effect_->numPrograms; ++k)
            names.push_back (dispatchText (effGetProgramNameIndexed, k));
        return names;
    }

    std::string version() const override
    {
        // A JUCE plug-in hands its version code as is for major versions 1..100:
        // 0xMMmmpp (1.0.2 is 0x10002).
        const auto v = static_cast<uint32_t> (dispatch (effGetVendorVersion));
        // The major part is not masked, so it takes all of the upper 16 bits: 0x010203 reads as
        // "1.2.3".
        return std::to_string (v >> 16) + "." + std::to_string ((v >> 8) & 0xffu) + "." + std::to_string (v & 0xffu);
    }

    std::vector<BusInfo> buses() const override
    {
        // VST2 knows channels, not buses: all inputs as one bus, all outputs as another.
        return { { "Inputs", true, std::max (0, effect_->numInputs), true },
                 { "Outputs", false, std::max (0, effect_->numOutputs), true } };
    }

    // Either answer is enough, as a plug-in may know just one of the two strings.
    bool acceptsMidi() const override { return canDo ("receiveVstMidiEvent") || canDo ("receiveVstEvents"); }
    bool producesMidi() const override { return canDo ("sendVstMidiEvent"); }

    //==============================================================================
    int numParameters() const override { return std::max (0, effect_->numParams); }

    // An index out of range yields an entry with nothing but the id set. numSteps and discrete
    // keep their defaults here, so VST2 parameters are reported as continuous.
    ParamInfo parameterInfo (int index) const override
    {
        ParamInfo info;
        info.id = std::to_string (index);
        if (! isParameter (index))
            return info;
        info.name = dispatchText (effGetParamName, index);
        info.label = dispatchText (effGetParamLabel, index);
        info.defaultNormalised = defaults_[static_cast<size_t> (index)];
        info.automatable = dispatch (effCanBeAutomated, index) != 0;
        return info;
    }

    float getParameter (int index) const override
    {
        return isParameter (index) ? effect_->getParameter (effect_, index) : 0.0f;
    }

    // The value is passed on as given, without clamping to 0..1; an index out of range is ignored.
    void setParameter (int index, float normalised) override
    {
        if (isParameter (index))
            effect_->setParameter (effect_, index, normalised);
    }

    std::string parameterText (int index) const override
    {
        return isParameter (index) ? dispatchText (effGetParamDisplay, index) : std::string();
    }

    std::string parameterTextFor (int index, float normalised) override
    {
        // VST2 can only show the current value as text: set, read, put the old value back.
        if (! isParameter (index))
            return {};
        const float previous = getParameter (index);
        setParameter (index, normalised);
        // The plug-in really holds the new value between the two setParameter calls, so the text
        // has to be copied out before the old value goes back.
        auto text = parameterText (index);
        setParameter (index, previous);
        return text;
    }

    //==============================================================================
    void setOffline (bool offline) override { offline_ = offline; }

    // The counters run from construction and are not reset by prepare. They are loaded one after
    // another, so edits arriving meanwhile can show in some and not in others. The values are
    // matched to the fields of Vst2HostCalls by position.
    Vst2HostCalls hostCalls() const
    {
        return { automate_.load(), beginEdit_.load(), endEdit_.load(), updateDisplay_.load(), ioChanged_.load() };
    }

    bool prepare (double sampleRate, int maxBlockSize) override
    {
        // Written as a negation so that a NaN rate is refused too. A refusal comes before release,
        // so an earlier preparation stays in force.
        if (! (sampleRate > 0.0) || maxBlockSize <= 0)
            return false;

        release();
        // The atomics are set before the opcodes go out, because the plug-in may ask for rate,
        // block size or time while it handles them.
        sampleRate_ = sampleRate;
        blockSize_ = maxBlockSize;
        samplePosition_ = 0;

        // Precision, rate and block size may only change while suspended.
        dispatch (effSetProcessPrecision, 0, kVstProcessPrecision32);
        // The rate travels in the float argument, the block size in the integer one.
        dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
        dispatch (effSetBlockSize, 0, maxBlockSize);
        // Resume comes first, then the start of processing; release undoes the two in reverse
        // order.
        dispatch (effMainsChanged, 0, 1);
        dispatch (effStartProcess);

        // Channel counts as they stand once resumed (a plug-in may change them then).
        numIns_ = std::max (0, effect_->numInputs);
        numOuts_ = std::max (0, effect_->numOutputs);
        const auto block = static_cast<size_t> (maxBlockSize);
        // One flat array holds the channels one after another: with blocks of 512, channel 1
        // starts at sample 512.
        inScratch_.assign (static_cast<size_t> (numIns_) * block, 0.0f);
        outScratch_.assign (static_cast<size_t> (numOuts_) * block, 0.0f);
        // At least one entry each, so the arrays handed over are never null.
        inPtrs_.assign (static_cast<size_t> (std::max (1, numIns_)), nullptr);
        outPtrs_.assign (static_cast<size_t> (std::max (1, numOuts_)), nullptr);
        // The pointers are taken after the assigns above, which may move the storage. They hold
        // until the next prepare.
        for (int i = 0; i < numIns_; ++i)
            inPtrs_[static_cast<size_t> (i)] = inScratch_.data() + static_cast<size_t> (i) * block;
        for (int i = 0; i < numOuts_; ++i)
            outPtrs_[static_cast<size_t> (i)] = outScratch_.data() + static_cast<size_t> (i) * block;

        // Set last, since process returns at once until then and so cannot meet buffers that are
        // not ready.
        prepared_ = true;
        return true;
    }

    void process (float* const* channels, int numChannels, int numSamples) override
    {
        if (! prepared_ || channels == nullptr || numSamples <= 0)
            return;

        // Longer requests are cut up, as the scratch buffers hold one block and the plug-in was
        // promised no more: 1200 samples at 512 run as 512, 512 and 176.
        const int maxBlock = blockSize_.load();
        const bool replacing = (effect_->flags & effFlagsCanReplacing) != 0 && effect_->processReplacing != nullptr;

        // The plug-in gets buffers of its own: it may write into its inputs, it may not
        // process in place, and it may have more (or fewer) channels than we were given.
        for (int start = 0; start < numSamples; start += maxBlock)
        {
            const int n = std::min (maxBlock, numSamples - start);
            const auto bytes = static_cast<size_t> (n) * sizeof (float);

            for (int i = 0; i < numIns_; ++i)
            {
                float* in = inPtrs_[static_cast<size_t> (i)];
                // A plug-in with two inputs does not get a third channel, and one with four gets
                // silence in the inputs nobody supplies.
                if (i < numChannels && channels[i] != nullptr)
                    std::memcpy (in, channels[i] + start, bytes);
                else
                    std::fill (in, in + n, 0.0f);
            }
            // Clearing is required for the accumulating call, which adds to what is there. It also
            // makes the result silent where the plug-in writes nothing.
            for (int i = 0; i < numOuts_; ++i)
                std::fill (outPtrs_[static_cast<size_t> (i)], outPtrs_[static_cast<size_t> (i)] + n, 0.0f);

            // Replacing is preferred if the plug-in both flags and supplies it. Otherwise the
            // accumulating function runs, and an unflagged processReplacing is the last resort.
            // With neither function the cleared outputs are copied back as silence.
            if (replacing)
                effect_->processReplacing (effect_, inPtrs_.data(), outPtrs_.data(), n);
            else if (effect_->process != nullptr) // accumulating, into the cleared outputs
                effect_->process (effect_, inPtrs_.data(), outPtrs_.data(), n);
            else if (effect_->processReplacing != nullptr)
                effect_->processReplacing (effect_, inPtrs_.data(), outPtrs_.data(), n);

            // This overwrites the caller's inputs for this block, which were copied out above.
            // Channels beyond the plug-in's outputs keep what they held.
            for (int i = 0; i < std::min (numOuts_, numChannels); ++i)
                if (channels[i] != nullptr)
                    std::memcpy (channels[i] + start, outPtrs_[static_cast<size_t> (i)], bytes);

            // Advanced after the block, so that a time request during processing gets the position
            // of the block's first sample.
            samplePosition_ += n;
        }
    }

    void release() override
    {
        // Makes a second call harmless; prepare and the destructor call release without asking
        // whether anything is running.
        if (! prepared_)
            return;
        // Processing is stopped before the effect is suspended, the reverse of prepare.
        dispatch (effStopProcess);
        dispatch (effMainsChanged, 0, 0);
        prepared_ = false;
    }

    int latencySamples() const override { return effect_->initialDelay; }

    //==============================================================================
    std::vector<uint8_t> getState() override
    {
        // Without the chunk flag the plug-in has no opaque state to give; the empty result stands
        // for that as well as for a failed request.
        if ((effect_->flags & effFlagsProgramChunks) == 0)
            return {};
        void* data = nullptr;
        // The plug-in answers with the size and sets data to memory of its own.
        const VstIntPtr size = dispatch (effGetChunk, 0 /* the whole bank, not a program */, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        const auto* bytes = static_cast<const uint8_t*> (data);
        // Copied at once, since the memory stays the plug-in's and may be reused or freed by its
        // later calls.
        return { bytes, bytes + size };
    }

    // False means that the plug-in takes no chunks or that data is empty. The answer to
    // effSetChunk is not passed on, so true says only that the chunk was delivered.
    bool setState (const std::vector<uint8_t>& data) override
    {
        if ((effect_->flags & effFlagsProgramChunks) == 0 || data.empty())
            return false;
        // The interface passes the chunk as non-const; give the plug-in a copy of its own.
        std::vector<uint8_t> chunk (data);
        dispatch (effSetChunk, 0 /* the whole bank */, static_cast<VstIntPtr> (chunk.size()), chunk.data());
        return true;
    }

    //==============================================================================
    VstIntPtr dispatch (VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                        float opt = 0.0f) const
    {
        // Needs effect_ to be set: load stores it before the first opcode, and the destructor
        // tests it before sending any.
        return effect_->dispatcher (effect_, opcode, index, value, ptr, opt);
    }

    // Static, because the interface takes a plain function pointer with no room for an object. The
    // plug-in may call it on threads of its own.
    static VstIntPtr VSTCALLBACK hostCallback (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                               void* ptr, float opt)
    {
        (void) index;
        (void) value;
        (void) opt;

        // The pointer of the load in progress is only the fallback. An effect that already carries
        // its owner wins, so a callback from another instance during a load still reaches the
        // right object. With neither, self is null and the answers fall back to defaults.
        Vst2Plugin* self = pluginBeingLoaded;
        if (effect != nullptr && effect->resvd1 != 0)
            self = reinterpret_cast<Vst2Plugin*> (effect->resvd1);

        switch (opcode)
        {
            case audioMasterVersion:
                return kVstVersion;
            case audioMasterGetTime:
                return self != nullptr ? reinterpret_cast<VstIntPtr> (self->currentTime()) : 0;
            case audioMasterGetSampleRate:
                // The interface returns an integer, so a fractional rate loses its fraction here;
                // currentTime gives it in full.
                return static_cast<VstIntPtr> (self != nullptr ? self->sampleRate_.load() : defaultSampleRate);
            case audioMasterGetBlockSize:
                return self != nullptr ? self->blockSize_.load() : defaultBlockSize;
            case audioMasterGetVendorString:
                copyText (ptr, hostVendor, kVstMaxVendorStrLen);
                return 1;
            case audioMasterGetProductString:
                copyText (ptr, hostProduct, kVstMaxProductStrLen);
                return 1;
            case audioMasterCanDo:
                return hostCanDo (static_cast<const char*> (ptr)) ? 1 : 0;
            case audioMasterGetCurrentProcessLevel:
                // Read when the plug-in asks, so a change by setOffline shows at its next request.
                return self != nullptr && self->offline_.load() ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
            // Parameter edits and notices are counted (for the tests); nothing records
            // automation here, and channel counts, latency, names and texts are read live.
            case audioMasterIOChanged:
                return count (self, &Vst2Plugin::ioChanged_, 1);
            case audioMasterUpdateDisplay:
                return count (self, &Vst2Plugin::updateDisplay_, 1);
            case audioMasterAutomate:
                return count (self, &Vst2Plugin::automate_, 0);
            case audioMasterBeginEdit:
                return count (self, &Vst2Plugin::beginEdit_, 1);
            case audioMasterEndEdit:
                return count (self, &Vst2Plugin::endEdit_, 1);
            default:
                // Zero tells the plug-in that the host does not handle the opcode.
                return 0;
        }
    }

private:
    // The member pointer picks the counter, so one function serves the five notices. Without an
    // owner nothing is counted, but the plug-in still gets its answer.
    static VstIntPtr count (Vst2Plugin* self, std::atomic<int> Vst2Plugin::*counter, VstIntPtr answer)
    {
        if (self != nullptr)
            ++(self->*counter);
        return answer;
    }

    // Tested against the effect's present count, which a plug-in may have changed since loading.
    bool isParameter (int index) const { return index >= 0 && index < effect_->numParams; }

    std::string dispatchText (VstInt32 opcode, VstInt32 index = 0) const
    {
        // Zero-filled, so an opcode the plug-in ignores reads as empty text.
        char text[textBufferSize] = {};
        dispatch (opcode, index, 0, text);
        // Ends the text even if the plug-in filled all 512 bytes without a terminator.
        text[textBufferSize - 1] = '\0';
        return trimmed (text);
    }

    // Only a positive answer counts as yes; zero, "don't know" in this interface, is treated like
    // a no.
    bool canDo (const char* what) const { return dispatch (effCanDo, 0, 0, const_cast<char*> (what)) > 0; }

    // Reached through HostedPlugin, where it is public. Tempo and playing are two separate stores,
    // so a callback in between can see the new tempo with the old playing state.
    void setTransport (double bpm, bool playing) override
    {
        tempo_ = bpm;
        playing_ = playing;
    }

    // The tempo in 4/4 (120 BPM, stopped, until set), position where processing has got to.
    VstTimeInfo* currentTime()
    {
        const double rate = sampleRate_.load();
        const double tempo = tempo_.load();
        const auto position = static_cast<double> (samplePosition_.load());
        // Quarter notes since the last prepare: 66150 samples at 44100 Hz are 1.5 s, which at 120
        // BPM makes 3.0. The position grows with processing even while the transport is reported
        // as stopped.
        const double ppq = position / rate * tempo / 60.0;

        // Starting from zeros leaves the fields not filled below at a defined value; the flags
        // tell the plug-in which ones count.
        timeInfo_ = VstTimeInfo {};
        timeInfo_.samplePos = position;
        timeInfo_.sampleRate = rate;
        timeInfo_.tempo = tempo;
        timeInfo_.ppqPos = ppq;
        // Bars of four quarters: at ppq 9.0 the bar began at floor (2.25) * 4 = 8.0.
        timeInfo_.barStartPos = std::floor (ppq / 4.0) * 4.0;
        timeInfo_.timeSigNumerator = 4;
        timeInfo_.timeSigDenominator = 4;
        timeInfo_.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid
                          | (playing_.load() ? kVstTransportPlaying : 0);
        // The plug-in reads through this pointer after the callback has returned, hence a member
        // and not a local. The next request overwrites it.
        return &timeInfo_;
    }

    std::string path_;
    void* library_ = nullptr;
    // Allocated and freed by the plug-in's side; null until load has accepted it.
    AEffect* effect_ = nullptr;
    bool opened_ = false;
    // One value per parameter, in index order, taken once at the end of load.
    std::vector<float> defaults_;

    // Read by the host callback, which the plug-in may call from its own threads.
    std::atomic<double> sampleRate_ { defaultSampleRate };
    std::atomic<int> blockSize_ { defaultBlockSize };
    std::atomic<long long> samplePosition_ { 0 };
    std::atomic<double> tempo_ { hostTempo };
    std::atomic<bool> playing_ { false };
    std::atomic<bool> offline_ { false };
    std::atomic<int> automate_ { 0 }, beginEdit_ { 0 }, endEdit_ { 0 }, updateDisplay_ { 0 }, ioChanged_ { 0 };

    // Plain members from here on, unlike the atomics above: they are for the side that calls
    // prepare, process and release, which therefore must not overlap.
    bool prepared_ = false;
    int numIns_ = 0;
    int numOuts_ = 0;
    std::vector<float> inScratch_, outScratch_;
    // These point into the scratch arrays and own nothing.
    std::vector<float*> inPtrs_, outPtrs_;
    VstTimeInfo timeInfo_ {};
};

//==============================================================================
const char* speakerName (VstInt32 type)
{
    switch (type)
    {
        case kSpeakerM: return "M";
        case kSpeakerL: return "L";
        case kSpeakerR: return "R";
        case kSpeakerC: return "C";
        case kSpeakerLfe: return "Lfe";
        case kSpeakerLs: return "Ls";
        case kSpeakerRs: return "Rs";
        default: return "?";
    }
}

// Checks one arrangement the plug-in returned is stereo, reading every speaker it holds
// (under AddressSanitizer, a short allocation on the plug-in's side shows up here).
bool checkStereo (const VstSpeakerArrangement* arrangement, const char* side, std::ostringstream& report,
                  std::string& problem)
{
    if (arrangement == nullptr)
    {
        problem = std::string (side) + " arrangement missing (null pointer)";
        return false;
    }

    const VstInt32 numChannels = arrangement->numChannels;
    report << side << " type " << arrangement->type << ", " << numChannels << " channels";
    // Must come before the loop, which stores one entry per channel into types, an array of two.
    if (numChannels != 2)
    {
        problem = std::string (side) + " arrangement has " + std::to_string (numChannels) + " channels, expected 2";
        return false;
    }

    VstInt32 types[2] = {};
    report << " [";
    for (int i = 0; i < numChannels; ++i)
    {
        const VstSpeakerProperties speaker = arrangement->speakers[i]; // the whole entry
        types[i] = speaker.type;
        // strnlen stops at the end of the field, as the name may fill it without a terminator.
        const std::string speakerLabel (speaker.name, strnlen (speaker.name, sizeof (speaker.name)));
        report << (i > 0 ? " " : "") << speakerName (speaker.type);
        if (! speakerLabel.empty())
            report << " \"" << speakerLabel << "\"";
    }
    report << "]";

    // Tested after the speakers are written out, so the report lists them even if the type is
    // wrong.
    if (arrangement->type != kSpeakerArrStereo)
    {
        problem = std::string (side) + " arrangement type " + std::to_string (arrangement->type)
                  + ", expected stereo (" + std::to_string (kSpeakerArrStereo) + ")";
        return false;
    }
    if (types[0] != kSpeakerL || types[1] != kSpeakerR)
    {
        problem = std::string (side) + " speakers are not L, R";
        return false;
    }
    return true;
}

bool askArrangements (Vst2Plugin& plugin, const char* when, std::ostringstream& report, std::string& problem)
{
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    // The plug-in is given the addresses of the two pointers, the input one in the value argument
    // and the output one in ptr, and sets them to structs of its own.
    const VstIntPtr answer = plugin.dispatch (effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&in), &out);

    report << "effGetSpeakerArrangement (" << when << "): ";
    // Declining is allowed and counts as success, but only with both pointers left alone. Zero
    // with one pointer set goes on to the checks, where the null side fails.
    if (answer == 0 && in == nullptr && out == nullptr)
    {
        report << "declined\n";
        return true;
    }
    if (! checkStereo (in, "in", report, problem))
        return false;
    report << "; ";
    if (! checkStereo (out, "out", report, problem))
        return false;
    report << "\n";
    return true;
}

void fillStereo (VstSpeakerArrangement& arrangement)
{
    arrangement = VstSpeakerArrangement {};
    arrangement.type = kSpeakerArrStereo;
    arrangement.numChannels = 2;
    // Pi / 4 radians is 45 degrees; left gets the negative angle, right the positive one.
    const float quarterPi = 0.785398163f;
    arrangement.speakers[0].type = kSpeakerL;
    arrangement.speakers[0].azimuth = -quarterPi;
    arrangement.speakers[0].radius = 1.0f;
    copyText (arrangement.speakers[0].name, "L", sizeof (arrangement.speakers[0].name));
    arrangement.speakers[1].type = kSpeakerR;
    arrangement.speakers[1].azimuth = quarterPi;
    arrangement.speakers[1].radius = 1.0f;
    copyText (arrangement.speakers[1].name, "R", sizeof (arrangement.speakers[1].name));
    // The struct has eight fixed entries; those past numChannels are marked as holding no speaker.
    for (int i = 2; i < 8; ++i)
        arrangement.speakers[i].type = kSpeakerUndefined;
}

// Asks, sets stereo and asks again, since a plug-in may answer differently once the host has
// chosen an arrangement. It stops at the first failure.
bool queryArrangements (Vst2Plugin& plugin, std::ostringstream& report, std::string& problem)
{
    if (! askArrangements (plugin, "as loaded", report, problem))
        return false;

    // Full-size structs from the heap, as a host allocates them.
    auto in = std::make_unique<VstSpeakerArrangement>();
    auto out = std::make_unique<VstSpeakerArrangement>();
    fillStereo (*in);
    fillStereo (*out);
    const VstIntPtr accepted = plugin.dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (in.get()),
                                                out.get());
    report << "effSetSpeakerArrangement (stereo in, stereo out): " << (accepted != 0 ? "accepted" : "refused") << "\n";
    // Unlike a declined question, a refusal here is a failure.
    if (accepted == 0)
    {
        problem = "the plug-in refused stereo in / stereo out";
        return false;
    }

    return askArrangements (plugin, "after setting stereo", report, problem);
}
} // namespace

//==============================================================================
std::unique_ptr<HostedPlugin> loadVst2 (const std::string& path, std::string& error)
{
    auto plugin = std::make_unique<Vst2Plugin> (path);
    // On failure the half-loaded object is destroyed on return, which closes the library; error
    // already holds the reason.
    if (! plugin->load (error))
        return nullptr;
    return plugin;
}

// The pointer is borrowed and ends with the plug-in object. Another format's plug-in gives null.
AEffect* vst2Effect (HostedPlugin& plugin)
{
    auto* vst2 = dynamic_cast<Vst2Plugin*> (&plugin);
    return vst2 != nullptr ? vst2->effect() : nullptr;
}

Vst2HostCalls vst2HostCalls (HostedPlugin& plugin)
{
    auto* vst2 = dynamic_cast<Vst2Plugin*> (&plugin);
    return vst2 != nullptr ? vst2->hostCalls() : Vst2HostCalls {};
}

bool queryVst2SpeakerArrangements (HostedPlugin& plugin, std::string& report)
{
    auto* vst2 = dynamic_cast<Vst2Plugin*> (&plugin);
    if (vst2 == nullptr || vst2->effect() == nullptr)
    {
        report = "not a VST2 plug-in: speaker arrangements are a VST2 query";
        return false;
    }

    // Taken down before release, so that the preparation can be repeated afterwards.
    const bool wasPrepared = vst2->isPrepared();
    const double rate = vst2->preparedSampleRate();
    const int block = vst2->preparedBlockSize();
    // The arrangement is to be changed while the effect is suspended, as with rate and block size
    // in prepare.
    if (wasPrepared)
        vst2->release();

    std::ostringstream text;
    std::string problem;
    // The result is kept instead of returned at once, so that the plug-in is prepared again after
    // a failure too.
    const bool ok = queryArrangements (*vst2, text, problem);

    // prepare sets the sample position back to 0, so a query in the middle of processing restarts
    // the plug-in's time.
    if (wasPrepared)
        vst2->prepare (rate, block);

    report = text.str();
    // A failed query keeps the lines gathered so far, with the reason after them; a successful one
    // just loses its last line break.
    if (! ok)
        report += "FAILED: " + problem;
    else if (! report.empty() && report.back() == '\n')
        report.pop_back();
    return ok;
}
} // namespace zvhost
