// The built VST3's edit controller taking a state load, driven through the raw interfaces the
// way a host that keeps its own parameter values (Ardour) drives it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawVst3.h"

#include <gtest/gtest.h>

#include <public.sdk/source/common/memorystream.h>

#include <chrono>

using namespace Steinberg;
using rawvst3::CountingHandler;
using rawvst3::LoadedVst3;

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
