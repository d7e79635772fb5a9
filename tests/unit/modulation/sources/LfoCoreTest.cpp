// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/LfoCore.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double rate48k = 48000.0;
constexpr int block = 512;

// Knob value that lands in the middle of division i (of 26).
float divisionKnob (int i)
{
    return ((float) i + 0.5f) / 25.5f;
}

// A host that advances its position by the block length while playing.
struct Transport
{
    float bpm = 120.0f;
    double ppq = 0.0;
    bool playing = false;

    void advance (int n, double sampleRate) { if (playing) ppq += n * bpm / (60.0 * sampleRate); }
};

// Runs blocks and returns the frequency measured from the phase published after each
// block, skipping the first blocks (the increment ramp and the first alignment).
double measuredHz (LfoCore& lfo, const LfoParams& p, Transport& t, int blocks, double sampleRate = rate48k,
                   int n = block, const LfoModSums& sums = {})
{
    const int skip = 4;
    double cycles = 0.0;
    float prev = 0.0f;
    for (int b = 0; b < blocks + skip; ++b)
    {
        lfo.process (p, sums, t.bpm, (float) t.ppq, t.playing, n);
        t.advance (n, sampleRate);
        const float ph = lfo.phase();
        if (b >= skip)
        {
            double d = ph - prev;
            if (d < 0.0)
                d += 1.0;
            cycles += d;
        }
        prev = ph;
    }
    return cycles / ((double) blocks * n / sampleRate);
}

struct SyncCase
{
    int division;
    double bars;
};

// Cycle lengths in bars of a few divisions; at 120 BPM a bar lasts 2 s.
const SyncCase syncCases[] = { { 6, 4.0 }, { 10, 1.0 }, { 13, 0.375 }, { 16, 0.25 }, { 19, 0.125 },
                               { 21, 0.0625 }, { 23, 0.03125 }, { 25, 0.015625 } };

class LfoSyncedRate : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (LfoSyncedRate, PhaseRunsAtTheNoteValueWhilePlayingAndStopped)
{
    const auto c = GetParam();
    const double expected = 1.0 / (2.0 * c.bars);
    // At least a few cycles, and long enough for slow divisions.
    const int blocks = (int) std::ceil (juce::jmax (4.0 / expected, 2.0) * rate48k / block);

    for (bool playing : { true, false })
    {
        LfoCore lfo;
        lfo.prepare (rate48k, block);
        LfoParams p;
        p.synced = true;
        p.rate.value = divisionKnob (c.division);
        Transport t;
        t.playing = playing;
        const double hz = measuredHz (lfo, p, t, blocks);
        // Playing, the phase is re-aligned to the host every block, so it is exact. Stopped,
        // it runs on by float additions of a small increment, whose rounding drifts by up
        // to a few parts in 10^4 at the slowest divisions.
        EXPECT_NEAR (hz, expected, expected * (playing ? 1e-4 : 2e-3)) << "division " << c.division << " playing " << playing;
    }
}

INSTANTIATE_TEST_SUITE_P (Divisions, LfoSyncedRate, ::testing::ValuesIn (syncCases),
                          [] (const ::testing::TestParamInfo<SyncCase>& info)
                          { return "Division" + std::to_string (info.param.division); });

TEST (LfoCore, SyncedRateFollowsTempo)
{
    struct Case
    {
        float bpm;
        bool playing;
        double hz;
    };
    // 1/4 bar at the host tempo. Below 10 BPM the rate is that of 10 BPM while stopped;
    // while playing the phase follows the host's beats (a 1/4 bar cycle per beat).
    const Case cases[] = { { 60.0f, true, 1.0 },     { 90.0f, true, 1.5 },  { 174.0f, true, 2.9 },
                           { 174.0f, false, 2.9 },   { 5.0f, false, 10.0 / 60.0 }, { 5.0f, true, 5.0 / 60.0 } };
    for (const auto& c : cases)
    {
        LfoCore lfo;
        lfo.prepare (rate48k, block);
        LfoParams p;
        p.synced = true;
        p.rate.value = divisionKnob (16);
        Transport t;
        t.bpm = c.bpm;
        t.playing = c.playing;
        const int blocks = (int) std::ceil (juce::jmax (3.0 / c.hz, 2.0) * rate48k / block);
        EXPECT_NEAR (measuredHz (lfo, p, t, blocks), c.hz, c.hz * (c.playing ? 1e-4 : 2e-3)) << c.bpm << " " << c.playing;
    }
}

struct FreeCase
{
    float knob, modSum;
    double hz;
    double sampleRate;
    int block = 512;
};

// Both ends of the free curve, its clamp of the knob plus modulation, and rates other
// than 48 kHz.
const FreeCase freeCases[] = {
    { 0.0f, 0.0f, 0.01, 48000.0 },   { 1.0f, 0.0f, 20.0, 48000.0 },  { 0.5f, 0.8f, 20.0, 48000.0 },
    { 0.5f, -0.9f, 0.01, 48000.0 },  { 1.0f, 0.0f, 20.0, 96000.0 },  { 0.0f, 0.0f, 0.01, 44100.0 },
    { 1.0f, 0.0f, 20.0, 500.0, 16 },
};

TEST (LfoCore, FreeRateAtBothEnds)
{
    for (const auto& c : freeCases)
    {
        LfoCore lfo;
        lfo.prepare (c.sampleRate, c.block);
        LfoParams p;
        p.rate.value = c.knob;
        Transport t;
        const double seconds = juce::jmax (3.0 / c.hz, 2.0);
        const double sr = juce::jmax (c.sampleRate, 1000.0); // rates below 1 kHz run as 1 kHz
        const int blocks = (int) std::ceil (seconds * sr / c.block);
        const double hz = measuredHz (lfo, p, t, blocks, sr, c.block, { c.modSum, 0.0f, 0.0f });
        // At 0.01 Hz the float phase steps are so small that their rounding shifts the
        // rate by up to about 1 % (measured); the fast end is exact to a few 10^-5.
        EXPECT_NEAR (hz, c.hz, c.hz * (c.hz < 0.1 ? 0.02 : 2e-4)) << c.knob << " + " << c.modSum << " at " << c.sampleRate;
    }
}

// Expected phases of the next block from the phase before it (steady increment).
std::vector<float> nextPhases (float phase, float inc, int n)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        phase += inc;
        phase -= std::trunc (phase);
        v[(size_t) i] = phase;
    }
    return v;
}

struct WaveCase
{
    int wave1, wave2;
    float morph, phase1, phase2;
    // expected value for the phase x
    float (*f) (float x);
};

float frac (float x) { return x - std::trunc (x); }

const WaveCase waveCases[] = {
    // Slot 1 only (morph 0 still gives slot 2 a weight of 1e-7).
    { 13, 14, 0.0f, 0.0f, 0.0f, [] (float x) { return x; } },
    // Slot 2 only.
    { 13, 14, 1.0f, 0.0f, 0.0f, [] (float x) { return 1.0f - x; } },
    // A quarter of the way: (1 - m) x + m (1 - x).
    { 13, 14, 0.25f, 0.0f, 0.0f, [] (float x) { return 0.75f * x + 0.25f * (1.0f - x); } },
    { 13, 17, 0.5f, 0.0f, 0.0f, [] (float x) { return 0.5f * x + 0.5f * (x < 0.5f ? 0.0f : 1.0f); } },
    // Each slot at its own phase offset.
    { 13, 14, 0.0f, 0.25f, 0.0f, [] (float x) { return frac (x + 0.25f); } },
    { 13, 13, 1.0f, 0.0f, 0.6f, [] (float x) { return frac (x + 0.6f); } },
    // Wave numbers 0 and 1 both select the first shape (a bell that is 0 at both ends).
    { 0, 13, 0.0f, 0.0f, 0.0f, [] (float x) { return 0.46f - 0.5f * std::cos (6.2831853f * x) + 0.04f * std::cos (12.566371f * x); } },
    // Numbers beyond 40 read as 40, the last shape, a rising ramp.
    { 99, 13, 0.0f, 0.0f, 0.0f, [] (float x) { return x; } },
};

TEST (LfoCore, WaveSlotsAndMorph)
{
    for (const auto& c : waveCases)
    {
        LfoCore lfo;
        lfo.prepare (rate48k, block);
        LfoParams p;
        setLfoParam (p, "d", (float) c.wave1);
        setLfoParam (p, "e", (float) c.wave2);
        p.morph.value = c.morph;
        p.phase1 = c.phase1;
        p.phase2 = c.phase2;
        p.rate.value = 0.8f;
        Transport t;
        // Past the level fade-in and the increment ramp.
        for (int b = 0; b < 3; ++b)
            lfo.process (p, {}, t.bpm, 0.0f, false, block);

        for (int b = 0; b < 20; ++b)
        {
            const auto phases = nextPhases (lfo.phase(), lfo.incrementTarget(), block);
            lfo.process (p, {}, t.bpm, 0.0f, false, block);
            const bool bell = c.wave1 <= 1;
            for (int i = 0; i < block; i += 7)
            {
                const float x = phases[(size_t) i];
                // A tiny band around a wrap or a square's step, where one rounding step
                // of the phase moves the value a lot, is left out.
                if (frac (x + c.phase1) < 1e-3f || frac (x + c.phase1) > 0.999f || frac (x + c.phase2) > 0.999f
                    || frac (x + c.phase2) < 1e-3f || std::abs (x - 0.5f) < 0.01f)
                    continue;
                const float expected = c.f (x) * 0.9999999f;
                EXPECT_NEAR (lfo.output()[i], expected, bell ? 2e-3f : 2e-5f)
                    << c.wave1 << "/" << c.wave2 << " morph " << c.morph << " at phase " << x;
            }
        }
    }
}

TEST (LfoCore, BipolarRangeAndLevel)
{
    struct Case
    {
        bool bipolar;
        float level, lo, hi;
    };
    const Case cases[] = { { false, 1.0f, 0.0f, 1.0f }, { true, 1.0f, -0.5f, 0.5f }, { false, 0.5f, 0.0f, 0.5f },
                           { true, 0.5f, -0.25f, 0.25f } };
    for (const auto& c : cases)
    {
        LfoCore lfo;
        lfo.prepare (rate48k, block);
        LfoParams p;
        p.bipolar = c.bipolar;
        p.level.value = c.level;
        p.wave1 = 17; // square: the extremes are held
        p.rate.value = 0.7f;
        float lo = 10.0f, hi = -10.0f;
        for (int b = 0; b < 400; ++b)
        {
            const float v = lfo.process (p, {}, 120.0f, 0.0f, false, block);
            if (b < 2)
                continue; // level fade-in
            lo = juce::jmin (lo, v);
            hi = juce::jmax (hi, v);
            EXPECT_GE (lfo.lastOutput(), 0.0f);
            EXPECT_LE (lfo.lastOutput(), 1.0f);
        }
        EXPECT_NEAR (lo, c.lo, 1e-5f) << c.bipolar << " " << c.level;
        EXPECT_NEAR (hi, c.hi, 1e-5f) << c.bipolar << " " << c.level;
        EXPECT_EQ (lfo.bipolarDisplay(), c.bipolar ? 1.0f : 0.0f);
    }
}

TEST (LfoCore, LevelFadesInOver512SamplesAfterPrepare)
{
    LfoCore lfo;
    lfo.prepare (rate48k, 1024);
    LfoParams p;
    p.wave1 = 18; // square high first: 1 for the first half of the cycle
    p.rate.value = 0.0f;
    lfo.process (p, {}, 120.0f, -1.0f, false, 1024); // negative position: no alignment, phase from 0
    const float* o = lfo.output();
    EXPECT_NEAR (o[0], 1.0f / 512.0f, 1e-5f);
    EXPECT_NEAR (o[255], 0.5f, 1e-4f);
    EXPECT_NEAR (o[511], 0.9999999f, 1e-5f);
    EXPECT_NEAR (o[1000], 0.9999999f, 1e-5f);
}

TEST (LfoCore, RestartsWithTheTransportAndFollowsAJumpBack)
{
    LfoCore lfo;
    lfo.prepare (rate48k, block);
    LfoParams p;
    p.synced = true;
    p.rate.value = divisionKnob (19); // 1/8 bar: 4 Hz at 120 BPM
    const double hz = 4.0;
    const double beatsPerBlock = block * 120.0 / (60.0 * rate48k);

    // Stopped for a while, then the transport starts at beat 5.3: the engine is reset,
    // and the first block is aligned.
    for (int b = 0; b < 4; ++b)
        lfo.process (p, {}, 120.0f, 0.0f, false, block);
    lfo.reset();
    double ppq = 5.3;
    lfo.process (p, {}, 120.0f, (float) ppq, true, block);
    auto expectedAfter = [&] (double start) { return frac ((float) (start * hz * 0.5 + block * hz / rate48k)); };
    EXPECT_NEAR (lfo.phase(), expectedAfter (ppq), 1e-4f);

    // Play on to beat 12, inside a loop from 4 to 12.
    for (ppq += beatsPerBlock; ppq < 12.0; ppq += beatsPerBlock)
        lfo.process (p, {}, 120.0f, (float) ppq, true, block);

    // The host jumps back to beat 4.
    lfo.restart();
    lfo.process (p, {}, 120.0f, 4.0f, true, block);
    EXPECT_NEAR (lfo.phase(), expectedAfter (4.0), 1e-4f);

    // With the rate modulated the phase runs freely and ignores the host position.
    ModParam::setField (p.rate, "f1", 10001.0f);
    ModParam::setField (p.rate, "f2", 10.0f);
    ASSERT_TRUE (p.rate.modulated);
    const float before = lfo.phase();
    lfo.process (p, {}, 120.0f, 0.0f, true, block);
    EXPECT_NEAR (lfo.phase(), frac (before + (float) (block * hz / rate48k)), 1e-4f);
}

TEST (LfoCore, FreePhaseIsAlignedOnceAtTheFirstBlock)
{
    struct Case
    {
        float ppq;
        bool aligned;
    };
    for (const auto c : { Case { 3.0f, true }, Case { -2.0f, false } })
    {
        LfoCore lfo;
        lfo.prepare (rate48k, block);
        LfoParams p;
        p.rate.value = 0.5f;
        lfo.process (p, {}, 120.0f, c.ppq, false, block);
        EXPECT_FALSE (lfo.alignPending);
        const double inc = lfo.incrementTarget();
        // The first block's increment ramps up from 0 over 240 samples.
        double advance = 0.0;
        for (int i = 1; i <= 240; ++i)
            advance += inc * i / 240.0;
        advance += inc * (block - 240);
        const double start = c.aligned ? frac ((float) ((c.ppq + 0.05) * inc * 24000.0)) : 0.0;
        EXPECT_NEAR (lfo.phase(), frac ((float) (start + advance)), 1e-4) << c.ppq;
    }
}

TEST (LfoCore, OffGivesZerosAndKeepsThePhase)
{
    LfoCore lfo;
    lfo.prepare (rate48k, block);
    LfoParams p;
    p.wave1 = 18;
    for (int b = 0; b < 5; ++b)
        lfo.process (p, {}, 120.0f, 0.0f, false, block);
    const float ph = lfo.phase();
    p.on = false;
    EXPECT_EQ (lfo.process (p, {}, 120.0f, 0.0f, false, block), 0.0f);
    for (int i = 0; i < block; ++i)
        ASSERT_EQ (lfo.output()[i], 0.0f);
    EXPECT_EQ (lfo.phase(), ph);
}

TEST (LfoCore, PublishesSample35OrTheLast)
{
    struct Case
    {
        int n, index;
    };
    for (const auto c : { Case { 16, 15 }, Case { 512, 35 }, Case { 36, 35 }, Case { 1, 0 } })
    {
        LfoCore lfo;
        lfo.prepare (rate48k, block);
        LfoParams p;
        p.wave1 = 13;
        lfo.process (p, {}, 120.0f, 0.0f, false, block);
        const float v = lfo.process (p, {}, 120.0f, 0.0f, false, c.n);
        EXPECT_EQ (v, lfo.output()[c.index]) << c.n;
    }
}

TEST (LfoCore, ProcessDoesNotAllocate)
{
    LfoCore lfo;
    lfo.prepare (rate48k, block);
    LfoParams p;
    p.synced = true;
    p.bipolar = true;
    p.phase1 = 0.3f;
    p.phase2 = 0.1f;
    p.morph.value = 0.5f;
    zvtest::ScopedAllocationCounter counter;
    for (int b = 0; b < 50; ++b)
        lfo.process (p, { 0.1f, 0.1f, -0.2f }, 120.0f, (float) b, true, block);
    EXPECT_EQ (counter.allocations(), 0);
}
} // namespace
