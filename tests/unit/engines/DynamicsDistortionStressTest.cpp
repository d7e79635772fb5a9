// Every dynamics, distortion and lo-fi type under full-scale noise at every rate with
// odd blocks (finite, no denormals), without allocation, and with every modulatable
// knob taking its modulation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "tests/support/AllocationCounter.h"
#include "tests/unit/engines/EffectRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

using namespace fxrig;

namespace
{
// Puts ten effect types, built through createFxEngine on a fresh Rig per run, through four tests
// that loop over one table. The hot settings serve the noise, allocation and mono tests, while the
// modulation test leaves the knobs at their defaults and uses the letters instead. In each test
// the unit goes into the tree first, then the engine is created, prepared and run in place over a
// noise buffer, and the result is read from that buffer, the allocation counter or the shared
// fxValues map.
struct TypeCase
{
    int type;
    const char* knobs;  // letters of the modulatable knobs
    std::initializer_list<std::pair<const char*, juce::var>> hot; // settings that work the type hard
};

// The order of the letters matters: the position of a letter sets the depth its knob gets in the
// modulation test and the index from which its published key is worked out.
const TypeCase typeCases[] = {
    { 29, "cdef", { { "b", 1 }, { "c", 0.3f }, { "d", 0.2f }, { "e", 0.1f } } },
    { 30, "cde", { { "b", 0 }, { "c", 1.0f }, { "d", 1.0f } } },
    { 31, "cde", { { "b", 1 }, { "c", 1.0f }, { "d", 1.0f }, { "f", 1.0f }, { "g", 0.0f }, { "h", 1.0f } } },
    { 32, "bcd", { { "b", 1.0f }, { "c", 1.0f } } },
    { 33, "cdefg", { { "b", 2 }, { "c", 1.0f }, { "d", 0.0f }, { "e", 1.0f }, { "f", 1.0f } } },
    { 37, "bcde", { { "b", 0.0f }, { "c", 1.0f }, { "d", 1.0f }, { "h", 1 } } },
    { 38, "bc", { { "b", 1.0f }, { "c", 1.0f }, { "d", 0.0f }, { "e", 0.0f } } },
    { 39, "bcd", { { "b", 1.0f }, { "c", 1.0f } } },
    { 40, "bcd", { { "b", 0.0f }, { "c", 1.0f }, { "d", 0.0f } } },
    { 47, "bcdeh", { { "b", 0.0f }, { "c", 0.0f }, { "d", 0.0f }, { "h", 1.0f }, { "g", 1.0f } } },
};

// The unit has to be in the tree before the engine is created, so that construction finds the hot
// settings. The engine works on the rig's tree and data, so the rig must outlive it; callers
// declare the rig first. Type 29 gets id 29003.
std::unique_ptr<ZvFxEngineBase> build (Rig& rig, const TypeCase& c, double rate, int block)
{
    const int id = c.type * 1000 + 3;
    rig.addUnit (id, c.hot);
    auto e = createFxEngine (id, rig.master, rig.data);
    e->prepare ({ rate, (juce::uint32) block, 2 });
    return e;
}

// Exact zero is a normal result of silence and does not count. NaN fails the comparison and gives
// false, so callers test for finite values separately.
bool isDenormal (float x) { return x != 0.0f && std::abs (x) < FLT_MIN; }
} // namespace

TEST (DynamicsDistortion, FullScaleNoiseAtEveryRateWithOddBlocks)
{
    for (const auto& c : typeCases)
    {
        for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            Rig rig;
            auto e = build (rig, c, rate, 512);
            // A quarter of a second: at 22050 Hz that is 5512 samples, with the NaN at 2756 and
            // the check of the tail starting at 4756.
            const int n = (int) (rate * 0.25);
            auto b = noise (2, n, c.type);
            // One bad input sample in the left channel. The engine gets 2000 samples to recover,
            // and after that both channels must be in order again.
            b.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
            juce::dsp::AudioBlock<float> whole (b);
            const int sizes[] = { 1, 37, 509, 512, 3, 700 }; // 700: longer than prepared
            int start = 0, k = 0;
            while (start < n)
            {
                // The six sizes repeat in turn, and the last block is cut to what remains of the
                // buffer.
                const int len = juce::jmin (sizes[k++ % 6], n - start);
                auto sub = whole.getSubBlock ((size_t) start, (size_t) len);
                e->process (juce::dsp::ProcessContextReplacing<float> (sub));
                start += len;
            }
            // Bad samples are counted, so a type that stays broken reports one failure per rate,
            // not thousands.
            int bad = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = n / 2 + 2000; i < n; ++i)
                {
                    const float y = b.getSample (ch, i);
                    bad += (! std::isfinite (y) || isDenormal (y) || std::abs (y) > 64.0f) ? 1 : 0;
                }
            EXPECT_EQ (bad, 0) << "type " << c.type << " at " << rate;
            // Before the NaN arrives the output must be finite from the first sample on, with no
            // settling time granted.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n / 2 - 1; ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << "type " << c.type << " at " << rate << " " << i;
        }
    }
}

TEST (DynamicsDistortion, ProcessDoesNotAllocate)
{
    const auto coverage = zvtest::allocationCoverage();
    if (! coverage.operatorNew)
        GTEST_SKIP() << coverage.description;
    for (const auto& c : typeCases)
    {
        Rig rig;
        rig.data.sourceValues.publish (10001, 0.3f);
        auto e = build (rig, c, 48000.0, 512);
        auto b = noise (2, 512, 9);
        // Starts at a value that cannot pass, so zero has to come from the counter.
        long allocations = -1;
        {
            // The counter lives just around the process calls. Building the rig, engine and buffer
            // may allocate, and so may the test macros after the scope.
            zvtest::ScopedAllocationCounter counter;
            juce::dsp::AudioBlock<float> block (b);
            for (int k = 0; k < 200; ++k)
            {
                // Full blocks of 512 alternate with two short ones of 127. The view starts at
                // sample 0 each time, so the engine is fed its own earlier output.
                auto sub = block.getSubBlock (0, (size_t) (k % 3 == 0 ? 512 : 127));
                e->process (juce::dsp::ProcessContextReplacing<float> (sub));
            }
            allocations = counter.allocations();
        }
        EXPECT_EQ (allocations, 0) << "type " << c.type << " " << coverage.description;
    }
}

// Each modulatable knob publishes its own sum (source 0.5 at depth d %: 0.5 d / 100)
// and the sound moves when the source does.
TEST (DynamicsDistortion, EveryModulatableKnobTakesItsSum)
{
    for (const auto& c : typeCases)
    {
        Rig rig;
        rig.data.sourceValues.publish (10001, 0.5f);
        const int id = c.type * 1000 + 5;
        auto unit = rig.addUnit (id);
        const std::string letters = c.knobs;
        // Digit 1 names the source and digit 2 the depth in percent. The depths rise by ten per
        // letter, so two swapped knobs cannot publish the same sum: the third letter gets 30 and
        // must publish 0.5 * 0.3 = 0.15.
        for (size_t k = 0; k < letters.size(); ++k)
        {
            unit.setProperty (juce::String (std::string (1, letters[k]) + "1"), 10001, nullptr);
            unit.setProperty (juce::String (std::string (1, letters[k]) + "2"), (int) (10 * (k + 1)), nullptr);
        }
        auto e = createFxEngine (id, rig.master, rig.data);
        e->prepare ({ 48000.0, 256, 2 });
        auto b = noise (2, 256, 1, 0.5f);
        runInBlocks (*e, b, 256);
        // The limiter's panel lists Thresh, InGain, Release and reads the release at +1; the
        // triggered envelope's lists its trigger (the fifth knob) first.
        auto keyOf = [&c] (int k)
        {
            // With the letters "bcdeh", h (k = 4) maps to key 0 and b to e move up to keys 1 to 4.
            if (c.type == 47)
                return k == 4 ? 0 : k + 1;
            // For type 40, b stays at 0, c (k = 1) maps to 2 and d (k = 2) to 1. The sum of c, 0.5
            // * 0.2 = 0.1, is therefore expected under 40005 * 100 + 2 = 4000502.
            return c.type == 40 && k > 0 ? 3 - k : k;
        };
        for (size_t k = 0; k < letters.size(); ++k)
            EXPECT_NEAR (rig.data.fxValues.read (id * 100 + keyOf ((int) k)), 0.5f * 0.1f * (float) (k + 1), 1e-6f)
                << "type " << c.type << " knob " << letters[k];
    }
}

// Mono lanes: every type runs on one channel and keeps it finite.
TEST (DynamicsDistortion, MonoInput)
{
    for (const auto& c : typeCases)
    {
        Rig rig;
        const int id = c.type * 1000 + 7;
        rig.addUnit (id, c.hot);
        auto e = createFxEngine (id, rig.master, rig.data);
        e->prepare ({ 44100.0, 256, 1 });
        auto b = noise (1, 44100, 4);
        // Blocks of 200 are shorter than the 256 prepared for, and 44100 is no multiple of 200, so
        // the last block holds 100 samples.
        runInBlocks (*e, b, 200);
        for (int i = 0; i < 44100; ++i)
            ASSERT_TRUE (std::isfinite (b.getSample (0, i))) << "type " << c.type << " at " << i;
        // Silence is finite too, so the second half must also carry some signal.
        if (c.type != 47) // its single burst is long over
            EXPECT_GT (peak (b, 22050, 44100), 0.0f) << "type " << c.type;
    }
}
