// The whole processor driven block by block with the test engines in its lanes: the master
// dry path and mixer, the dry processor and the latency report run as in a host.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PluginProcessor.h"
#include "tests/support/TestEngines.h"

#include <functional>
#include <vector>

namespace zvtest
{
struct ProcessorRig
{
    AudioPluginAudioProcessor p;
    const int blockLength;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 clock = 0;

    // Band mode, mid lane position and routing are in place before the first prepare.
    ProcessorRig (double rate, int blockSize, int mode, int midPosition, int routing)
        : blockLength (blockSize), buffer (3, blockSize)
    {
        for (int i = 0; i < 3; ++i)
            p.engine->getLane (i).getBuilder().setFactory (testFactory());
        p.masterTree.setProperty ("Z_a", mode, nullptr);
        p.masterTree.setProperty ("Z_g", midPosition, nullptr);
        p.masterTree.setProperty ("Z_h", routing, nullptr);
        p.prepareToPlay (rate, blockLength);
    }

    void setChain (int lane, const juce::String& ids)
    {
        p.masterTree.setProperty ("Z_c" + juce::String (lane), orderText (ids), nullptr);
    }

    void setParam (const char* id, float plain)
    {
        auto* r = p.parameterState.getParameter (id);
        r->setValueNotifyingHost (r->convertTo0to1 (plain));
    }

    // numBlocks blocks of fill (sample index from the rig's clock) on both main channels, the
    // side-chain silent; returns channel 0's output.
    std::vector<float> run (int numBlocks, const std::function<float (juce::int64)>& fill)
    {
        std::vector<float> out;
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < blockLength; ++i)
                    buffer.setSample (ch, i, ch < 2 ? fill (clock + i) : 0.0f);
            p.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockLength);
            clock += blockLength;
        }
        return out;
    }
};
} // namespace zvtest
