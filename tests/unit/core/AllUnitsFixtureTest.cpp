// The widest state (every effect type in the lanes, every source type in the rack, knob c
// of each effect modulated, the triggered units fired by an LFO) against stored renderings,
// bit for bit. Every modulated knob moves every block, so the effects' ramps, glides and
// per-block coefficient updates run all the time: work made cheaper there must leave the
// output exactly as it was.
//
// The fixtures hold every 5th output frame and, per block and channel, two weighted sums of
// all its samples. To write them anew (only after a deliberate change of what the plug-in
// outputs):
//   ZV_WRITE_ALL_UNITS_FIXTURES=1 build/zv_unit_tests --gtest_filter='AllUnitsFixture.*'
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/AllUnitsState.h"
#include "tests/support/FloatFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int stride = 5;

struct Case
{
    const char* name;
    double rate;
    int prepared;           // the host's largest block
    std::vector<int> sizes; // host blocks, cycled
    double seconds;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "steady_48k", 48000.0, 128, { 128 }, 1.5 },
        // Blocks the units split into pieces, blocks of one sample, and a few in between.
        { "ragged_44k", 44100.0, 2048, { 2048, 1, 333, 32, 1500, 7, 128, 640 }, 1.5 },
        { "large_96k", 96000.0, 1024, { 1024, 500 }, 1.0 },
    };
    return all;
}

zvtest::SampledRendering render (const Case& c)
{
    AudioPluginAudioProcessor p;
    zvtest::addAllUnits (p.masterTree);
    p.prepareToPlay (c.rate, c.prepared);

    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> storage (channels, c.prepared);
    juce::MidiBuffer midi;
    juce::Random rng (77);
    zvtest::SampledRendering out;
    const auto total = (juce::int64) (c.seconds * c.rate);
    juce::int64 clock = 0;
    for (size_t k = 0; clock < total; ++k)
    {
        const int n = (int) juce::jmin ((juce::int64) c.sizes[k % c.sizes.size()], total - clock);
        juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), channels, n);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                // A low tone under noise, so every band and every detector has signal.
                const double t = (double) (clock + i) / c.rate;
                view.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 97.0 * t * (ch + 1))
                                           + 0.3f * (rng.nextFloat() - 0.5f));
            }
        p.processBlock (view, midi);
        out.addBlock (view, n, clock, stride);
        clock += n;
    }
    p.releaseResources();
    return out;
}
} // namespace

TEST (AllUnitsFixture, OutputMatchesStoredRenderingBitForBit)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);

        // The rendering must carry sound once the lanes have faded in, or it guards nothing.
        const size_t half = got.frames.size() / 2;
        double energy = 0.0;
        for (size_t i = half; i < got.frames.size(); ++i)
            energy += (double) got.frames[i] * got.frames[i];
        EXPECT_GT (energy / (double) (got.frames.size() - half), 1.0e-5);

        zvtest::writeOrCompareFixture (zvtest::fixtureFile ("all-units", c.name), "ZV_WRITE_ALL_UNITS_FIXTURES",
                                       { { got.frames, zvtest::bitForBit, zvtest::stereoFrame (stride) },
                                         { got.sums, zvtest::bitForBit,
                                           [] (size_t i) { return "block " + std::to_string (i / 4); } } });
    }
}
