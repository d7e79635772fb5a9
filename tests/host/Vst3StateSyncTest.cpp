// The built VST3's edit controller taking a state load, driven through the raw interfaces the
// way a host that keeps its own parameter values (Ardour) drives it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <thread>

using namespace Steinberg;

namespace
{
// Counts the restart notices the plug-in sends, and those it sends on the host's own thread
// from inside a call of the host (Ardour waits for ever on those while it loads a preset).
struct CountingHandler final : Vst::IComponentHandler
{
    std::atomic<int> paramValueRestarts { 0 }, fromInsideTheHostsCall { 0 };
    std::atomic<bool> hostCallRunning { false };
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
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) != 0)
            ++paramValueRestarts;
        if (hostCallRunning && std::this_thread::get_id() == hostThread)
            ++fromInsideTheHostsCall;
        return kResultOk;
    }
};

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

    LoadedVst3()
    {
        const auto bundle = juce::File (ZV_VST3_PATH);
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();
        auto entry = (Entry) dlsym (library, "ModuleEntry");
        auto getFactory = (GetFactory) dlsym (library, "GetPluginFactory");
        if (entry == nullptr || getFactory == nullptr || ! entry (library))
            return;
        factory = getFactory();
        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;
        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return;
        componentPoint = query<Vst::IConnectionPoint> (component);
        controllerPoint = query<Vst::IConnectionPoint> (controller);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~LoadedVst3()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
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
            if (auto exit = (bool (*)()) dlsym (library, "ModuleExit"))
                exit();
            dlclose (library);
        }
    }

    bool ready() const { return controllerPoint != nullptr && componentPoint != nullptr; }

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
} // namespace

// A host loads a state into the component, hands the same bytes to the controller and, when
// the controller says it synced, re-reads every value from it at once (Ardour 7.3 does; told
// "not implemented" it keeps its old values for a while and may write them back over the
// loaded ones).
// Hosts that wait for a notice instead get it after the call, never from inside it.
TEST (BuiltVst3, ControllerSaysItTookTheLoadedStateAndTellsTheHostAfterwards)
{
    LoadedVst3 plugin;
    ASSERT_TRUE (plugin.ready()) << "could not load and connect the VST3 at " << ZV_VST3_PATH;
    const auto macro = plugin.parameterTitled ("Macro3");
    ASSERT_NE (macro, Vst::kNoParamId);

    // The controller passes a host's edits on to the processor while nothing plays.
    ASSERT_EQ (plugin.controller->setParamNormalized (macro, 0.75), kResultOk);
    MemoryStream saved;
    ASSERT_EQ (plugin.component->getState (&saved), kResultOk);
    ASSERT_EQ (plugin.controller->setParamNormalized (macro, 0.25), kResultOk);

    CountingHandler handler;
    ASSERT_EQ (plugin.controller->setComponentHandler (&handler), kResultOk);
    saved.seek (0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ (plugin.component->setState (&saved), kResultOk);
    saved.seek (0, IBStream::kIBSeekSet, nullptr);
    handler.hostCallRunning = true;
    EXPECT_EQ (plugin.controller->setComponentState (&saved), kResultOk);
    handler.hostCallRunning = false;
    EXPECT_NEAR (plugin.controller->getParamNormalized (macro), 0.75, 1.0e-6);

    // The notice arrives from the plug-in's message loop; bounded wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (handler.paramValueRestarts.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_EQ (handler.paramValueRestarts.load(), 1);
    EXPECT_EQ (handler.fromInsideTheHostsCall.load(), 0);
    plugin.controller->setComponentHandler (nullptr);
}
