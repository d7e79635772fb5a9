// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/MoreSources.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Runs the 2D LFO, envelope and MIDI source engines block by block and compares what they publish
// with values worked out by hand. A rig stores properties in a tree, builds one engine on it and,
// in block(), calls process() and then publishDisplayValues(); the tests read the results back
// from the rig's MasterData. Audio enters through the main or the side-chain buffer, MIDI state
// through model fields written before the block. The 2D LFO publishes its second output under the
// unit id plus 1000.
constexpr float pi = juce::MathConstants<float>::pi;

// A master tree with one unit child, the model, a main block and a side-chain block.
template <typename Engine>
struct MoreRig
{
    MoreRig (int id, std::initializer_list<std::pair<const char*, float>> props = {}, int channels = 2, int n = 512)
        : unitId (id), buffer (channels, n), side (1, n)
    {
        // JUCE leaves the samples of a newly sized AudioBuffer unset, so both buffers are cleared;
        // the tests that expect silence depend on it.
        buffer.clear();
        side.clear();
        // An AudioBlock only points at samples it does not own. Later writes to side therefore
        // reach the engine without handing the block over again, and side must live as long as the
        // block is in use.
        data.scratch[0] = juce::dsp::AudioBlock<float> (side);
        unit = juce::ValueTree ("M" + juce::String (id));
        for (auto& p : props)
            unit.setProperty (p.first, p.second, nullptr);
        tree.appendChild (unit, nullptr);
        engine = std::make_unique<Engine> (id, tree, data);
        // The side-chain block is handed over before prepare() and before the first process(), so
        // no block runs without it unless a test replaces it.
        engine->setScratchBlock (data.scratch[0]);
        engine->prepare ({ 48000.0, (juce::uint32) n, (juce::uint32) channels });
    }

    void block()
    {
        juce::dsp::AudioBlock<float> b (buffer);
        engine->process (juce::dsp::ProcessContextReplacing<float> (b));
        engine->publishDisplayValues();
    }

    // Fills channel ch of buf with a sine of amplitude a at hz, continuing its phase.
    void sine (juce::AudioBuffer<float>& buf, int ch, float a, float hz, double& phase)
    {
        for (int i = 0; i < buf.getNumSamples(); ++i)
        {
            buf.setSample (ch, i, a * (float) std::sin (phase));
            // Kept in double so that rounding stays small over many blocks. The step assumes the
            // 48000 Hz used in prepare(): 1000 Hz takes 48 samples per cycle.
            phase += 2.0 * juce::MathConstants<double>::pi * hz / 48000.0;
        }
    }

    float source (int key) const { return data.sourceValues.read (key); }
    // Same key layout as the engines use for display values: unit id times 100 plus k.
    float unitValue (int k) const { return data.unitValues.read (unitId * 100 + k); }
    int polarity (int key) const { return data.sourcePolarity.read (key); }
    const float* out (int ch = 0) const { return engine->getOutput().getChannelPointer ((size_t) ch); }

    int unitId;
    // Declared ahead of the engine, which is handed the model and the tree and so must be
    // destroyed before them.
    MasterData data;
    juce::ValueTree tree { "mastertree" };
    juce::ValueTree unit;
    juce::AudioBuffer<float> buffer, side;
    std::unique_ptr<Engine> engine;
};

//==============================================================================
TEST (TwodLfoCore, FiguresAtKnownPhases)
{
    struct Case
    {
        int figure;
        // theta is the phase in radians, s the angle the Shape control adds, and x and y the
        // expected point at full size.
        float theta, s, x, y;
    };
    // The points follow from short formulas. Figure 1 cubes cosine and sine, so pi / 4 gives
    // 0.7071^3 = 0.35355. Figure 3 at pi has radius -0.7 + 0.3 = -0.4, which times cos(pi) = -1
    // gives x = 0.4. Figure 4 is cos(theta + s), sin(theta - s), so s = pi / 2 at theta 0 gives
    // (0, -1). Figure 9 expects the formula of figure 5, which shows that a larger index ends up
    // there.
    const Case cases[] = {
        { 0, pi / 2, 0.0f, 1.0f, 0.0f },                 // figure eight
        { 0, pi / 4, 0.0f, 0.70710678f, 1.0f },
        { 1, 0.0f, 0.0f, 1.0f, 0.0f },                   // cubed circle
        { 1, pi / 4, 0.0f, 0.35355339f, 0.35355339f },
        { 2, 0.0f, 0.0f, 1.0f, 0.0f },                   // circle with a doubled counter-turn
        { 2, pi / 2, 0.0f, -0.333333f, 0.666667f },
        { 3, 0.0f, 0.0f, 1.0f, 0.0f },                   // limacon, radius 0.7 cos + 0.3
        { 3, pi, 0.0f, 0.4f, 0.0f },
        { 4, pi / 3, 0.0f, 0.5f, 0.8660254f },           // circle
        { 4, 0.0f, pi / 2, 0.0f, -1.0f },                // Shape turns X and Y apart
        { 5, 0.0f, 0.0f, 0.6f, 0.0f },                   // circle with four lobes
        { 5, pi / 4, 0.0f, 0.76568542f, 0.56568542f },
        { 9, pi / 3, 0.0f, 0.8f * 0.5f - 0.2f * std::cos (4 * pi / 3), 0.8f * 0.8660254f - 0.2f * std::sin (4 * pi / 3) },
    };
    for (const auto& c : cases)
    {
        float x = 0, y = 0;
        TwodLfoCore::figurePoint (c.figure, c.theta, c.s, x, y);
        EXPECT_NEAR (x, c.x, 2.0e-5f) << "figure " << c.figure << " theta " << c.theta;
        EXPECT_NEAR (y, c.y, 2.0e-5f) << "figure " << c.figure << " theta " << c.theta;
    }

    // The largest s each figure's Shape control can reach. Figure 0 stops at 3.14 and not at pi,
    // and EXPECT_FLOAT_EQ is strict enough to tell the two apart.
    const float reach[] = { 3.14f, pi, pi, 2 * pi, pi, pi / 2 };
    for (int v = 0; v < 6; ++v)
        EXPECT_FLOAT_EQ (TwodLfoCore::shapeReach (v), reach[v]) << v;
}

TEST (ZvTwodLfoEngine, FigureFourTracesACircleOfHalfTheSize)
{
    // Selector 5 is figure 4; Size 0.8 gives a radius of 0.4.
    MoreRig<ZvTwodLfoEngine> rig (11001, { { "c", 5.0f }, { "f0", 0.8f }, { "d0", 0.6f } });
    // Kept outside the block loop, so the step from the last sample of one block to the first of
    // the next is checked as well.
    float lastAngle = 0.0f;
    bool first = true;
    for (int b = 0; b < 8; ++b)
    {
        rig.block();
        for (int i = 0; i < 512; ++i)
        {
            const float x = rig.out (0)[i], y = rig.out (1)[i];
            ASSERT_NEAR (std::hypot (x, y), 0.4f, 1.0e-5f) << "block " << b << " sample " << i;
            const float angle = std::atan2 (y, x);
            if (! first)
            {
                // atan2 jumps from pi to -pi once per turn. Going from 3.13 to -3.13 gives -6.26,
                // and adding 2 pi restores the true step of about 0.023.
                float step = angle - lastAngle;
                if (step < -pi)
                    step += 2 * pi;
                EXPECT_GT (step, 0.0f); // counter-clockwise, never backwards
            }
            first = false;
            lastAngle = angle;
        }
    }
    // Both outputs publish sample 35 of the block, so the pair is a point that the figure really
    // passed through.
    EXPECT_FLOAT_EQ (rig.source (11001), rig.out (0)[35]);
    EXPECT_FLOAT_EQ (rig.source (12001), rig.out (1)[35]);
    // The display holds the last sample before halving.
    EXPECT_FLOAT_EQ (rig.unitValue (50), rig.out (0)[511] * 2.0f);
    EXPECT_FLOAT_EQ (rig.unitValue (51), rig.out (1)[511] * 2.0f);
}

TEST (ZvTwodLfoEngine, YOutputIsASourceUnderIdPlus1000)
{
    MoreRig<ZvTwodLfoEngine> rig (11003, { { "c", 1.0f }, { "d0", 0.9f } });
    rig.block();
    rig.block();
    EXPECT_EQ (rig.polarity (11003), 1);
    EXPECT_EQ (rig.polarity (12003), 1);
    const float y = rig.source (12003);
    // Y must be nonzero and differ from X, or the modulation check below could pass with the wrong
    // output.
    EXPECT_NE (y, 0.0f);
    EXPECT_NE (y, rig.source (11003));

    // A target whose first slot names 12003 at 100 % moves by the Y value.
    ModParam target (0.5f);
    // The digit alone matters for the field here: 1 names the source of the first slot and 2 its
    // depth in percent.
    ModParam::setField (target, "x1", 12003.0f);
    ModParam::setField (target, "x2", 100.0f);
    // The sum holds only the modulation and not the base value 0.5, so a depth of 100 % gives
    // exactly Y.
    EXPECT_FLOAT_EQ (modulationSum (rig.data.sourceValues, target), y);
}

TEST (ZvTwodLfoEngine, OffPublishesZeroOnBothOutputs)
{
    MoreRig<ZvTwodLfoEngine> rig (11004, { { "c", 2.0f } });
    rig.block();
    rig.unit.setProperty ("a", 0.0f, nullptr);
    rig.block();
    EXPECT_EQ (rig.source (11004), 0.0f);
    EXPECT_EQ (rig.source (12004), 0.0f);
    // Switching off zeroes the values but leaves the second output marked as bipolar.
    EXPECT_EQ (rig.polarity (12004), 1);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (rig.out (0)[i] + std::abs (rig.out (1)[i]), 0.0f);
}

TEST (ZvTwodLfoEngine, SizeAtItsMinimumGivesTinyValues)
{
    MoreRig<ZvTwodLfoEngine> rig (11005, { { "c", 5.0f }, { "f0", 0.0f } });
    rig.block();
    // Size 0 does not collapse the figure to nothing: the radius is half of a floor of 1e-7. The
    // tolerance is 2 % of that, so a plain zero would fail.
    EXPECT_NEAR (std::hypot (rig.source (11005), rig.source (12005)), 0.5e-7f, 1.0e-9f);
}

TEST (ZvTwodLfoEngine, ShapeRampsInFromZeroAfterReset)
{
    // Figure 4 at Shape 0.5: s ramps from 0 to pi / 2 over 512 samples. Halfway (s = pi / 4)
    // Y = sin(theta - pi / 4) = -cos(theta + pi / 4) = -X; at the end X = -sin, Y = -cos,
    // a circle again.
    MoreRig<ZvTwodLfoEngine> rig (11006, { { "c", 5.0f }, { "e0", 0.5f }, { "d0", 0.8f } });
    rig.block();
    // s has hardly left zero at the first sample, so the point is still almost on the circle;
    // hence the wider tolerance.
    EXPECT_NEAR (std::hypot (rig.out (0)[0], rig.out (1)[0]), 0.5f, 2.0e-3f);
    // Sample 255 is the 256th of 512 steps, exactly halfway up the ramp.
    EXPECT_NEAR (rig.out (0)[255], -rig.out (1)[255], 1.0e-5f);
    // Away from the halfway point X and Y are not opposite, which shows that the check above
    // depends on the ramp and does not hold everywhere.
    EXPECT_GT (std::abs (rig.out (0)[100] + rig.out (1)[100]), 1.0e-3f);
    rig.block();
    // The first block used up the whole ramp, so from here on s stays at pi / 2 and the radius at
    // half the size.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (std::hypot (rig.out (0)[i], rig.out (1)[i]), 0.5f, 1.0e-5f) << i;

    TwodLfoCore core;
    core.prepare (48000.0, 64);
    // The ramp is counted in samples: it stays at 512 when the sample rate doubles, and it is not
    // tied to the block size of 64 either.
    EXPECT_EQ (core.shapeRampLength(), 512);
    core.prepare (96000.0, 64);
    EXPECT_EQ (core.shapeRampLength(), 512);
}

TEST (TwodLfoCore, PathHas101PointsInsideTheBounds)
{
    juce::Path path;
    // The 2 offsets the drawing on both axes, so a box of 100 by 50 at the origin ends up spanning
    // 2 to 102 and 2 to 52.
    addTwodLfoShapeToPath (path, 4, { 0.0f, 0.0f, 100.0f, 50.0f }, 2.0f, 0.0f, 1.0f);
    const auto box = path.getBounds();
    EXPECT_NEAR (box.getX(), 2.0f, 1.0e-3f);
    EXPECT_NEAR (box.getRight(), 102.0f, 1.0e-3f);
    EXPECT_NEAR (box.getY(), 2.0f, 1.0e-3f);
    EXPECT_NEAR (box.getBottom(), 52.0f, 1.0e-3f);
    // The iterator counts path elements, the opening move included, so 101 means a start point and
    // 100 further ones. Closing the path would add another element.
    int points = 0;
    for (juce::Path::Iterator it (path); it.next();)
        ++points;
    EXPECT_EQ (points, 101);
}

//==============================================================================
TEST (ZvEnvfEngine, FullScaleSineAtUnityGainSettlesNearItsRms)
{
    struct Case
    {
        float inGain, lo, hi;
    };
    // The gain knob covers -24 to +24 dB around its centre. At +24 dB the factor is 15.85, giving
    // 0.7071 * 15.85 = 11.2; at -24 dB it is 0.0631, giving 0.0446.
    const Case cases[] = {
        { 0.5f, 0.70f, 0.715f },         // 0 dB: the RMS of a full-scale sine
        { 1.0f, 11.0f, 11.4f },          // +24 dB: 0.707 x 15.85, above 1
        { 0.0f, 0.0440f, 0.0452f },      // -24 dB
    };
    for (const auto& c : cases)
    {
        MoreRig<ZvEnvfEngine> rig (14001, { { "c0", c.inGain } }, 1);
        double phase = 0.0;
        // 100 blocks are 51200 samples, a little over a second, which gives the level time to
        // settle. What remains is ripple, so the rows hold ranges and not single values.
        for (int b = 0; b < 100; ++b)
        {
            rig.sine (rig.buffer, 0, 1.0f, 1000.0f, phase);
            rig.block();
        }
        EXPECT_GT (rig.source (14001), c.lo) << c.inGain;
        EXPECT_LT (rig.source (14001), c.hi) << c.inGain;
        EXPECT_EQ (rig.source (14001), rig.out()[35]);
        // Only the display is held just below 1. The +24 dB row shows the difference, as the
        // source itself passes 11 there.
        EXPECT_FLOAT_EQ (rig.unitValue (50), juce::jmin (rig.engine->getCore().display(), 0.9999999f));
    }
}

TEST (ZvEnvfEngine, SidechainSwitchSelectsTheSideChainBlock)
{
    struct Case
    {
        bool sidechain, sineOnMain, sineOnSide;
        float lo, hi;
    };
    // Each switch position is tried with the sine on the chosen input and then on the other one.
    // The rows with 0 for both limits demand exact silence, so the unselected input may not leak
    // in at all.
    const Case cases[] = {
        { true, false, true, 0.70f, 0.715f },
        { true, true, false, 0.0f, 0.0f },
        { false, true, false, 0.70f, 0.715f }, // a mono main block is read as it is
        { false, false, true, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        MoreRig<ZvEnvfEngine> rig (14002, { { "b", c.sidechain ? 1.0f : 0.0f } }, 1);
        // One phase per buffer, since sine() advances the phase it is given.
        double pm = 0.0, ps = 0.0;
        for (int b = 0; b < 100; ++b)
        {
            if (c.sineOnMain)
                rig.sine (rig.buffer, 0, 1.0f, 1000.0f, pm);
            if (c.sineOnSide)
                rig.sine (rig.side, 0, 1.0f, 1000.0f, ps);
            rig.block();
        }
        EXPECT_GE (rig.source (14002), c.lo) << c.sidechain << c.sineOnMain;
        EXPECT_LE (rig.source (14002), c.hi) << c.sidechain << c.sineOnMain;
    }
}

TEST (ZvEnvfEngine, StereoMainInputIsSummedAt0707)
{
    MoreRig<ZvEnvfEngine> rig (14003, {}, 2);
    double p0 = 0.0, p1 = 0.0;
    for (int b = 0; b < 100; ++b)
    {
        rig.sine (rig.buffer, 0, 1.0f, 1000.0f, p0);
        rig.sine (rig.buffer, 1, 1.0f, 1000.0f, p1);
        rig.block();
    }
    // Two equal sines in phase add up to an amplitude of 2 * 0.707 = 1.414, and the RMS factor
    // 0.7071 brings that to about 1.0.
    EXPECT_NEAR (rig.source (14003), 2.0f * 0.707f * 0.70710678f, 0.01f);
}

TEST (ZvEnvfEngine, DynamicModeFiresOnlyAtTheThreshold)
{
    struct Case
    {
        float amplitude, thresh, expected;
    };
    // The settled RMS is compared with the threshold: amplitude 1 gives 0.707, which is below
    // 0.8728 but above 0.5.
    const Case cases[] = {
        { 0.5f, 0.8728f, 0.0f }, // RMS 0.354, below the default threshold: never fires
        { 1.0f, 0.8728f, 0.0f }, // RMS 0.707: still below
        { 1.0f, 0.5f, 1.0f },    // fires, and each block above restarts it at the top
    };
    for (const auto& c : cases)
    {
        MoreRig<ZvEnvfEngine> rig (14004, { { "g", 1.0f }, { "h0", c.thresh } }, 1);
        double phase = 0.0;
        // The peak over all blocks is kept because an envelope that fired briefly and decayed
        // again would not show in the last value.
        float highest = 0.0f;
        for (int b = 0; b < 100; ++b)
        {
            rig.sine (rig.buffer, 0, c.amplitude, 1000.0f, phase);
            rig.block();
            highest = juce::jmax (highest, rig.source (14004));
        }
        EXPECT_NEAR (rig.source (14004), c.expected, 1.0e-4f) << c.amplitude << " " << c.thresh;
        if (c.expected == 0.0f)
            EXPECT_EQ (highest, 0.0f);
    }
}

TEST (ZvEnvfEngine, SilenceGivesZeroAndFilterTypesSetTheirGain)
{
    MoreRig<ZvEnvfEngine> rig (14005, { { "i", 2.0f } }, 1);
    for (int b = 0; b < 40; ++b)
        rig.block();
    EXPECT_EQ (rig.source (14005), 0.0f);
    EXPECT_FLOAT_EQ (rig.engine->getCore().filterGain(), 2.2f);

    // Type 2 comes last, after two types with gain 1, so its gain has to be set again and cannot
    // be left over from the start.
    const std::pair<float, float> gains[] = { { 1.0f, 1.0f }, { 3.0f, 1.0f }, { 2.0f, 2.2f } };
    for (auto [type, gain] : gains)
    {
        rig.unit.setProperty ("i", type, nullptr);
        // The gain is read only after a block has run with the new type.
        rig.block();
        EXPECT_FLOAT_EQ (rig.engine->getCore().filterGain(), gain) << type;
    }
    // Freq 1 gives 22 kHz at 48 kHz; the cutoff never reaches half the sample rate.
    rig.unit.setProperty ("d0", 1.0f, nullptr);
    rig.block();
    EXPECT_NEAR (rig.engine->getCore().filter().cutoffHz(), 22000.0f, 5.0f);
    EnvfInputFilter f;
    // At 22050 Hz half the sample rate is 11025, so the requested 22000 Hz lies far above it and
    // has to be limited.
    f.prepare (22050.0);
    f.setCutoff (22000.0f);
    EXPECT_LT (f.cutoffHz(), 11025.0f);
    float x[64];
    // A filter tuned to or past half the sample rate can become unstable, so a constant input is
    // run through it and every sample must stay finite.
    std::fill (std::begin (x), std::end (x), 0.5f);
    f.process (x, 64);
    for (float v : x)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (ZvEnvfEngine, ShortOrMissingSideChainReadsAsSilence)
{
    MoreRig<ZvEnvfEngine> rig (14006, { { "b", 1.0f } }, 1);
    // A default AudioBlock has no channels and no samples. It replaces the one from the rig's
    // constructor while the side-chain input is selected.
    rig.engine->setScratchBlock ({});
    rig.block();
    EXPECT_EQ (rig.source (14006), 0.0f);
}

//==============================================================================
TEST (ZvMidiNoteEngine, MapsTheLastNoteAgainstRootAndRange)
{
    struct Case
    {
        float root, range;
        bool bipolar;
        int note;
        float expected;
    };
    // A range of r covers r + 1 octaves. Unipolar output is (note - root) / (12 * (r + 1)) held to
    // 0..1: note 78 over root 60 with range 2 gives 18 / 36 = 0.5. Bipolar output divides by twice
    // that span and is held to -0.5..0.5: note 54 with range 0 gives -6 / 24 = -0.25.
    const Case cases[] = {
        { 60, 2, false, 60, 0.0f },  { 60, 2, false, 78, 0.5f },  { 60, 2, false, 100, 1.0f },
        { 60, 2, false, 48, 0.0f },  { 60, 2, true, 60, 0.0f },   { 60, 2, true, 24, -0.5f },
        { 60, 2, true, 96, 0.5f },   { 60, 2, false, 0, 0.0f },   { 60, 2, true, 0, -0.5f },
        { 48, 0, false, 54, 0.5f },  // one octave
        { 60, -3, false, 66, 0.5f }, // a negative range counts as 0 octaves
        { 60, -3, true, 54, -0.25f },
        { 200, 1, false, 127, 0.0f }, // root limited to 127
        { 0, 1e9f, false, 127, 127.0f / 132.0f }, // range limited to 10 octaves
    };
    for (const auto& c : cases)
    {
        MoreRig<ZvMidiNoteEngine> rig (21001, { { "b", c.bipolar ? 1.0f : 0.0f }, { "c", c.root }, { "d", c.range } });
        // Written straight into the model before the block, in place of an incoming MIDI message.
        rig.data.lastNote = c.note;
        rig.block();
        EXPECT_NEAR (rig.source (21001), c.expected, 1.0e-6f) << c.root << " " << c.range << " " << c.note;
        EXPECT_EQ (rig.unitValue (50), rig.source (21001));
        EXPECT_EQ (rig.polarity (21001), c.bipolar ? 1 : 0);
    }
}

TEST (ZvMidiSources, BipolarSwitchRaisesTheFlagAndOffPublishesZero)
{
    MoreRig<ZvMidiNoteEngine> note (21002);
    MoreRig<ZvMidiCcEngine> cc (23002, { { "c", 1.0f } });
    // Each rig has its own model, so both flags are cleared and later checked separately.
    for (auto* data : { &note.data, &cc.data })
        data->modSources.bipolarChanged = false;
    note.unit.setProperty ("b", 0.0f, nullptr); // raised even when unchanged
    cc.unit.setProperty ("b", 1.0f, nullptr);
    EXPECT_TRUE (note.data.modSources.bipolarChanged.load());
    EXPECT_TRUE (cc.data.modSources.bipolarChanged.load());

    // Both inputs are moved away from zero first, so the zeros at the end come from the power
    // switch and not from idle input.
    note.data.lastNote = 90;
    cc.data.ccValues[1] = 1.0f;
    note.unit.setProperty ("a", 0.0f, nullptr);
    cc.unit.setProperty ("a", 0.0f, nullptr);
    note.block();
    cc.block();
    EXPECT_EQ (note.source (21002), 0.0f);
    EXPECT_EQ (cc.source (23002), 0.0f);
}

TEST (ZvMidiCcEngine, ReadsItsControllerFromTheTable)
{
    struct Case
    {
        float controller;
        bool bipolar;
        // Tells a controller that was never received from one that sits at 0. It matters in
        // bipolar mode, where the first gives the neutral 0 and the second -0.5.
        bool received;
        float stored, expected;
    };
    const Case cases[] = {
        { 74, false, false, 0.0f, 0.0f },                 // never received
        { 74, true, false, 0.0f, 0.0f },                  // never received, bipolar: 0 as well
        { 74, false, true, 127.0f / 128.0f, 0.9921875f },
        { 74, true, true, 127.0f / 128.0f, 0.4921875f },
        { 74, true, true, 0.0f, -0.5f },                  // received (or reset to) 0
        { 300, false, true, 0.25f, 0.25f },               // controller limited to 127
        { -5, false, true, 0.75f, 0.75f },                // and to 0
    };
    for (const auto& c : cases)
    {
        MoreRig<ZvMidiCcEngine> rig (23001, { { "b", c.bipolar ? 1.0f : 0.0f }, { "c", c.controller } });
        // Limits the index just as the engine is expected to, so 300 lands on 127 and -5 on 0. It
        // also keeps the two writes below inside the tables.
        const int slot = juce::jlimit (0, 127, (int) c.controller);
        rig.data.ccValues[(size_t) slot] = c.stored;
        rig.data.ccReceived[(size_t) slot] = c.received;
        rig.block();
        EXPECT_FLOAT_EQ (rig.source (23001), c.expected) << c.controller;
        EXPECT_EQ (rig.polarity (23001), c.bipolar ? 1 : 0);
        EXPECT_EQ (rig.unitValue (50), rig.source (23001));
    }
}

TEST (ZvMidiVelAndMwEngines, ClampTheirValues)
{
    struct Case
    {
        float stored, velocity, wheel;
    };
    // Velocity is held to 0..1 and the wheel to -0.5..0.5. The wheel is only clamped, not shifted
    // or scaled: 0.25 stays 0.25, while 100 / 127 = 0.787 is cut to 0.5.
    const Case cases[] = {
        { 100.0f / 127.0f, 100.0f / 127.0f, 0.5f },
        { 0.25f, 0.25f, 0.25f },
        { 1.5f, 1.0f, 0.5f },
        { -2.0f, 0.0f, -0.5f },
    };
    for (const auto& c : cases)
    {
        MoreRig<ZvMidiVelEngine> vel (22001);
        MoreRig<ZvMidiMwEngine> mw (24001);
        vel.data.lastVelocity = c.stored;
        mw.data.modWheel = c.stored;
        vel.block();
        mw.block();
        EXPECT_FLOAT_EQ (vel.source (22001), c.velocity) << c.stored;
        EXPECT_FLOAT_EQ (mw.source (24001), c.wheel) << c.stored;
        EXPECT_EQ (mw.polarity (24001), 1);
        EXPECT_EQ (mw.unitValue (50), mw.source (24001));
    }
}

//==============================================================================
TEST (MoreSources, ProcessDoesNotAllocate)
{
    // Where operator new cannot be counted, a total of zero would say nothing, so the test is
    // skipped instead of passing.
    if (! zvtest::allocationCoverage().operatorNew)
        GTEST_SKIP() << zvtest::allocationCoverage().description;

    MoreRig<ZvTwodLfoEngine> twod (11010, { { "b", 1.0f }, { "e0", 0.5f } });
    // This one runs in dynamic mode with a threshold of 0.3, which a full-scale sine at an RMS of
    // 0.707 exceeds; the next rig keeps the mode at its default and uses another filter type, so
    // both modes are covered.
    MoreRig<ZvEnvfEngine> envf (14010, { { "i", 2.0f }, { "g", 1.0f }, { "h0", 0.3f } });
    MoreRig<ZvEnvfEngine> follow (14011, { { "i", 3.0f } });
    MoreRig<ZvMidiNoteEngine> note (21010);
    MoreRig<ZvMidiVelEngine> vel (22010);
    MoreRig<ZvMidiCcEngine> cc (23010, { { "c", 7.0f } });
    MoreRig<ZvMidiMwEngine> mw (24010);
    double phase = 0.0;
    envf.sine (envf.buffer, 0, 1.0f, 440.0f, phase);
    // Copied before any block runs, so both envelope rigs start from the same sine.
    follow.buffer.makeCopyOf (envf.buffer);
    // Every engine runs one block before counting starts, which keeps the setup work of a first
    // block out of the total.
    twod.block(), envf.block(), follow.block(), note.block(), vel.block(), cc.block(), mw.block();

    zvtest::ScopedAllocationCounter counter;
    for (int b = 0; b < 100; ++b)
    {
        // Playing on every third block makes the transport start and stop while the synced LFO is
        // being counted.
        twod.data.isPlaying = b % 3 == 0;
        twod.block();
        envf.block();
        follow.block();
        note.block();
        vel.block();
        cc.block();
        mw.block();
    }
    EXPECT_EQ (counter.allocations(), 0);
}
} // namespace
