// A crossover automated by the host, as a host sends it: one value per block. A 40 Hz and
// a 700 Hz tone pass through three bands while a crossover sweeps across both; the output
// must be free of zipper noise and the crossover must follow in the same time at every
// block size.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zvtest;

namespace
{
constexpr double preRollSeconds = 0.5; // fades in, crossovers settle
constexpr double sweepSeconds = 4.0;
constexpr double tailSeconds = 0.5;
const float toneLevel = juce::Decibels::decibelsToGain (-18.0f);

struct Sweep
{
    const char* name;
    const char* id; // the automated crossover
    float from, to;
    float masterMix;
    bool midMuted; // the bands then no longer add up to an all-pass: their edges are heard
};

const Sweep sweeps[] = {
    { "lower crossover, whole range", "Z_d", 0.0f, 0.97f, 1.0f, false }, // 17 kHz: below every rate's limit
    { "upper crossover, whole range", "Z_e", 1.0f, 0.0f, 1.0f, false },
    { "lower crossover, dry path heard", "Z_d", 0.6f, 0.05f, 0.5f, false },
    { "lower crossover through the upper, Mid muted", "Z_d", 0.2f, 0.9f, 1.0f, true },
};

struct Figures
{
    float stepRatio;   // the output's largest step over the input's
    double outsideDb;  // energy away from the two tones, relative to all
    int lagSamples;    // from the last automated value to the crossover reaching it
    int glideSamples;
};

void set (AudioPluginAudioProcessor& p, const char* id, float plain)
{
    auto* r = p.parameterState.getParameter (id);
    ASSERT_NE (r, nullptr) << id;
    r->setValueNotifyingHost (r->convertTo0to1 (plain));
}

Figures run (const Sweep& s, double rate, int block)
{
    AudioPluginAudioProcessor p;
    p.prepareToPlay (rate, block);
    set (p, "Z_p", s.masterMix);
    set (p, "C_e", s.midMuted ? 1.0f : 0.0f);
    set (p, s.id, s.from);
    const bool lower = std::string (s.id) == "Z_d";
    auto crossover = [&p, lower]() -> const BandCrossover&
    {
        return lower ? p.engine->getBandSplitter().crossoverB() : p.engine->getBandSplitter().crossoverA();
    };

    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    const auto preRoll = (juce::int64) (preRollSeconds * rate);
    const auto sweepLength = (juce::int64) (sweepSeconds * rate);
    const auto total = preRoll + sweepLength + (juce::int64) (tailSeconds * rate);
    std::vector<float> in, out;
    in.reserve ((size_t) (total - preRoll));
    out.reserve ((size_t) (total - preRoll));

    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    float lastValue = s.from;
    juce::int64 lastChange = 0, reachedAt = -1;
    for (juce::int64 start = 0; start < total; start += block)
    {
        const auto t = start - preRoll;
        if (t >= 0)
        {
            const float value = s.from + (s.to - s.from) * (float) juce::jmin (1.0, (double) t / (double) sweepLength);
            if (value != lastValue)
            {
                set (p, s.id, value);
                lastValue = value;
                lastChange = start;
                reachedAt = -1;
            }
        }
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const double x = (double) (start + i) / rate;
                buffer.setSample (ch, i, toneLevel * (float) (std::sin (juce::MathConstants<double>::twoPi * 40.0 * x)
                                                              + std::sin (juce::MathConstants<double>::twoPi * 700.0 * x)));
            }
        if (t >= 0)
            in.insert (in.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        p.processBlock (buffer, midi);
        if (t >= 0)
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        if (reachedAt < 0 && crossover().getCurrentCutoff() == crossover().getTargetCutoff())
            reachedAt = start + block;
    }

    const int n = (int) out.size();
    Figures f;
    f.stepRatio = largestStep (out.data(), 0, n) / largestStep (in.data(), 0, n);
    f.outsideDb = energyOutsideDb (out.data(), 0, n, rate, { { 30.0, 50.0 }, { 525.0, 875.0 } });
    f.lagSamples = reachedAt < 0 ? -1 : (int) (reachedAt - lastChange);
    f.glideSamples = (int) std::floor (0.05 * rate);
    return f;
}

class CrossoverAutomation : public ::testing::TestWithParam<double>
{
};

TEST_P (CrossoverAutomation, NoZipperAndTheSameGlideAtEveryBlockSize)
{
    const double rate = GetParam();
    for (const auto& s : sweeps)
        for (int block : { 32, 64, 128, 256, 512, 1024, 2048 })
        {
            SCOPED_TRACE (testing::Message() << s.name << ", block " << block);
            const auto f = run (s, rate, block);
            // Steps no larger than the tones' own (the split's make-up is 0.96), and
            // nothing audible between or beyond them (without automation about -98 dB).
            EXPECT_LT (f.stepRatio, 1.05f);
            EXPECT_LT (f.outsideDb, -80.0);
            // The crossover reaches the last value 50 ms after it came, whatever the block size
            // (to the block: it is looked at between blocks).
            EXPECT_GE (f.lagSamples, f.glideSamples);
            EXPECT_LT (f.lagSamples, f.glideSamples + block);
        }
}

INSTANTIATE_TEST_SUITE_P (Rates, CrossoverAutomation, ::testing::Values (44100.0, 48000.0, 96000.0));
} // namespace
