// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

namespace
{
// Checks what the processor declares to a host, without processing audio. One test turns a table
// of channel sets into bus layouts through makeLayout and asks whether each is supported; the
// other reads the default buses, name, MIDI flags and programs of a new processor.
struct LayoutCase
{
    const char* what;
    Set mainIn, mainOut, sideChain;
    bool supported;
};

juce::AudioProcessor::BusesLayout makeLayout (const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    // Order matters: input bus 0 is the main input and bus 1 the side-chain.
    layout.inputBuses.add (c.mainIn);
    layout.inputBuses.add (c.sideChain);
    layout.outputBuses.add (c.mainOut);
    return layout;
}
} // namespace

TEST (Processor, BusLayoutTable)
{
    // The accepted rows share a stereo output and a mono or stereo main input. The side-chain does
    // not decide the answer: off, mono, stereo and quad all pass.
    const LayoutCase cases[] = {
        { "stereo in, stereo out, mono side-chain", Set::stereo(), Set::stereo(), Set::mono(), true },
        { "mono in, stereo out", Set::mono(), Set::stereo(), Set::mono(), true },
        { "stereo side-chain", Set::stereo(), Set::stereo(), Set::stereo(), true },
        { "side-chain disabled", Set::stereo(), Set::stereo(), Set::disabled(), true },
        { "quad side-chain", Set::stereo(), Set::stereo(), Set::quadraphonic(), true },
        { "main input disabled", Set::disabled(), Set::stereo(), Set::mono(), false },
        { "main input wider than stereo", Set::create5point1(), Set::stereo(), Set::mono(), false },
        { "mono output", Set::stereo(), Set::mono(), Set::mono(), false },
        { "surround output", Set::stereo(), Set::create5point1(), Set::mono(), false },
        { "output disabled", Set::stereo(), Set::disabled(), Set::mono(), false },
    };

    // One processor serves all rows, since asking about a layout does not apply it.
    AudioPluginAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (makeLayout (c)), c.supported) << c.what;
}

TEST (Processor, DeclaresThreeBusesAndHostFacts)
{
    AudioPluginAudioProcessor p;
    // Asserted, not just expected: getBus returns null for an index that does not exist, and the
    // lines below use its result directly.
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (p.getBus (true, 1)->getDefaultLayout(), Set::mono());
    EXPECT_TRUE (p.getBus (true, 1)->isEnabledByDefault());
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), Set::stereo());

    EXPECT_EQ (p.getName(), "ZV-KALDO3 free");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_TRUE (p.hasEditor());
}
