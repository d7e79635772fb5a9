// A minute of the widest state (every effect type in the lanes, every source type in the
// rack, modulation assigned, the triggered units fired by an LFO) through the built VST3
// at 44.1, 48 and 96 kHz with blocks from 32 to 2048 samples: the output stays finite and
// the audio thread allocates nothing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostStateBlob.h"
#include "HostedPlugin.h"
#include "Vst3Host.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zvhosttest;

TEST (AllUnitsMinute, BuiltVst3StaysFiniteAndAllocatesNothing)
{
    const auto coverage = zvtest::allocationCoverage();
    const bool counting = coverage.operatorNew && coverage.mallocFamily;

    std::string error;
    auto plugin = zvhost::loadVst3 (ZV_VST3_PATH, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto given = documentOf (processorBlobOf (true, plugin->getState()));
    ASSERT_NE (given, nullptr);
    ASSERT_TRUE (plugin->setState (hostStateFor (true, *plugin, allUnitsBlob (*given))));

    constexpr int channels = 3; // main stereo and the mono side-chain
    constexpr int largest = 2048;
    const int sizes[] = { 32, 2048, 100, 512, 1500, 64, 1024, 333, 2047, 128 };
    std::vector<std::vector<float>> storage (channels, std::vector<float> (largest));
    float* pointers[channels] = { storage[0].data(), storage[1].data(), storage[2].data() };
    juce::Random random (16);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ASSERT_TRUE (plugin->prepare (rate, largest));
        // A tenth of it under the thread sanitizer, whose instrumented build runs many times slower.
        const auto total = (juce::int64) ((ZV_UNDER_TSAN ? 6.0 : 60.0) * rate);
        const auto warmUp = (juce::int64) rate; // the lanes build their engines first
        long allocations = 0;
        bool finite = true;
        juce::int64 done = 0;
        for (int k = 0; done < total; ++k)
        {
            const int n = (int) juce::jmin ((juce::int64) sizes[k % 10], total - done);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    storage[(size_t) ch][(size_t) i] = 0.4f * (float) std::sin (0.013 * (double) (done + i) * (ch + 1))
                                                     + 0.1f * random.nextFloat() - 0.05f;
            if (counting && done >= warmUp)
            {
                zvtest::ScopedAllocationCounter counter;
                plugin->process (pointers, channels, n);
                allocations += counter.allocations() + counter.deallocations();
            }
            else
                plugin->process (pointers, channels, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    finite = finite && std::isfinite (storage[(size_t) ch][(size_t) i]);
            done += n;
        }
        EXPECT_TRUE (finite);
        EXPECT_EQ (allocations, 0);
        plugin->release();
    }
}
