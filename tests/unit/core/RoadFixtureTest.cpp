// The processor's output against stored renderings: the default state and states with
// every mix, mute, solo, gain and crossover moved (held, and automated while playing),
// in every band mode. Any change of the road's arithmetic shows up here; work skipped
// because it cannot be heard must leave the samples exactly as they were.
//
// The fixtures hold every 7th output frame and, per block and channel, two weighted
// sums of all its samples, so a change anywhere in a block is seen. To write them anew
// (only after a deliberate change of what the plug-in outputs):
//   ZV_WRITE_ROAD_FIXTURES=1 build/zv_unit_tests --gtest_filter='RoadFixture.*'
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/FloatFixture.h"
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int stride = 7;

struct Move
{
    int block;        // applied before this block
    const char* id;   // host parameter id
    float plain;      // in the parameter's own range (dB for the gains)
};

struct Case
{
    const char* name;
    int bandMode, midPosition, routing;
    const char* chains[3];      // test-engine ids per lane (see TestEngines.h), or ""
    std::vector<Move> moves;
    int blocks;
    bool ragged;                // irregular host block sizes up to 300 (prepared for 256)
    // Largest difference allowed per sample: 0 where nothing audible may change, a few
    // float roundings where the arithmetic may be rearranged.
    float tolerance;
};

// Every host parameter of the road moved at block 0 and held.
const std::vector<Move> everythingMoved {
    { 0, "C_d", 0.3f }, { 0, "C_h", 0.7f },  { 0, "C_l", 0.45f }, { 0, "C_m", 0.8f }, { 0, "C_n", 0.5f },
    { 0, "C_o", 0.25f }, { 0, "Z_d", 0.2f }, { 0, "Z_e", 0.75f }, { 0, "Z_i", -4.0f }, { 0, "Z_j", 2.5f },
    { 0, "Z_p", 0.6f },  { 0, "C_g", 1.0f }, { 0, "C_i", 1.0f },
};

std::vector<Case> cases()
{
    return {
        { "default", 2, 0, 0, { "", "", "" }, {}, 120, false, 0.0f },
        { "default_ragged", 2, 0, 0, { "", "", "" }, {}, 120, true, 0.0f },
        { "moved", 2, 0, 0, { "91150", "93032", "92050" }, everythingMoved, 120, false, 4.0e-6f },
        { "moved_empty", 2, 0, 0, { "", "", "" }, everythingMoved, 120, false, 4.0e-6f },
        { "solo", 2, 0, 0, { "91150", "93032", "92050" },
          { { 0, "C_f", 1.0f }, { 0, "C_a", 1.0f }, { 0, "C_o", 0.5f }, { 0, "Z_p", 0.8f } }, 120, false, 4.0e-6f },
        { "automated", 2, 0, 0, { "91080", "", "93016" },
          { { 20, "Z_p", 0.5f }, { 40, "C_m", 0.3f }, { 50, "C_f", 1.0f }, { 70, "C_f", 0.0f }, { 70, "C_a", 1.0f },
            { 80, "Z_p", 1.0f }, { 90, "Z_q", 0.0f }, { 100, "Z_q", 1.0f }, { 105, "Z_d", 0.6f }, { 105, "Z_e", 0.4f },
            { 110, "Z_i", -10.0f }, { 120, "C_h", 0.9f }, { 125, "C_a", 0.0f }, { 130, "C_m", 1.0f },
            { 140, "Z_i", 0.0f }, { 150, "C_l", 0.2f }, { 160, "C_l", 0.5f }, { 170, "C_h", 0.5f } },
          190, false, 4.0e-6f },
        { "automated_ragged", 2, 0, 0, { "", "", "" },
          { { 10, "Z_p", 0.7f }, { 30, "Z_p", 1.0f }, { 35, "C_n", 0.4f }, { 60, "C_n", 1.0f }, { 62, "Z_j", -3.0f } },
          100, true, 4.0e-6f },
        { "two_bands", 1, 0, 0, { "91090", "91120", "" }, { { 0, "Z_p", 0.6f }, { 0, "C_o", 0.7f } }, 100, false, 4.0e-6f },
        { "two_bands_mid_after", 1, 1, 0, { "", "92020", "" }, { { 30, "Z_p", 0.3f }, { 60, "Z_p", 1.0f } }, 100, false, 4.0e-6f },
        { "one_band_parallel", 0, 0, 0, { "", "91200", "" },
          { { 0, "C_m", 0.7f }, { 0, "C_n", 0.5f }, { 0, "C_o", 0.9f }, { 0, "Z_p", 0.9f } }, 100, false, 4.0e-6f },
        { "one_band_serial", 0, 0, 1, { "", "", "" }, { { 0, "C_h", 0.6f }, { 40, "Z_p", 0.5f } }, 100, false, 4.0e-6f },
    };
}

int blockSize (const Case& c, int index)
{
    static const int ragged[] = { 128, 37, 256, 1, 200, 64, 255, 97, 300 };
    return c.ragged ? ragged[index % 9] : 128;
}

using Rendering = zvtest::SampledRendering;

void setParameter (AudioPluginAudioProcessor& p, const char* id, float plain)
{
    auto* r = p.parameterState.getParameter (id);
    ASSERT_NE (r, nullptr) << id;
    r->setValueNotifyingHost (r->convertTo0to1 (plain));
}

Rendering render (const Case& c, bool dryMayRest = true)
{
    AudioPluginAudioProcessor p;
    p.dryProc.setRestAllowed (dryMayRest);
    p.masterTree.setProperty ("Z_a", c.bandMode, nullptr);
    p.masterTree.setProperty ("Z_g", c.midPosition, nullptr);
    p.masterTree.setProperty ("Z_h", c.routing, nullptr);
    for (int lane = 0; lane < 3; ++lane)
    {
        p.engine->getLane (lane).getBuilder().setFactory (zvtest::testFactory());
        if (*c.chains[lane] != 0)
            p.masterTree.setProperty ("Z_c" + juce::String (lane), zvtest::orderText (c.chains[lane]), nullptr);
    }
    p.prepareToPlay (rate, c.ragged ? 256 : 128);

    juce::Random rng (1234);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (3, 512);
    Rendering out;
    juce::int64 clock = 0;
    size_t nextMove = 0;
    for (int b = 0; b < c.blocks; ++b)
    {
        for (; nextMove < c.moves.size() && c.moves[nextMove].block <= b; ++nextMove)
            setParameter (p, c.moves[nextMove].id, c.moves[nextMove].plain);

        const int n = blockSize (c, b);
        buffer.setSize (3, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            // Noise over a low tone, so every band carries signal.
            const float tone = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 110.0f * (float) (clock + i) / (float) rate);
            buffer.setSample (0, i, tone + 0.4f * (rng.nextFloat() - 0.5f));
            buffer.setSample (1, i, -tone + 0.4f * (rng.nextFloat() - 0.5f));
            buffer.setSample (2, i, 0.2f * (rng.nextFloat() - 0.5f));
        }
        p.processBlock (buffer, midi);
        out.addBlock (buffer, n, clock, stride);
        clock += n;
    }
    p.releaseResources();
    return out;
}

// Frames, then the sums: a block sum adds up to 300 weighted sample differences.
std::vector<zvtest::FixtureArray> compared (const Rendering& r, float tolerance)
{
    return { { r.frames, tolerance, zvtest::stereoFrame (stride) },
             { r.sums, tolerance * 64.0f, [] (size_t i) { return "block " + std::to_string (i / 4); } } };
}
} // namespace

TEST (RoadFixture, OutputMatchesStoredRendering)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);
        const auto worst = zvtest::writeOrCompareFixture (zvtest::fixtureFile ("road", c.name), "ZV_WRITE_ROAD_FIXTURES", compared (got, c.tolerance));
        if (! worst.empty())
            std::printf ("%-22s largest difference %.3g (sample), %.3g (block sum)\n", c.name, worst[0], worst[1]);
    }
}

// The renderings themselves must stay meaningful: sound in every case, and the moved
// settings clearly different from each other.
TEST (RoadFixture, CasesDifferAndCarrySound)
{
    std::vector<Rendering> all;
    for (const auto& c : cases())
        if (! c.ragged)
            all.push_back (render (c));
    for (size_t k = 0; k < all.size(); ++k)
    {
        double energy = 0.0;
        for (float x : all[k].frames)
            energy += (double) x * x;
        EXPECT_GT (energy / (double) all[k].frames.size(), 1.0e-3) << k;
    }
    for (size_t k = 0; k < all.size(); ++k)
        for (size_t j = k + 1; j < all.size(); ++j)
        {
            float d = 0.0f;
            for (size_t i = 0; i < std::min (all[j].frames.size(), all[k].frames.size()); ++i)
                d = std::max (d, std::abs (all[j].frames[i] - all[k].frames[i]));
            EXPECT_GT (d, 0.01f) << k << " " << j;
        }
}

// The dry path rests while it cannot be heard and the wet path splits the same input; it
// must come back as if it had run all along (within rounding), whatever moved while it
// rested: the crossovers (gliding), the input gain, the band mode, or nothing at all.
TEST (RoadFixture, RestingDryPathResumesAsIfItHadRun)
{
    const std::vector<Case> resting {
        { "mix after rest", 2, 0, 0, { "", "", "" }, { { 150, "Z_p", 0.5f } }, 200, false, 4.0e-6f },
        { "20 Hz crossover", 2, 0, 0, { "", "", "" }, { { 0, "Z_d", 0.0f }, { 150, "Z_p", 0.3f } }, 200, false, 4.0e-6f },
        { "crossovers glide while resting", 2, 0, 0, { "91150", "", "" },
          { { 120, "Z_d", 0.1f }, { 121, "Z_e", 0.9f }, { 123, "Z_p", 0.6f }, { 160, "Z_p", 1.0f }, { 260, "Z_p", 0.2f } },
          300, false, 4.0e-6f },
        { "input gain moves", 2, 0, 0, { "", "", "" },
          { { 110, "Z_i", -6.0f }, { 140, "Z_p", 0.5f }, { 150, "Z_i", 0.0f }, { 170, "Z_p", 1.0f }, { 280, "Z_p", 0.0f } },
          320, false, 4.0e-6f },
        { "two bands, Mid before", 1, 0, 0, { "", "92010", "" }, { { 150, "Z_p", 0.7f } }, 200, false, 4.0e-6f },
        { "two bands, Mid after", 1, 1, 0, { "", "92010", "" }, { { 150, "Z_p", 0.7f } }, 200, false, 4.0e-6f },
        { "ragged", 2, 0, 0, { "", "", "" }, { { 90, "Z_p", 0.4f } }, 130, true, 4.0e-6f },
    };
    for (const auto& c : resting)
    {
        SCOPED_TRACE (c.name);
        const auto rested = render (c, true), awake = render (c, false);
        const auto checks = compared (rested, c.tolerance);
        const float worst = zvtest::expectMatches (checks[0], awake.frames);
        zvtest::expectMatches (checks[1], awake.sums);
        std::printf ("%-32s resting against awake: largest difference %.3g\n", c.name, worst);
    }
}
