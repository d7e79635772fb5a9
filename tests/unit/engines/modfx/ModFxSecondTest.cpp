// Vibrato, tremolo/pan, ring modulator and wow/flutter units: what their knobs do,
// measured on real signals; power off; tempo lock; display keys.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/tables/TempoSync.h"
#include "tests/unit/engines/EngineRig.h"

#include <gtest/gtest.h>

using namespace enginerig;

namespace
{
constexpr int vibratoId = 17001, trePanId = 22001, wowId = 23001, ringId = 34001;

// Largest |out[i] - k x[i - lag]| over the second half.
float worstDelayedCopy (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int channel, int lag, float k)
{
    float worst = 0.0f;
    for (int i = in.getNumSamples() / 2; i < in.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (out.getSample (channel, i) - k * in.getSample (channel, i - lag)));
    return worst;
}
} // namespace

//==============================================================================
// At its lowest depth the vibrato is a steady 1 ms delay of the filtered input times
// the gain; power off keeps exactly that path (filters, 1 ms, gain).
TEST (Vibrato, LowestDepthAndPowerOffAreAOneMillisecondDelayWithGain)
{
    for (bool powerOff : { false, true })
    {
        SCOPED_TRACE (powerOff);
        Rig rig;
        const double rate = 48000.0;
        auto e = rig.make<VibratoEngine> (vibratoId,
                                          { { "a", powerOff ? 0 : 1 }, { "d0", powerOff ? 0.9f : 0.0f }, { "f0", 1.0f },
                                            { "g", 0.0f }, { "h", 1.0f }, { "c0", 1.0f } },
                                          rate);
        if (powerOff)
        {
            // The gain was set while on; switching off keeps it.
            juce::AudioBuffer<float> warm (2, 512);
            warm.clear();
            rig.set (vibratoId, "a", 1);
            run (*e, warm, 512);
            rig.set (vibratoId, "a", 0);
        }
        auto in = sine (2, 24000, 1000.0, rate);
        auto out = in;
        run (*e, out, 240);
        // 1 kHz sits well inside 20 Hz .. 20 kHz: only the +12 dB gain and 48 samples remain.
        const float k = juce::Decibels::decibelsToGain (12.0f);
        EXPECT_LT (worstDelayedCopy (in, out, 0, 48, k), 0.05f * k);
        EXPECT_LT (worstDelayedCopy (in, out, 1, 48, k), 0.05f * k);
    }
}

TEST (Vibrato, LowPassIsHeldBelowHalfTheSampleRate)
{
    for (double rate : { 22050.0, 32000.0, 44100.0 })
    {
        Rig rig;
        auto e = rig.make<VibratoEngine> (vibratoId, { { "h", 1.0f } }, rate);
        auto b = noise (2, 4096, 5);
        run (*e, b, 128);
        EXPECT_LT (e->getCore().getLowPassCutoff(), 0.5 * rate) << rate;
        EXPECT_TRUE (finiteAndNoDenormals (b));
    }
    Rig rig;
    auto e = rig.make<VibratoEngine> (vibratoId, {}, 48000.0);
    juce::AudioBuffer<float> b (2, 256);
    run (*e, b, 256);
    EXPECT_NEAR (e->getCore().getLowPassCutoff(), 800.0f * std::pow (25.0f, 0.8f), 50.0f); // record default 0.8
    EXPECT_NEAR (e->rateForKnob (0.5f), 1.2f, 0.02f);
    EXPECT_NEAR (e->rateForKnob (1.0f), 10.0f, 0.01f);
}

//==============================================================================
// Tremolo at full depth, shape 0, sine wave, 0 dB: the input times (sin + 1) / 2.
// Left/right offset 0.5 swells the channels in turn, so on a steady input they add to 1.
TEST (TrePan, EnvelopeFollowsTheWaveAndTheOffsetPans)
{
    for (float offset : { 0.0f, 0.5f })
    {
        SCOPED_TRACE (offset);
        Rig rig;
        const double rate = 48000.0;
        auto e = rig.make<TrePanEngine> (trePanId,
                                         { { "b", 0 }, { "c0", 0.6f }, { "d0", 1.0f }, { "e0", 0.0f }, { "g0", offset },
                                           { "h0", 0.5f }, { "i", 0 } },
                                         rate);
        const int n = 96000;
        juce::AudioBuffer<float> b (2, n);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, n);
        run (*e, b, 128);

        float lo = 1.0f, hi = 0.0f, worstSum = 0.0f, worstSame = 0.0f;
        int rises = 0;
        for (int i = n / 2; i < n; ++i)
        {
            const float l = b.getSample (0, i), r = b.getSample (1, i);
            lo = std::min (lo, l);
            hi = std::max (hi, l);
            worstSum = std::max (worstSum, std::abs (l + r - 1.0f));
            worstSame = std::max (worstSame, std::abs (l - r));
            if (b.getSample (0, i - 1) < 0.5f && l >= 0.5f)
                ++rises;
        }
        EXPECT_LT (lo, 0.01f);
        EXPECT_GT (hi, 0.99f);
        // Rate knob 0.6: (96^0.6 - 1) / 95 x 19.95 + 0.05 Hz, one second measured.
        const double hz = (std::pow (96.0, 0.6) - 1.0) / 95.0 * 19.95 + 0.05;
        EXPECT_NEAR (rises, hz, 1.0);
        // (The offset knob's floor of 0.00001 cycles leaves the channels a hair apart at 0.)
        if (offset > 0.0f)
            EXPECT_LT (worstSum, 0.01f);
        else
            EXPECT_LT (worstSame, 1.0e-3f);
    }
}

TEST (TrePan, ShapeSquaresTheWaveAndWaveIndexIsHeldToItsFourCurves)
{
    Rig rig;
    auto e = rig.make<TrePanEngine> (trePanId, { { "b", 0 }, { "e0", 1.0f }, { "i", 9 } }, 48000.0);
    const int n = 48000;
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, n);
    run (*e, b, 100);
    EXPECT_EQ (e->getCore().getWave(), 3);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (trePanId * 100 + 51), 3.0f);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (trePanId * 100 + 50), 1.0f);
    EXPECT_FLOAT_EQ (rig.data.fxValues.read (trePanId * 100 + 54), 1.0f);
    // Shape 0.99 on a ramp: nearly every sample sits at an end.
    int ends = 0;
    for (int i = n / 2; i < n; ++i)
        if (b.getSample (0, i) < 0.1f || b.getSample (0, i) > 0.9f)
            ++ends;
    EXPECT_GT (ends, (n / 2) * 9 / 10);

    // The four waves at their stated points.
    const auto& core = e->getCore();
    EXPECT_NEAR (core.waveAt (0, 0.25f), 1.0f, 1e-3f);
    EXPECT_NEAR (core.waveAt (1, 0.0f), -1.0f, 1e-3f);
    EXPECT_NEAR (core.waveAt (1, 0.5f), 1.0f, 1e-2f); // between two of 256 points
    EXPECT_NEAR (core.waveAt (2, 0.5f), 1.0f - 2.0f * (0.5f + 126.0f / 127.0f - 1.0f), 1e-2f);
    EXPECT_NEAR (core.waveAt (3, 0.25f), 1.0f - 2.0f * (0.75f + 126.0f / 127.0f - 1.0f), 1e-2f);
    EXPECT_NEAR (e->rateForKnob (0.0f), 0.05f, 1e-4f);
    EXPECT_NEAR (e->rateForKnob (1.0f), 20.0f, 1e-3f);
}

// Synced at 120 BPM with the host playing: an engine that joins late ends up on the
// same LFO phase as one that ran from the start, since both follow the song position.
TEST (TrePan, SyncedLfoLocksToTheHostPosition)
{
    Rig rig;
    rig.data.bpm = 120.0f;
    rig.data.isPlaying = true;
    const double rate = 48000.0;
    auto early = rig.make<TrePanEngine> (trePanId, { { "b", 1 }, { "c0", 0.5f } }, rate);
    auto late = rig.make<TrePanEngine> (trePanId + 1, { { "b", 1 }, { "c0", 0.5f } }, rate);
    const int block = 480;
    const double samplesPerBeat = rate * 60.0 / 120.0;
    double ppq = 3.0;
    juce::AudioBuffer<float> a (2, block), b (2, block);
    float worst = 0.0f;
    for (int k = 0; k < 400; ++k)
    {
        rig.data.ppqPosition = (float) ppq;
        for (int c = 0; c < 2; ++c)
        {
            juce::FloatVectorOperations::fill (a.getWritePointer (c), 1.0f, block);
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, block);
        }
        run (*early, a, block);
        if (k >= 150)
        {
            run (*late, b, block);
            if (k >= 380)
                for (int i = 0; i < block; ++i)
                    worst = std::max (worst, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        }
        ppq += block / samplesPerBeat;
    }
    EXPECT_LT (worst, 1.0e-3f);
    const double expected = syncDivisionRate (0.5f, 120.0f);
    EXPECT_NEAR (early->getCore().getRate(), expected, 1e-4);
}

//==============================================================================
// A sine into the ring modulator comes out as its two sidebands, the sum frequency
// at twice the level of the difference (0.566 and 0.283 of the input).
TEST (Ring, SidebandsSitAtCarrierPlusAndMinusTheInputInTheirRatio)
{
    for (double rate : { 44100.0, 96000.0 })
        for (float knob : { 0.5f, 0.7f })
        {
            SCOPED_TRACE (knob);
            Rig rig;
            auto e = rig.make<RingEngine> (ringId, { { "b0", knob }, { "c0", 0.5f }, { "d0", 1.0f } }, rate);
            const double input = 3000.0;
            const int n = (int) rate;
            auto b = sine (2, n, input, rate);
            run (*e, b, 256);
            const double carrier = e->getCore().core.getLeftFrequency();
            EXPECT_NEAR (carrier, (std::pow (7500.0, knob) - 1.0) / 7499.0 * 10000.0 + 1.0, carrier * 0.01);
            EXPECT_EQ (e->getCore().core.getRightFrequency(), carrier);
            for (int c = 0; c < 2; ++c)
            {
                const float* x = b.getReadPointer (c);
                const double upper = std::abs (component (x, n / 2, n, input + carrier, rate));
                const double lower = std::abs (component (x, n / 2, n, input - carrier, rate));
                const double through = std::abs (component (x, n / 2, n, input, rate));
                EXPECT_NEAR (upper, 0.8 * std::sqrt (0.5), 0.03);
                EXPECT_NEAR (lower, 0.4 * std::sqrt (0.5), 0.03);
                EXPECT_LT (through, 0.02);
            }
        }
}

TEST (Ring, OffsetKnobMovesTheRightCarrierAndMixZeroOrPowerOffPassesTheInput)
{
    struct Case { float offsetKnob; double expectedOffset; };
    for (auto c : { Case { 0.0f, -500.0 }, Case { 1.0f, 500.0 }, Case { 0.498f, 0.0 } })
    {
        Rig rig;
        auto e = rig.make<RingEngine> (ringId, { { "b0", 0.9f }, { "c0", c.offsetKnob } }, 48000.0);
        juce::AudioBuffer<float> b (2, 48000);
        b.clear();
        run (*e, b, 512);
        const auto& core = e->getCore().core;
        EXPECT_NEAR (core.getRightFrequency() - core.getLeftFrequency(), c.expectedOffset, 6.0) << c.offsetKnob;
    }
    for (bool powerOff : { false, true })
    {
        Rig rig;
        auto e = rig.make<RingEngine> (ringId, { { "a", powerOff ? 0 : 1 }, { "d0", powerOff ? 1.0f : 0.0f } }, 48000.0);
        auto in = noise (2, 8192, 9);
        auto out = in;
        run (*e, out, 256);
        EXPECT_LT (worstDelayedCopy (in, out, 0, 0, 1.0f), 1.0e-6f);
    }
    // A mono lane: the left carrier alone, sidebands as in stereo.
    Rig rig;
    auto e = rig.make<RingEngine> (ringId, { { "b0", 0.5f } }, 48000.0, 512, 1);
    auto b = sine (1, 48000, 3000.0, 48000.0);
    run (*e, b, 333);
    const double carrier = e->getCore().core.getLeftFrequency();
    EXPECT_NEAR (std::abs (component (b.getReadPointer (0), 24000, 48000, 3000.0 + carrier, 48000.0)), 0.8 * std::sqrt (0.5), 0.03);
}

//==============================================================================
TEST (WowFlutterUnit, KnobsPublishAndPowerOffReturnsToTheDryPath)
{
    Rig rig;
    auto e = rig.make<WowFlutterEngine> (wowId, { { "d0", 1.0f }, { "f0", 1.0f } }, 48000.0);
    EXPECT_NEAR (e->wowRateForKnob (0.5f), 0.93f, 0.02f);
    EXPECT_NEAR (e->wowRateForKnob (1.0f), 6.0f, 0.01f);
    EXPECT_NEAR (e->flutterRateForKnob (0.5f), 15.1f, 0.1f);
    EXPECT_NEAR (e->flutterRateForKnob (1.0f), 80.0f, 0.05f);

    juce::AudioBuffer<float> b (2, 24000);
    b.clear();
    float lastPhase = -1.0f;
    int moves = 0;
    for (int s = 0; s < 24000; s += 480)
    {
        run (*e, b, 480, s, 480);
        const float p = rig.data.fxValues.read (wowId * 100 + 50);
        EXPECT_TRUE (p >= 0.0f && p < 1.0f);
        moves += p != lastPhase ? 1 : 0;
        lastPhase = p;
    }
    EXPECT_GT (moves, 40);
    EXPECT_GT (e->getCore().getLastDelay(), 0.0f);

    rig.set (wowId, "a", 0);
    auto settle = noise (2, 48000, 4);
    run (*e, settle, 480);
    auto in = noise (2, 4800, 6);
    auto out = in;
    run (*e, out, 480);
    EXPECT_LT (worstDelayedCopy (in, out, 0, 0, 1.0f), 1.0e-3f);
}
