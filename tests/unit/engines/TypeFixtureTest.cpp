// The reverbs, the modulated delays, the modulation effects, the distortions, the filters and
// the triggered repeats against stored renderings: a fixed input through each with fixed settings (and its own
// modulation running), some with settings moved part-way so that ramps and glides run, every
// output sample within 1e-6 of what was stored. Work done to make these types cheaper must
// not change what they sound like.
//
// The fixtures hold every frame. To write them anew (only after a deliberate change of
// what one of these types outputs):
//   ZV_WRITE_TYPE_FIXTURES=1 build/zv_unit_tests --gtest_filter='TypeFixture.*'
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "tests/support/FloatFixture.h"
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Rendering
{
    std::vector<float> frames, sums; // every frame, channels interleaved; no block sums kept
};

using Props = std::vector<std::pair<const char*, juce::var>>;

constexpr double rate = 48000.0;
constexpr int frames = 10240, soundFrames = 6000, maxBlock = 256;

struct Case
{
    const char* name;
    int type;
    Props props;
    Props later {};      // applied at laterFrame: rates, depths and offsets ramp from there
    bool hasTail = true; // false for a type with no echo or reverb to ring on
    double sampleRate = rate;
    int channels = 2; // 1: the first channel alone, the second left as the input
};

constexpr int laterFrame = 2900;

const std::vector<Case>& cases()
{
    static const std::vector<Case> all {
        { "reverb", 41, { { "b0", 0.2 }, { "c0", 0.6 }, { "d0", 0.7 }, { "e0", 0.2 }, { "f0", 0.8 }, { "g0", 0.6 } } },
        { "modverb_chorus", 42,
          { { "b0", 0.1 }, { "c0", 0.3 }, { "d0", 0.8 }, { "g0", 0.7 }, { "h0", 0.6 }, { "i0", 0.7 }, { "m", 0 } } },
        { "modverb_tank", 42,
          { { "b0", 0.0 }, { "c0", 0.5 }, { "d0", 0.9 }, { "g0", 0.8 }, { "h0", 0.8 }, { "i0", 0.9 }, { "m", 1 } } },
        { "tremverb_before", 43, { { "c0", 0.4 }, { "d0", 0.6 }, { "g0", 0.7 }, { "h0", 0.5 }, { "i0", 0.8 }, { "m", 0 } } },
        { "tremverb_after", 43, { { "c0", 0.4 }, { "d0", 0.6 }, { "g0", 0.7 }, { "h0", 0.7 }, { "i0", 0.9 }, { "m", 1 } } },
        // The reverbs at the other rates and in mono, with ducking, and with the pre-delay, the
        // band limits and the modulation gliding.
        { "modverb_moving_44k", 42,
          { { "b0", 0.05 }, { "c0", 0.4 }, { "d0", 0.8 }, { "e0", 0.3 }, { "f0", 0.7 }, { "g0", 0.7 }, { "h0", 0.5 },
            { "i0", 0.6 }, { "j", 0.5 }, { "k", 0.3 }, { "m", 0 } },
          { { "b0", 0.2 }, { "e0", 0.6 }, { "f0", 0.4 }, { "h0", 0.9 }, { "i0", 0.2 }, { "l", 0.7 } }, true, 44100.0 },
        { "modverb_tank_96k", 42,
          { { "b0", 0.0 }, { "c0", 0.6 }, { "d0", 0.9 }, { "e0", 0.1 }, { "f0", 0.9 }, { "g0", 0.8 }, { "h0", 0.7 },
            { "i0", 0.8 }, { "m", 1 } },
          { { "c0", 0.2 }, { "h0", 0.3 }, { "i0", 0.4 }, { "f0", 0.6 } }, true, 96000.0 },
        { "modverb_mono", 42,
          { { "b0", 0.1 }, { "c0", 0.3 }, { "d0", 0.8 }, { "e0", 0.2 }, { "f0", 0.8 }, { "g0", 0.7 }, { "h0", 0.6 },
            { "i0", 0.7 }, { "m", 0 } },
          { { "h0", 0.2 }, { "i0", 0.9 } }, true, rate, 1 },
        { "reverb_mono_44k", 41,
          { { "b0", 0.15 }, { "c0", 0.5 }, { "d0", 0.6 }, { "e0", 0.3 }, { "f0", 0.6 }, { "g0", 0.6 }, { "h", 0.4 } },
          { { "e0", 0.1 }, { "f0", 0.9 } }, true, 44100.0, 1 },
        { "tremverb_96k", 43,
          { { "c0", 0.5 }, { "d0", 0.7 }, { "e0", 0.2 }, { "f0", 0.7 }, { "g0", 0.7 }, { "h0", 0.6 }, { "i0", 0.8 },
            { "m", 1 } },
          { { "e0", 0.5 }, { "h0", 0.3 } }, true, 96000.0 },
        { "grain_in_loop", 11,
          { { "b", false }, { "e0", 0.15 }, { "h0", 0.6 }, { "l0", 0.7 }, { "p0", 0.8 }, { "q0", 0.6 }, { "r0", 0.5 },
            { "s", true } } },
        { "grain_before", 11,
          { { "b", false }, { "e0", 0.1 }, { "h0", 0.5 }, { "l0", 0.8 }, { "p0", 0.3 }, { "r0", 0.2 }, { "s", false } } },
        // In ping-pong at 44.1 kHz, the pitch and the grain size gliding part-way.
        { "grain_pingpong_44k", 11,
          { { "b", false }, { "c", true }, { "e0", 0.12 }, { "h0", 0.6 }, { "l0", 0.7 }, { "p0", 0.7 }, { "q0", 0.5 },
            { "r0", 0.6 }, { "s", true } },
          { { "p0", 0.2 }, { "q0", 0.8 } }, true, 44100.0 },
        // The plain delay with its output gain away from unity, then gliding.
        { "delay_gain", 10, { { "b", false }, { "e0", 0.1 }, { "h0", 0.6 }, { "k0", 0.8 }, { "l0", 0.7 } },
          { { "k0", 0.3 } } },
        { "filter_band", 12, { { "b", false }, { "e0", 0.12 }, { "h0", 0.7 }, { "l0", 0.8 }, { "p0", 0.6 }, { "q0", 0.2 } },
          { { "p0", 0.3 } } },
        { "filter_pingpong", 12,
          { { "b", false }, { "c", true }, { "e0", 0.1 }, { "h0", 0.7 }, { "l0", 0.7 }, { "p0", 0.4 }, { "q0", 0.3 } } },
        { "mod_time", 13,
          { { "b", false }, { "e0", 0.12 }, { "h0", 0.5 }, { "l0", 0.7 }, { "p0", 0.6 }, { "q0", 0.8 }, { "r0", 0.7 },
            { "s", 0 }, { "u", 0 } } },
        { "mod_level", 13,
          { { "b", false }, { "e0", 0.08 }, { "h0", 0.4 }, { "l0", 0.9 }, { "p0", 0.7 }, { "q0", 0.9 }, { "s", 1 }, { "u", 1 } } },
        { "tape", 14,
          { { "b", false }, { "e0", 0.1 }, { "h0", 0.6 }, { "l0", 0.7 }, { "p0", 0.5 }, { "q0", 0.6 }, { "r0", 0.5 },
            { "s0", 0.5 } } },
        // Wow past a full cycle, deep flutter, ping-pong and both loop filters.
        { "tape_fast", 14,
          { { "b", false }, { "c", true }, { "e0", 0.1 }, { "h0", 0.5 }, { "i0", 0.3 }, { "j0", 0.5 }, { "l0", 0.8 },
            { "p0", 1.0 }, { "q0", 1.0 }, { "r0", 0.9 }, { "s0", 1.0 } } },
        { "wowflutter", 23, { { "c0", 1.0 }, { "d0", 0.8 }, { "e0", 0.7 }, { "f0", 0.9 } }, {}, false },
        { "chorus", 15,
          { { "b", 1 }, { "c0", 0.6 }, { "d0", 0.3 }, { "e0", 0.7 }, { "f0", 0.5 }, { "g0", 0.6 }, { "h0", 0.8 } },
          { { "c0", 0.9 }, { "d0", 0.1 }, { "e0", 0.4 }, { "f0", 0.2 }, { "g0", 0.1 } }, false },
        // The chorus on one channel at 96 kHz, its settings moving.
        { "chorus_mono_96k", 15,
          { { "b", 0 }, { "c0", 0.5 }, { "d0", 0.4 }, { "e0", 0.6 }, { "f0", 0.3 }, { "g0", 0.5 }, { "h0", 0.7 } },
          { { "c0", 0.8 }, { "d0", 0.2 }, { "f0", 0.6 } }, false, 96000.0, 1 },
        { "trichorus", 16,
          { { "b", 0 }, { "c0", 0.7 }, { "d0", 0.4 }, { "e0", 0.9 }, { "f0", 0.6 }, { "g0", 0.8 }, { "h0", 0.9 } },
          { { "c0", 0.2 }, { "e0", 0.5 }, { "f0", 0.9 } }, false },
        { "vibrato", 17, { { "b", 0 }, { "c0", 0.6 }, { "d0", 0.6 }, { "e0", 0.5 }, { "f0", 0.6 } },
          { { "c0", 0.8 }, { "d0", 0.3 }, { "e0", 0.1 } }, false },
        { "flanger", 18,
          { { "b", 0 }, { "c0", 0.5 }, { "d0", 0.4 }, { "e0", 0.8 }, { "f0", 0.85 }, { "g0", 0.5 }, { "h0", 0.8 } },
          { { "c0", 0.7 }, { "d0", 0.6 }, { "g0", 0.1 } }, false },
        { "bbp_falling", 19,
          { { "b", 0 }, { "c0", 0.5 }, { "d0", 0.7 }, { "e0", 0.9 }, { "f0", 0.6 }, { "g0", 0.6 }, { "h0", 0.7 } },
          { { "c0", 0.8 }, { "d0", 0.4 }, { "e0", 0.3 }, { "f0", 0.2 } }, false },
        { "bbp_rising", 19,
          { { "b", 1 }, { "c0", 0.7 }, { "d0", 0.4 }, { "e0", 0.2 }, { "f0", 0.0 }, { "g0", 0.4 }, { "h0", 0.6 } },
          {}, false },
        { "phaser", 20,
          { { "b", 0 }, { "c0", 0.6 }, { "d0", 0.5 }, { "e0", 0.8 }, { "f0", 0.7 }, { "g0", 0.4 }, { "h0", 0.9 },
            { "i", 1 } },
          { { "c0", 0.8 }, { "e0", 0.5 }, { "g0", 0.1 } }, false },
        { "ringmod", 34, { { "b0", 0.4 }, { "c0", 0.6 }, { "d0", 0.8 } }, { { "b0", 0.7 }, { "c0", 0.3 } }, false },
        { "shift_up", 36, { { "b0", 0.7 }, { "c0", 0.6 }, { "d0", 0.5 }, { "e0", 0.9 } }, { { "b0", 0.8 } }, false },
        { "shift_down", 36, { { "b0", 0.2 }, { "c0", 0.3 }, { "d0", 0.5 }, { "e0", 0.8 } }, {}, false },
        { "overdrive", 31,
          { { "b", 0 }, { "c0", 0.55 }, { "d0", 0.6 }, { "e0", 0.9 }, { "f", 0.7 }, { "g", 0.35 }, { "h", 0.6 } },
          { { "c0", 0.25 }, { "f", 0.4 } }, false },
        { "distortion", 31, { { "b", 1 }, { "c0", 0.4 }, { "e0", 0.8 } }, { { "c0", 0.9 } }, false },
        { "saturation", 31, { { "b", 2 }, { "c0", 0.6 } }, { { "c0", 0.3 } }, false },
        { "distortion_tone", 31, { { "b", 1 }, { "c0", 0.5 }, { "h", 0.8 }, { "f", 0.3 } },
          { { "h", 0.5 }, { "f", 0.5 } }, false },
        { "clip_smooth", 30, { { "b", 0 }, { "c0", 0.7 }, { "f", 0.2 }, { "g", 0.8 } }, { { "c0", 0.3 } }, false },
        { "clip_sine", 30, { { "b", 3 }, { "c0", 0.6 } }, { { "c0", 0.9 } }, false },
        { "clip_soft", 30, { { "b", 1 }, { "c0", 0.8 }, { "d0", 0.4 } }, { { "b", 2 } }, false },
        { "fold", 32, { { "b0", 0.5 }, { "e", 0.2 }, { "f", 0.7 } }, { { "b0", 0.8 } }, false },
        { "pulse_half", 33, { { "b", 1 }, { "c0", 0.3 }, { "d0", 0.6 }, { "e0", 0.7 } }, { { "c0", 0.5 } }, false },
        { "pulse_full", 33, { { "b", 2 }, { "c0", 0.45 }, { "d0", 0.2 } }, { { "d0", 0.7 } }, false },
        { "ladder_lp", 25, { { "b", 0 }, { "c0", 0.5 }, { "d0", 0.8 }, { "e0", 0.6 }, { "f", 0.3 } },
          { { "c0", 0.8 }, { "d0", 0.4 } }, false },
        { "ladder_hp", 25, { { "b", 2 }, { "c0", 0.3 }, { "d0", 0.5 }, { "e0", 0.2 } }, { { "c0", 0.6 } }, false },
        { "dual_comb", 21, { { "d", true }, { "e0", 0.2 }, { "f0", 0.35 }, { "g0", 0.7 } }, { { "e0", 0.4 } }, true },
        { "formant", 27, { { "b", 1 }, { "c0", 0.2 }, { "d0", 0.3 } }, { { "c0", 0.8 } }, false },
        { "lofi", 29, { { "b", 1 }, { "c0", 0.4 }, { "d0", 0.5 }, { "e0", 0.5 } }, { { "c0", 0.6 } }, false },
        { "limiter", 40, { { "b0", 0.4 }, { "c0", 0.8 }, { "d0", 0.5 } }, { { "b0", 0.7 } }, false },
        { "pitch_shifter", 35, { { "b0", 0.7 }, { "c0", 0.4 }, { "d0", 0.6 } }, { { "b0", 0.3 } }, true },
        // The trigger held from the start: a slice is taken, then looped on through the
        // silence, at a new speed part-way; or let go part-way, back to the input.
        { "repeat_held", 46,
          { { "c0", 0.12 }, { "d0", 0.7 }, { "e0", 0.6 }, { "f0", 0.8 }, { "g0", 0.3 }, { "h", 0.2 }, { "i", 0.8 },
            { "j0", 1.0 } },
          { { "d0", 0.3 }, { "g0", 0.6 } }, true },
        { "reverse_released", 45,
          { { "c0", 0.1 }, { "d0", 0.4 }, { "e0", 0.5 }, { "f0", 0.9 }, { "g0", 0.5 }, { "j0", 1.0 } },
          { { "j0", 0.0 } }, false },
        { "repeat_mono_96k", 46, { { "c0", 0.15 }, { "d0", 0.9 }, { "f0", 0.7 }, { "j0", 1.0 } }, { { "d0", 0.5 } }, true,
          96000.0, 1 },
    };
    return all;
}

// Noise over a low tone for the first frames, then silence for the tail.
juce::AudioBuffer<float> makeInput()
{
    juce::Random rng (4321);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const float tone = i < soundFrames ? 0.3f * std::sin (0.0144f * (float) i) : 0.0f;
        buffer.setSample (0, i, i < soundFrames ? tone + 0.4f * (rng.nextFloat() - 0.5f) : 0.0f);
        buffer.setSample (1, i, i < soundFrames ? -tone + 0.4f * (rng.nextFloat() - 0.5f) : 0.0f);
    }
    return buffer;
}

Rendering interleaved (const juce::AudioBuffer<float>& buffer)
{
    Rendering out;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            out.frames.push_back (buffer.getSample (ch, i));
    return out;
}

Rendering renderInput() { return interleaved (makeInput()); }

// The input through the case's type; the host's blocks vary in size.
Rendering render (const Case& c)
{
    juce::ScopedNoDenormals noDenormals;
    fxrig::Rig rig;
    const int id = c.type * 1000 + 1;
    auto unit = rig.addUnit (id, { { "a", true } });
    for (const auto& [name, value] : c.props)
        unit.setProperty (name, value, nullptr);
    auto engine = createFxEngine (id, rig.master, rig.data);
    engine->prepare ({ c.sampleRate, (juce::uint32) maxBlock, (juce::uint32) c.channels });

    auto buffer = makeInput();
    static const int sizes[] = { 128, 37, 256, 1, 200, 64, 255, 97 };
    auto all = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) c.channels);
    bool moved = false;
    for (int start = 0, k = 0; start < frames; ++k)
    {
        if (! moved && start >= laterFrame)
        {
            for (const auto& [name, value] : c.later)
                unit.setProperty (name, value, nullptr);
            moved = true;
        }
        const int n = juce::jmin (sizes[k % 8], frames - start);
        auto sub = all.getSubBlock ((size_t) start, (size_t) n);
        engine->process (juce::dsp::ProcessContextReplacing<float> (sub));
        start += n;
    }
    return interleaved (buffer);
}
} // namespace

TEST (TypeFixture, OutputMatchesStoredRendering)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto got = render (c);
        const auto worst = zvtest::writeOrCompareFixture (zvtest::fixtureFile ("types", c.name), "ZV_WRITE_TYPE_FIXTURES",
                                                          { { got.frames, 1.0e-6f, zvtest::stereoFrame() },
                                                            { got.sums, 1.0e-6f } });
        if (! worst.empty())
            std::printf ("%-16s largest difference %.3g\n", c.name, worst[0]);
    }
}

// The renderings must carry the effect: away from the dry input, wet sound in the tail
// where the input is silent (for the effects that ring on), and every case different from
// the others.
TEST (TypeFixture, CasesCarryTheirEffect)
{
    const Rendering input = renderInput();
    std::vector<Rendering> all;
    for (const auto& c : cases())
    {
        all.push_back (render (c));
        size_t at = 0;
        EXPECT_GT (zvtest::largestDifference (all.back().frames, input.frames, at), 0.05f) << c.name;
        if (! c.hasTail)
            continue;
        double tail = 0.0;
        for (size_t i = (size_t) soundFrames * 2; i < all.back().frames.size(); ++i)
            tail += (double) all.back().frames[i] * all.back().frames[i];
        EXPECT_GT (tail / (double) ((frames - soundFrames) * 2), 1.0e-5) << c.name;
    }
    for (size_t k = 0; k < all.size(); ++k)
        for (size_t j = k + 1; j < all.size(); ++j)
        {
            size_t at = 0;
            EXPECT_GT (zvtest::largestDifference (all[k].frames, all[j].frames, at), 0.01f)
                << cases()[k].name << " " << cases()[j].name;
        }
}
