// Changes while a low sine plays must not click: a latent unit entering or leaving one lane
// moves every other path in time (alignment, lane dry, master dry), and a unit's power
// switch fades its wet part. The click detector is the output's largest sample-to-sample
// step against the sine's own.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "tests/support/ProcessorRig.h"
#include "tests/support/Signals.h"
#include "tests/support/TestEngines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zvtest;

namespace
{
constexpr double rate = 48000.0;
constexpr double sineHz = 100.0;
constexpr float amplitude = 0.5f;

// Started off its zero crossing, so no change lands on one by chance of the round times.
float lowSine (juce::int64 i)
{
    return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * sineHz * (double) i / rate + 1.0);
}

// The sine's own largest step, with room for the make-up gains and rounding; a gap or a
// jump in any path is several times larger.
const float allowedStep = 1.2f * amplitude * (float) (juce::MathConstants<double>::twoPi * sineHz / rate);

struct Wiring
{
    const char* name;
    int mode, midPosition, routing;
};

const Wiring wirings[] = {
    { "three bands", 2, 0, 0 },
    { "two bands, Mid before the split", 1, 0, 0 },
    { "two bands, Mid after the split", 1, 1, 0 },
    { "one band parallel", 0, 0, 0 },
    { "one band serial", 0, 0, 1 },
};

const char* const laneNames[3] = { "Hi", "Mid", "Lo" };
const char* const laneMixIds[3] = { "C_m", "C_n", "C_o" };
const int blockSizes[] = { 32, 256, 2048 };

// Seconds as whole blocks: the tests change nothing but what they name (a block of another
// length is a change of its own).
juce::int64 wholeBlocks (double seconds, int blockSize)
{
    return ((juce::int64) (seconds * rate) / blockSize + 1) * blockSize;
}

// Everything a rig played, so a step across the moment of a change is seen too.
struct Record
{
    std::vector<float> out;
    size_t mark = 0;

    void add (const std::vector<float>& v) { out.insert (out.end(), v.begin(), v.end()); }
    // Marks where the next change happens.
    void markNow() { mark = out.size(); }
    // The largest step from the last sample before the mark to the end.
    float stepSinceMark() const { return zvtest::largestStep (out.data(), (int) mark - 1, (int) out.size()); }
};
} // namespace

// The 50-sample latent stand-in enters one lane and leaves it again, in every wiring, at
// lane mixes 1 and 0.5 (the lanes' dry paths are heard too).
TEST (ChainChangeClicks, LatentUnitEnteringOrLeavingALaneDoesNotClick)
{
    for (const auto& w : wirings)
        for (int lane = 0; lane < 3; ++lane)
            for (int blockSize : blockSizes)
                for (float laneMix : { 1.0f, 0.5f })
                {
                    SCOPED_TRACE (testing::Message() << w.name << ", " << laneNames[lane] << " lane, block " << blockSize
                                                     << ", lane mix " << laneMix);
                    EngineRig r (rate, blockSize);
                    r.set ("Z_a", w.mode);
                    r.set ("Z_g", w.midPosition);
                    r.set ("Z_h", w.routing);
                    for (const char* id : laneMixIds)
                        r.param (id, laneMix);
                    Record rec;
                    // Past the engine's fade-in and the crossovers' first glide (a step per block).
                    r.run (wholeBlocks (2.0, blockSize), lowSine);
                    rec.add (r.run (wholeBlocks (0.05, blockSize), lowSine));
                    ASSERT_GT (rec.stepSinceMark(), 0.5f * allowedStep);
                    ASSERT_LE (rec.stepSinceMark(), allowedStep);

                    rec.markNow();
                    r.setChain (lane, "93050");
                    rec.add (r.run (wholeBlocks (0.3, blockSize), lowSine));
                    EXPECT_EQ (r.engine->getLaneLatency (lane), 50);
            EXPECT_LE (rec.stepSinceMark(), allowedStep) << "adding";

                    rec.markNow();
                    r.setChain (lane, "");
                    rec.add (r.run (wholeBlocks (0.3, blockSize), lowSine));
                    EXPECT_EQ (r.latency, 0);
                    EXPECT_LE (rec.stepSinceMark(), allowedStep) << "removing";
                }
}

// Through the whole processor at master mix 0.5: the master dry path, delayed by the total
// latency, moves with the lanes when that latency changes.
TEST (ChainChangeClicks, MasterDryPathFollowsALatencyChangeWithoutAJump)
{
    for (const auto& w : { wirings[0], wirings[1], wirings[3], wirings[4] })
        for (int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << w.name << ", block " << blockSize);
            ProcessorRig r (rate, blockSize, w.mode, w.midPosition, w.routing);
            r.setParam ("Z_p", 0.5f);
            auto blocks = [blockSize] (double seconds) { return (int) (seconds * rate) / blockSize + 1; };
            Record rec;
            r.run (blocks (2.0), lowSine);
            rec.add (r.run (blocks (0.05), lowSine));
            ASSERT_LE (rec.stepSinceMark(), allowedStep);

            rec.markNow();
            r.setChain (0, "93050");
            rec.add (r.run (blocks (0.3), lowSine));
            EXPECT_EQ (r.p.engine->computeLatency(), 50);
            EXPECT_LE (rec.stepSinceMark(), allowedStep) << "adding";

            rec.markNow();
            r.setChain (0, "");
            rec.add (r.run (blocks (0.3), lowSine));
            EXPECT_LE (rec.stepSinceMark(), allowedStep) << "removing";
        }
}

// A unit switched on while the sine plays: the wet part fades in, the dry part carries on
// without a gap (latent units keep their dry delay line), and the units that only fade
// their wet part in and out come back without a reset, also when switched straight back on
// while their wet part is still fading out.
TEST (ChainChangeClicks, PowerSwitchOfAUnitDoesNotClick)
{
    struct Case
    {
        const char* what;
        int id;
        bool resetsOnPowerOn; // then only a full fade-out comes before the switch back on
        const char* knob = nullptr; // a setting that makes the wet part differ from the dry
        float value = 0.0f;
    };
    const Case cases[] = {
        { "limiter", 40001, false },           { "bass mono", 50001, false },
        { "utility", 48001, false, "b", 0.8f }, { "tilt EQ", 28001, false, "c", 0.8f },
        { "overdrive", 31001, false },         { "clipper", 30001, false },
        { "Haas", 49001, false },              { "ladder", 25001, true },
        { "wavefolder", 32001, true },
    };
    for (const auto& c : cases)
        for (int blockSize : blockSizes)
            for (double offSeconds : { 0.3, 0.005 })
            {
                if (c.resetsOnPowerOn && offSeconds < 0.1)
                    continue;
                SCOPED_TRACE (testing::Message() << c.what << ", block " << blockSize << ", off for " << offSeconds << " s");
                EngineRig r (rate, blockSize);
                r.engine->getLane (0).getBuilder().setFactory (createFxEngine);
                r.set ("Z_a", 0); // one band, serial: the unit is all there is
                r.set ("Z_h", 1);
                juce::ValueTree unit ("F" + juce::String (c.id));
                if (c.knob != nullptr)
                    unit.setProperty (c.knob, c.value, nullptr);
                r.tree.appendChild (unit, nullptr);
                r.setChain (0, juce::String (c.id));
                r.param ("C_m", 0.5f); // the lane's dry part is heard as well
                Record rec;
                r.run (wholeBlocks (0.5, blockSize), lowSine);
                rec.add (r.run (wholeBlocks (0.05, blockSize), lowSine));
                const float own = rec.stepSinceMark();
                ASSERT_GT (own, 0.3f * allowedStep);
                // The unit's own sound may step a little more than the sine; a gap or a jump is
                // many times more.
                const float allowed = 1.5f * juce::jmax (own, allowedStep);

                rec.markNow();
                unit.setProperty ("a", 0, nullptr);
                rec.add (r.run (wholeBlocks (offSeconds, blockSize), lowSine));
                EXPECT_LE (rec.stepSinceMark(), allowed) << "switching off";
                rec.markNow();
                unit.setProperty ("a", 1, nullptr);
                rec.add (r.run (wholeBlocks (0.2, blockSize), lowSine));
                EXPECT_LE (rec.stepSinceMark(), allowed) << "switching on";
            }
}
