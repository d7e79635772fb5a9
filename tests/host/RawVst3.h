// The built VST3 loaded the way a host that keeps its own parameter values (Ardour) loads
// it: the bundle's component and controller from its factory, connected, with a component
// handler that counts every call the plug-in makes to the host.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace rawvst3
{
using namespace Steinberg;
// Counts the parameter edits (gestures and values) and restart notices the plug-in sends,
// and the notices it sends on the host's own thread from inside a call of the host (Ardour
// waits for ever on those while it loads a preset).
struct CountingHandler final : Vst::IComponentHandler
{
    // Atomic because the plug-in may call the handler from threads of its own while the test reads
    // the counts.
    std::atomic<int> beginEdits { 0 }, performEdits { 0 }, endEdits { 0 };
    std::atomic<int> paramValueRestarts { 0 }, latencyRestarts { 0 }, fromInsideTheHostsCall { 0 };
    // The handler only reads this flag. Whoever drives the plug-in sets it around a call,
    // otherwise fromInsideTheHostsCall stays 0.
    std::atomic<bool> hostCallRunning { false };
    // Taken at construction, so the handler must be created on the same thread that later makes
    // the host's calls.
    const std::thread::id hostThread = std::this_thread::get_id();

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // References are not counted: the handler belongs to whoever created it and must outlive the
    // controller's use of it. That is also why queryInterface can hand out this without an addRef.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { ++beginEdits; return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { ++performEdits; return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { ++endEdits; return kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // The flags are a bit mask, so one call can raise both counters.
        if ((flags & Vst::kParamValuesChanged) != 0)
            ++paramValueRestarts;
        if ((flags & Vst::kLatencyChanged) != 0)
            ++latencyRestarts;
        // Both conditions matter: a notice from another thread during a host call is not counted,
        // nor is one on the host thread between calls. A call counts once here, however many flags
        // it carries.
        if (hostCallRunning && std::this_thread::get_id() == hostThread)
            ++fromInsideTheHostsCall;
        return kResultOk;
    }
};

// A non-null result carries a reference that the caller must release; an unsupported interface
// gives null. The object itself must not be null.
template <typename Interface>
Interface* query (FUnknown* object)
{
    Interface* result = nullptr;
    return object->queryInterface (Interface::iid, (void**) &result) == kResultOk ? result : nullptr;
}

// One component and its controller from the built bundle's factory, connected to each other.
struct LoadedVst3
{
    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::IAudioProcessor* audio = nullptr;
    bool active = false;

    // Each failure returns early and leaves the later pointers null. Nothing is thrown, so callers
    // check ready() before using the object, and the destructor cleans up whatever was reached.
    LoadedVst3()
    {
        const auto bundle = juce::File (ZV_VST3_PATH);
        // The binary is named after its bundle: Foo.vst3 leads to
        // Foo.vst3/Contents/x86_64-linux/Foo.so.
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test;
        // RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded later.
        library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();
        auto entry = (Entry) dlsym (library, "ModuleEntry");
        auto getFactory = (GetFactory) dlsym (library, "GetPluginFactory");
        // The module has to be entered, with its own library handle, before the factory is
        // requested.
        if (entry == nullptr || getFactory == nullptr || ! entry (library))
            return;
        factory = getFactory();
        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            // The factory can list controller classes as well; the category picks out the audio
            // effect.
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;
        // The component names the class of its controller, which is then created from the same
        // factory as a separate object.
        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return;
        componentPoint = query<Vst::IConnectionPoint> (component);
        controllerPoint = query<Vst::IConnectionPoint> (controller);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Connected in both directions, since each side can only send messages to the peer it
            // was given.
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~LoadedVst3()
    {
        if (audio != nullptr)
        {
            if (active)
            {
                // Undoes activate() in reverse: processing stops before the component is
                // deactivated.
                audio->setProcessing (false);
                component->setActive (false);
            }
            audio->release();
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            // Done while both objects are still alive, so neither keeps a pointer to a peer that
            // is gone.
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        // Gives back the references that query() obtained, separate from those on the component
        // and controller.
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            // Makes the controller drop the handler before it terminates, as the handler's
            // lifetime is not tied to the controller's.
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (library != nullptr)
        {
            // Runs after the plug-in's objects and factory have been released, and before dlclose,
            // which can unmap the code they run in.
            if (auto exit = (bool (*)()) dlsym (library, "ModuleExit"))
                exit();
            dlclose (library);
        }
    }

    // The connection points are the last thing the constructor obtains, so having both implies an
    // initialised component and controller.
    bool ready() const { return controllerPoint != nullptr && componentPoint != nullptr; }

    // Sets the processing up and activates the component, as a host does before playing.
    bool activate (double sampleRate, int maxBlock)
    {
        // Needs a loaded component, so check ready() first. The reference taken here is released
        // in the destructor.
        audio = query<Vst::IAudioProcessor> (component);
        if (audio == nullptr)
            return false;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
        // The component is activated only if it accepted the setup. If setProcessing then fails,
        // the result is false but active stays true, so the destructor still deactivates the
        // component.
        active = audio->setupProcessing (setup) == kResultOk && component->setActive (true) == kResultOk;
        return active && audio->setProcessing (true) == kResultOk;
    }

    // The latency the processor reports now (0 before activate).
    int latency() const { return audio != nullptr ? (int) audio->getLatencySamples() : 0; }

    // The controller's text for a parameter's current value.
    juce::String valueText (Vst::ParamID id) const
    {
        // Zeroed first, so the result is an empty string if the controller writes no text.
        Vst::String128 text {};
        controller->getParamStringByValue (id, controller->getParamNormalized (id), text);
        return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text));
    }

    // Returns the id of the first parameter whose title matches exactly, including case, or
    // kNoParamId when there is none. The id is not the index: the other controller calls take the
    // id.
    Vst::ParamID parameterTitled (const char* title) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == kResultOk
                && juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
                return info.id;
        }
        return Vst::kNoParamId;
    }
};
} // namespace rawvst3
