// A minute of the widest state (every effect type in the lanes, every source type in the
// rack, modulation assigned, the triggered units fired by an LFO) through the processor
// in-process at 44.1, 48 and 96 kHz with blocks from 32 to 2048 samples: the output stays
// finite, every effect type has its engine, and the audio thread allocates nothing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/AllUnitsState.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (AllUnitsMinute, InProcessStaysFiniteAndAllocatesNothing)
{
    const auto coverage = zvtest::allocationCoverage();
    const bool counting = coverage.operatorNew && coverage.mallocFamily;
    if (! counting)
        std::printf ("allocations not counted: the counter sees %s\n", coverage.description);

    AudioPluginAudioProcessor p;
    zvtest::addAllUnits (p.masterTree);

    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    constexpr int largest = 2048;
    const int sizes[] = { 32, 2048, 100, 512, 1500, 64, 1024, 333, 2047, 128 };
    juce::AudioBuffer<float> storage (channels, largest);
    juce::MidiBuffer midi;
    juce::Random random (16);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        p.prepareToPlay (rate, largest);
        // Under the thread sanitizer a minute at three rates would take most of an hour.
        const auto total = (juce::int64) ((ZV_UNDER_TSAN ? 6.0 : 60.0) * rate);
        const auto warmUp = (juce::int64) rate; // the lanes build their engines first
        long allocations = 0;
        bool finite = true;
        juce::int64 done = 0;
        for (int k = 0; done < total; ++k)
        {
            const int n = (int) juce::jmin ((juce::int64) sizes[k % 10], total - done);
            juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), channels, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    view.setSample (ch, i, 0.4f * (float) std::sin (0.013 * (double) (done + i) * (ch + 1))
                                               + 0.1f * random.nextFloat() - 0.05f);
            if (counting && done >= warmUp)
            {
                zvtest::ScopedAllocationCounter counter;
                p.processBlock (view, midi);
                allocations += counter.allocations() + counter.deallocations();
            }
            else
                p.processBlock (view, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    finite = finite && std::isfinite (view.getSample (ch, i));
            done += n;
        }
        EXPECT_TRUE (finite);
        EXPECT_EQ (allocations, 0);
        int engines = 0;
        for (int lane = 0; lane < 3; ++lane)
            engines += p.engine->getLane (lane).getNumEngines();
        EXPECT_EQ (engines, 42);
        p.releaseResources();
    }
}
