// A bounce: the host renders offline, far faster than real time, so the worker that
// makes longer echo lines may not run between blocks. The processor tells the engines it
// is offline and a delay grows its line in the block that needs it: a synced dotted
// whole at 10 BPM (36 s) echoes at 36 s from the first pass.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "engines/FxEngines.h"
#include "tests/support/PlayingTransport.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (OfflineBounce, SlowTempoEchoLandsOnTimeInTheFirstPass)
{
    const double rate = 48000.0;
    const int block = 1024;
    AudioPluginAudioProcessor p;
    p.masterTree.setProperty ("Z_a", 0, nullptr); // one band, serial
    p.masterTree.setProperty ("Z_h", 1, nullptr);
    p.masterTree.appendChild (juce::ValueTree ("F10001", { { "a", 1 }, { "e0", 1.0 }, { "o", 2 } }), nullptr);
    p.masterTree.setProperty ("Z_c0", "FX: 10001", nullptr);
    zvtest::PlayingTransport transport (10.0, rate);
    p.setPlayHead (&transport);
    p.setNonRealtime (true);
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> b (3, block);
    juce::MidiBuffer midi;
    auto lane = [&] { return p.engine->getLane (0).getNumEngines(); };
    // The lane takes its chain within its first blocks.
    for (int k = 0; k < 200 && lane() == 0; ++k)
    {
        b.clear();
        p.processBlock (b, midi);
        transport.samples += block;
    }
    ASSERT_EQ (lane(), 1);
    auto* delay = dynamic_cast<SmpDlEngine*> (p.engine->getLane (0).getEngine (0));
    ASSERT_NE (delay, nullptr);
    // Grown in the blocks it has run, not left to the worker.
    EXPECT_GE (delay->getCore().getLineSamples(), (int) (36.0 * rate));

    std::vector<float> out;
    const int total = (int) (37.0 * rate);
    for (int done = 0; done < total; done += block)
    {
        b.clear();
        if (done == 0)
            b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
        p.processBlock (b, midi);
        transport.samples += block;
        out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + block);
    }
    p.releaseResources();
    p.setPlayHead (nullptr);

    const int echo = zvtest::argMaxAbs (out.data(), (int) (1.0 * rate), (int) out.size());
    EXPECT_NEAR (echo, (int) (36.0 * rate), 64);
    EXPECT_GT (std::abs (out[(size_t) echo]), 0.05f);
}
