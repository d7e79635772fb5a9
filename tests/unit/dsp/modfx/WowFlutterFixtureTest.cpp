// The wow/flutter core against stored renderings, bit for bit, with what the type fixtures
// leave out: both amounts and both rates gliding, an amount at 0 (the flutter, the wow, and
// both with the delay settled), a reset in the middle, mono, 44.1 and 96 kHz, blocks of 1 up
// to 2048 samples (longer than prepared, so processed in pieces), and an infinite sample in
// the line. Making the core cheaper must not change a bit of what it outputs.
//
// To write the fixtures anew (only after a deliberate change of what the core outputs):
//   ZV_WRITE_WOBBLE_FIXTURES=1 build/zv_unit_tests --gtest_filter='WowFlutterFixture.*'
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvWowFlutter.h"
#include "tests/support/FloatFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int frames = 12000, soundFrames = 8000;

// Settings applied before block k (and a reset first, if asked).
struct Event
{
    int block;
    float wowHz, flutterHz, wow, flutter;
    bool reset = false;
};

struct Case
{
    const char* name;
    double rate;
    int channels; // prepared; the blocks are always stereo
    int maxBlock;
    std::vector<int> sizes; // the host's blocks, in turn
    std::vector<Event> events;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "stereo_glides",
          48000.0,
          2,
          256,
          { 128, 37, 256, 1, 200, 64, 600, 255, 97, 3 },
          { { 0, 1.2f, 30.0f, 0.5f, 0.01f },
            { 6, 1.2f, 30.0f, 0.9f, 0.6f },   // both amounts glide
            { 14, 4.0f, 70.0f, 0.9f, 0.6f },  // both rates glide
            { 22, 4.0f, 70.0f, 0.7f, 0.0f },  // the flutter glides out and stays at 0
            { 34, 2.0f, 12.0f, 0.0f, 0.5f },  // the wow glides out; the follower settles
            { 60, 2.0f, 12.0f, 0.4f, 0.3f, true },
            { 66, 0.3f, 80.0f, 1.0f, 1.0f } } },
        { "mono_44k", 44100.0, 1, 512, { 512, 1, 77, 300, 2048, 5 },
          { { 0, 5.5f, 7.0f, 1.0f, 0.2f }, { 5, 0.4f, 50.0f, 0.3f, 0.8f }, { 11, 0.4f, 50.0f, 0.0f, 0.0f } } },
        { "stereo_96k", 96000.0, 2, 2048, { 2048, 13, 1024, 1999, 64 },
          { { 0, 0.8f, 20.0f, 0.6f, 0.1f }, { 3, 6.0f, 80.0f, 0.2f, 0.9f }, { 6, 6.0f, 80.0f, 0.2f, 0.9f, true } } },
        // Both amounts at 0 from the start: the delay is 0 all along.
        { "at_rest", 48000.0, 2, 128, { 128, 31, 500 }, { { 0, 1.0f, 40.0f, 0.0f, 0.0f }, { 20, 1.0f, 40.0f, 0.0f, 0.7f } } },
    };
    return all;
}

void apply (ZvWowFlutter& core, const Event& e)
{
    if (e.reset)
        core.reset();
    core.setRates (e.wowHz, e.flutterHz);
    core.setModAmounts (e.wow, e.flutter);
}

struct Rendering
{
    std::vector<float> frames; // every frame, channels interleaved
    std::vector<float> state;  // after each block: the last delay and the wow phase
};

Rendering render (const Case& c)
{
    juce::ScopedNoDenormals noDenormals;
    ZvWowFlutter core;
    apply (core, c.events[0]);
    core.prepare ({ c.rate, (juce::uint32) c.maxBlock, (juce::uint32) c.channels });
    apply (core, c.events[0]);

    juce::Random rng (2468);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const bool sound = i < soundFrames;
        const float tone = sound ? 0.3f * std::sin (0.013f * (float) i) : 0.0f;
        buffer.setSample (0, i, sound ? tone + 0.4f * (rng.nextFloat() - 0.5f) : 0.0f);
        buffer.setSample (1, i, sound ? -tone + 0.4f * (rng.nextFloat() - 0.5f) : 0.0f);
    }
    // Read back until the line has moved past it.
    buffer.setSample (1, 3000, std::numeric_limits<float>::infinity());

    Rendering out;
    juce::dsp::AudioBlock<float> all (buffer);
    for (int start = 0, k = 0; start < frames; ++k)
    {
        for (const auto& e : c.events)
            if (e.block == k && k > 0)
                apply (core, e);
        const int n = juce::jmin (c.sizes[(size_t) k % c.sizes.size()], frames - start);
        auto sub = all.getSubBlock ((size_t) start, (size_t) n);
        core.process (juce::dsp::ProcessContextReplacing<float> (sub));
        out.state.push_back (core.getLastDelay());
        out.state.push_back (core.getLastWowPhase());
        start += n;
    }
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            out.frames.push_back (buffer.getSample (ch, i));
    return out;
}
} // namespace

TEST (WowFlutterFixture, OutputMatchesStoredRenderingBitForBit)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);
        zvtest::writeOrCompareFixture (zvtest::fixtureFile ("wobble", c.name), "ZV_WRITE_WOBBLE_FIXTURES",
                                       { { got.frames, zvtest::bitForBit, zvtest::stereoFrame() },
                                         { got.state, zvtest::bitForBit } });
    }
}

// The renderings must carry the wobble where it is on: a moving delay, not the input as it
// came, and none where both amounts stayed at 0.
TEST (WowFlutterFixture, CasesCarryTheirEffect)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);
        float lo = INFINITY, hi = -INFINITY;
        for (size_t i = 0; i < got.state.size(); i += 2)
        {
            lo = std::min (lo, got.state[i]);
            hi = std::max (hi, got.state[i]);
        }
        if (std::string (c.name) == "at_rest")
        {
            EXPECT_EQ (hi, 0.0f);
            EXPECT_EQ (lo, 0.0f);
        }
        else
        {
            EXPECT_GT (hi - lo, 10.0f);
        }
    }
}
