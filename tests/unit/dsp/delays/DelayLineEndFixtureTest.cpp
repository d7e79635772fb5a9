// The echo engine over many passes round its line, against stored renderings: the times
// glide between long and short ones so the reads cross the line's end at every place in a
// block, with blocks of many sizes, a reset in the middle, stereo, ping-pong and mono,
// three rates; and times shorter than long blocks, so reads reach into the block being
// written. Bit for bit: how the line is walked must not change what it outputs.
//
// To write the fixtures anew (only after a deliberate change of what the delays output):
//   ZV_WRITE_DELAY_FIXTURES=1 build/zv_unit_tests --gtest_filter='DelayLineEndFixture.*'
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvDelayCore.h"
#include "tests/support/FloatFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct Case
{
    const char* name;
    double rate;
    int channels;
    bool pingPong;
    int maxBlock;
    bool shortTimes; // times shorter than the longest blocks: reads inside the block
};

const Case cases[] {
    { "stereo", 48000.0, 2, false, 256, false },
    { "pingpong", 44100.0, 2, true, 256, false },
    { "mono", 96000.0, 1, false, 256, false },
    { "short_stereo", 48000.0, 2, false, 2048, true },
    { "short_mono", 44100.0, 1, false, 2048, true },
};

// At 120 BPM the line holds about 5.6 s: 12 s go round it twice, and the times reach
// 4.4 s, so for long stretches the reads lie before the line's start while the writes
// have passed its end.
constexpr float tempo = 120.0f;
constexpr double seconds = 12.0, soundSeconds = 10.0;
constexpr int stride = 97;

zvtest::SampledRendering render (const Case& c)
{
    juce::ScopedNoDenormals noDenormals;
    ZvDelayCore core;
    auto settings = [&] (float left, float right, bool snap)
    {
        core.setTempo (tempo);
        core.setTimes (left, right, snap);
        core.setFeedback (0.6f);
        core.setFilters (0.1f, 0.9f);
        core.setMix (0.8f);
        core.setGain (0.5f);
        core.setPingPong (c.pingPong);
    };
    settings (0.4f, 0.7f, true);
    core.prepare ({ c.rate, (juce::uint32) c.maxBlock, (juce::uint32) c.channels });
    settings (0.4f, 0.7f, true);
    core.reset();

    // Long, short and in-between times, each held for a while so the glide arrives.
    static const float times[][2] = { { 3.75f, 0.05f }, { 0.031f, 4.4f }, { 0.9f, 0.9f }, { 4.39f, 2.2f },
                                      { 0.2f, 0.013f }, { 2.33f, 0.6f }, { 0.07f, 3.78f } };
    static const float shortTimes[][2] = { { 0.031f, 0.045f }, { 0.04f, 0.031f }, { 0.2f, 0.035f } };
    static const int sizes[] = { 128, 37, 256, 1, 200, 64, 255, 97, 3 };
    static const int longSizes[] = { 2048, 1500, 37, 2000, 1, 1024, 700, 2047, 64 };
    const auto total = (long long) (seconds * c.rate);
    juce::Random rng (4711);
    juce::AudioBuffer<float> buffer (c.channels, c.maxBlock);
    zvtest::SampledRendering out;
    long long clock = 0;
    for (int k = 0; clock < total; ++k)
    {
        if (k % 150 == 0 && ! c.shortTimes)
        {
            const auto* t = times[(k / 150) % 7];
            settings (t[0], t[1], false);
        }
        if (k % 20 == 0 && c.shortTimes)
        {
            const auto* t = shortTimes[(k / 20) % 3];
            settings (t[0], t[1], false);
        }
        if (k == 200)
            core.reset();
        const int n = (int) juce::jmin ((long long) (c.shortTimes ? longSizes : sizes)[k % 9], total - clock);
        for (int i = 0; i < n; ++i)
        {
            const double s = (double) (clock + i) / c.rate;
            // Sound for most of the run, then silence, so the tail is heard too.
            const float tone = s < soundSeconds ? 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * s) : 0.0f;
            for (int ch = 0; ch < c.channels; ++ch)
                buffer.setSample (ch, i, s < soundSeconds ? (ch == 0 ? tone : -tone) + 0.3f * (rng.nextFloat() - 0.5f) : 0.0f);
        }
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) n);
        core.process (juce::dsp::ProcessContextReplacing<float> (block));
        if (c.channels == 1)
        {
            juce::AudioBuffer<float> both (2, n);
            both.copyFrom (0, 0, buffer, 0, 0, n);
            both.copyFrom (1, 0, buffer, 0, 0, n);
            out.addBlock (both, n, clock, stride);
        }
        else
            out.addBlock (buffer, n, clock, stride);
        clock += n;
    }
    return out;
}
} // namespace

TEST (DelayLineEndFixture, OutputMatchesStoredRenderingBitForBit)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);
        zvtest::writeOrCompareFixture (zvtest::fixtureFile ("delays", c.name), "ZV_WRITE_DELAY_FIXTURES",
                                       { { got.frames, zvtest::bitForBit, zvtest::stereoFrame (stride) },
                                         { got.sums, zvtest::bitForBit,
                                           [] (size_t i) { return "block " + std::to_string (i / 4); } } });
    }
}
