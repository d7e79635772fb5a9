// The grain shifter, alone and in the grain delay, against stored renderings, with what
// the type fixtures leave out: pitch and grain size changed between blocks (so both
// glide), a reset in the middle (the taps read silence where nothing was written since),
// blocks of many sizes up to 2048, one sample at a time, mono (the shifter and the delay),
// ping-pong, three rates, the phase wrapping every few samples. Every output sample within 1e-6 of what was stored: making the shifter
// cheaper must not change what it outputs. Also: controls that stood and then move.
//
// To write the fixtures anew (only after a deliberate change of what the shifter outputs):
//   ZV_WRITE_GRAIN_FIXTURES=1 build/zv_unit_tests --gtest_filter='GrainFixture.*'
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvGrainDelay.h"
#include "dsp/pitch/ZvGrainShifter5.h"
#include "tests/support/FloatFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr int frames = 9000, soundFrames = 6000;

// What happens before block k: new settings, or a reset.
struct Event
{
    int block;
    float semitones, grain; // NaN: left as it is
    bool reset = false;
};

struct Case
{
    const char* name;
    double rate;
    int channels; // prepared; the blocks are always stereo
    bool delay, inLoop, pingPong;
    std::vector<Event> events;
    int blockScale = 1; // block sizes (and the prepared size) times this
};

constexpr float keep = std::numeric_limits<float>::quiet_NaN();

const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "shifter_stereo",
          48000.0,
          2,
          false,
          false,
          false,
          { { 0, 7.0f, 0.3f },
            { 5, -12.0f, keep },
            { 12, keep, 0.9f },
            { 20, 24.0f, 0.05f },
            { 30, keep, keep, true },
            { 33, -48.0f, 0.6f },
            { 45, 0.5f, 0.0f } } },
        { "shifter_mono", 96000.0, 1, false, false, false, { { 0, -5.0f, 1.0f }, { 9, 12.0f, 0.2f }, { 25, 3.0f, 0.7f } } },
        { "delay_in_loop",
          44100.0,
          2,
          true,
          true,
          false,
          { { 0, 12.0f, 0.4f }, { 10, -7.0f, keep }, { 22, keep, 0.1f }, { 31, keep, keep, true }, { 40, 5.0f, 0.8f } } },
        { "delay_mono", 44100.0, 1, true, true, false, { { 0, 9.0f, 0.5f }, { 12, -4.0f, 0.3f }, { 26, keep, keep, true } } },
        { "delay_pingpong", 48000.0, 2, true, true, true, { { 0, -12.0f, 0.6f }, { 14, 7.0f, 0.2f }, { 35, 12.5f, keep } } },
        { "delay_before", 96000.0, 2, true, false, false, { { 0, 5.0f, 0.25f }, { 8, -9.0f, 0.75f }, { 27, 12.0f, keep } } },
        // The shortest window at the widest shifts: the phase wraps every few samples, in
        // long blocks.
        { "shifter_fast",
          44100.0,
          2,
          false,
          false,
          false,
          { { 0, 48.0f, 0.0f }, { 2, -48.0f, 0.0f }, { 4, 30.0f, 0.35f }, { 6, keep, keep, true } },
          8 },
        { "delay_in_loop_fast",
          96000.0,
          2,
          true,
          true,
          false,
          { { 0, 12.5f, 0.0f }, { 3, -12.5f, 0.02f }, { 5, keep, keep, true }, { 7, 3.0f, 0.5f } },
          4 },
    };
    return all;
}

// The delay and the shifter take the same calls.
template <typename Target>
void applyEvent (Target& target, const Event& e)
{
    if (e.reset)
        target.reset();
    if (! std::isnan (e.semitones))
        target.setSemitones (e.semitones);
    if (! std::isnan (e.grain))
        target.setGrainSize (e.grain);
}

std::vector<float> render (const Case& c)
{
    juce::ScopedNoDenormals noDenormals;
    ZvGrainShifter5 shifter;
    ZvGrainDelay delay;
    std::function<void (juce::dsp::AudioBlock<float>&, int)> run;
    std::function<void (const Event&)> apply;
    const juce::dsp::ProcessSpec spec { c.rate, (juce::uint32) (256 * c.blockScale), (juce::uint32) c.channels };

    if (c.delay)
    {
        auto settings = [&delay, &c] (bool snap)
        {
            delay.setTempo (120.0f);
            delay.setTimes (0.021f, 0.034f, snap);
            delay.setFeedback (0.75f);
            delay.setFilters (0.1f, 0.9f);
            delay.setMix (0.8f);
            delay.setGain (0.5f);
            delay.setPingPong (c.pingPong);
            delay.setPitchInLoop (c.inLoop);
        };
        settings (true);
        delay.setSemitones (c.events[0].semitones);
        delay.setGrainSize (c.events[0].grain);
        delay.prepare (spec);
        settings (true);
        apply = [&delay] (const Event& e) { applyEvent (delay, e); };
        run = [&delay] (juce::dsp::AudioBlock<float>& b, int)
        { delay.process (juce::dsp::ProcessContextReplacing<float> (b)); };
    }
    else
    {
        shifter.setSemitones (c.events[0].semitones);
        shifter.setGrainSize (c.events[0].grain);
        shifter.prepare (spec);
        apply = [&shifter] (const Event& e) { applyEvent (shifter, e); };
        // Some blocks go one sample at a time, channel 0 first.
        run = [&shifter] (juce::dsp::AudioBlock<float>& b, int k)
        {
            if (k % 5 != 3)
            {
                shifter.process (juce::dsp::ProcessContextReplacing<float> (b));
                return;
            }
            for (size_t i = 0; i < b.getNumSamples(); ++i)
                for (size_t ch = 0; ch < b.getNumChannels(); ++ch)
                    b.setSample ((int) ch, (int) i, shifter.processSample (b.getSample ((int) ch, (int) i), (int) ch));
        };
    }

    juce::Random rng (987);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const bool sound = i < soundFrames;
        const float tone = sound ? 0.3f * std::sin (0.011f * (float) i) : 0.0f;
        buffer.setSample (0, i, sound ? tone + 0.4f * (rng.nextFloat() - 0.5f) : 0.0f);
        buffer.setSample (1, i, sound ? -tone + 0.4f * (rng.nextFloat() - 0.5f) : 0.0f);
    }
    static const int sizes[] = { 128, 37, 256, 1, 200, 64, 255, 97, 3 };
    juce::dsp::AudioBlock<float> all (buffer);
    for (int start = 0, k = 0; start < frames; ++k)
    {
        for (const auto& e : c.events)
            if (e.block == k && k > 0)
                apply (e);
        const int n = juce::jmin (sizes[k % 9] * c.blockScale, frames - start);
        auto sub = all.getSubBlock ((size_t) start, (size_t) n);
        run (sub, k);
        start += n;
    }

    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            out.push_back (buffer.getSample (ch, i));
    return out;
}
} // namespace

TEST (GrainFixture, OutputMatchesStoredRendering)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);
        const auto worst = zvtest::writeOrCompareFixture (zvtest::fixtureFile ("grain", c.name), "ZV_WRITE_GRAIN_FIXTURES",
                                                          { { got, 1.0e-6f, zvtest::stereoFrame() } });
        if (! worst.empty())
            std::printf ("%-16s largest difference %.3g\n", c.name, worst[0]);
    }
}

// The renderings must carry the shift: each differs from the others, and the delays ring
// on after the input stops.
TEST (GrainFixture, CasesCarryTheirEffect)
{
    std::vector<std::vector<float>> all;
    for (const auto& c : cases())
    {
        all.push_back (render (c));
        if (c.delay)
        {
            double tail = 0.0;
            for (size_t i = (size_t) soundFrames * 2; i < all.back().size(); ++i)
                tail += (double) all.back()[i] * all.back()[i];
            EXPECT_GT (tail / (double) ((frames - soundFrames) * 2), 1.0e-5) << c.name;
        }
    }
    for (size_t k = 0; k < all.size(); ++k)
        for (size_t j = k + 1; j < all.size(); ++j)
        {
            size_t at = 0;
            EXPECT_GT (zvtest::largestDifference (all[k], all[j], at), 0.01f) << cases()[k].name << " " << cases()[j].name;
        }
}

// Both channels through one stereo tap give the very values of a tap per channel: from a
// reset (where the lines are short of history) on into the usual case, with the pitch
// moving, blocks of many sizes, and calls past the planned samples passing through.
TEST (GrainFixture, StereoTapEqualsATapPerChannel)
{
    ZvGrainShifter5 both, each;
    for (auto* s : { &both, &each })
    {
        s->setSemitones (-7.0f);
        s->setGrainSize (0.2f);
        s->prepare ({ 48000.0, 256, 2 });
    }
    juce::Random rng (55);
    static const int sizes[] = { 256, 1, 77, 128, 3, 200 };
    for (int k = 0, done = 0; done < 30000; ++k)
    {
        if (k == 40)
            for (auto* s : { &both, &each })
                s->reset();
        if (k % 7 == 2)
        {
            const float semitones = rng.nextFloat() * 24.0f - 12.0f;
            for (auto* s : { &both, &each })
                s->setSemitones (semitones);
        }
        const int n = sizes[k % 6];
        const int extra = k % 5 == 0 ? 3 : 0; // past what was planned
        std::vector<float> in0, in1;
        for (int i = 0; i < n + extra; ++i)
        {
            in0.push_back (rng.nextFloat() - 0.5f);
            in1.push_back (rng.nextFloat() - 0.5f);
        }
        ASSERT_EQ (both.plan (n), n);
        ASSERT_EQ (each.plan (n), n);
        auto got0 = in0, got1 = in1, want0 = in0, want1 = in1;
        {
            auto tap = both.stereoTap();
            for (size_t i = 0; i < got0.size(); ++i)
                tap (got0[i], got1[i]);
        }
        for (auto [c, x] : { std::pair { 0, &want0 }, std::pair { 1, &want1 } })
        {
            auto tap = each.tap (c);
            for (auto& v : *x)
                v = tap (v);
        }
        ASSERT_EQ (std::memcmp (got0.data(), want0.data(), got0.size() * sizeof (float)), 0) << "block " << k;
        ASSERT_EQ (std::memcmp (got1.data(), want1.data(), got1.size() * sizeof (float)), 0) << "block " << k;
        done += n;
    }
}

TEST (GrainShifter, ShiftAndGrainThatStoodAndThenMoveTakeEffect)
{
    ZvGrainShifter5 shifter;
    shifter.prepare ({ 48000.0, 256, 2 });
    auto plan = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            shifter.plan (256);
    };
    for (int i = 0; i < 20; ++i)
    {
        shifter.setSemitones (0.0f);
        shifter.setGrainSize (0.0f);
        plan (1);
    }
    EXPECT_EQ (shifter.getRatioTarget(), 1.0f);
    EXPECT_FLOAT_EQ (shifter.getWindowSeconds(), ZvGrainShifter5::shortestWindowSeconds);
    shifter.setSemitones (12.0f);
    shifter.setGrainSize (1.0f);
    EXPECT_NEAR (shifter.getRatioTarget(), 2.0f, 1.0e-4f);
    plan (8);
    EXPECT_FLOAT_EQ (shifter.getWindowSeconds(), ZvGrainShifter5::longestWindowSeconds);
    shifter.setSemitones (0.0f);
    shifter.setGrainSize (0.0f);
    EXPECT_EQ (shifter.getRatioTarget(), 1.0f);
    plan (8);
    EXPECT_FLOAT_EQ (shifter.getWindowSeconds(), ZvGrainShifter5::shortestWindowSeconds);
}
