// The spectrum analyser: FIFO hand-over, framing and averaging, the spectrum path, and the
// processor's feed (every input, the side-chain included, while an editor is open).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using A = Analyser<float>;
constexpr double rate = 48000.0;

// Frequency of an exact bin centre.
double binHz (int bin) { return rate * bin / A::fftSize; }

juce::AudioBuffer<float> sine (int channels, int n, double hz, float amplitude, juce::int64 offset = 0)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) (offset + i) / rate));
    return b;
}

// Waits until the analyser has made `frames` averages in all.
bool waitForFrames (A& a, juce::int64 frames)
{
    for (int i = 0; i < 400 && a.getFramesDone() < frames; ++i)
        juce::Thread::sleep (5);
    return a.getFramesDone() >= frames;
}

float averageAt (A& a, int bin)
{
    std::vector<float> avg (A::numBins);
    a.copyAverage (avg.data(), A::numBins);
    return avg[(size_t) bin];
}

float db (float m) { return 20.0f * std::log10 (juce::jmax (m, 1.0e-12f)); }

// Waits until the worker has set the FIFO up as the last prepare asked.
bool waitUntilReady (A& a)
{
    for (int i = 0; i < 400 && ! a.isReady(); ++i)
        juce::Thread::sleep (5);
    return a.isReady();
}

// Prepared and started as a processor with an editor does it.
bool prepareAndStart (A& a, double sampleRate)
{
    a.prepare (sampleRate);
    a.start();
    return waitUntilReady (a);
}
}

TEST (Analyser, AveragesTheLastFourFramesWithHalfOverlap)
{
    A a;
    ASSERT_TRUE (prepareAndStart (a, rate));
    ASSERT_TRUE (a.isThreadRunning());

    // A full-scale tone on bin 100: one frame after the first 4096 samples, then one more
    // for every 2048. Before four frames the empty rows pull the average down.
    const int bin = 100;
    juce::int64 pushed = 0;
    auto push = [&] (int n)
    {
        a.pushSamples (sine (1, n, binHz (bin), 1.0f, pushed), 1);
        pushed += n;
    };
    const float expectedDb[] = { -12.04f, -6.02f, -2.50f, 0.0f, 0.0f };
    push (A::fftSize);
    for (int frame = 1; frame <= 5; ++frame)
    {
        if (frame > 1)
            push (A::hop);
        ASSERT_TRUE (waitForFrames (a, frame)) << frame;
        EXPECT_TRUE (a.spectrumReady.exchange (false));
        EXPECT_NEAR (db (averageAt (a, bin)), expectedDb[frame - 1], 0.1) << "frame " << frame;
        EXPECT_LT (db (averageAt (a, bin + 10)), -60.0f) << "the window keeps the tone in its bins";
    }
    // Half of each frame stays in the FIFO for the next one.
    EXPECT_EQ (a.getNumReady(), A::hop);
    EXPECT_FALSE (a.spectrumReady.load()) << "no new average without new samples";
}

TEST (Analyser, ChannelsAreSummedAndFullBlocksOnly)
{
    A a;
    ASSERT_TRUE (prepareAndStart (a, rate));
    const int bin = 200;
    // Identical channels read 6 dB above one channel.
    for (int k = 0; k < 5; ++k)
        a.pushSamples (sine (2, A::hop, binHz (bin), 0.25f, (juce::int64) k * A::hop), 2);
    ASSERT_TRUE (waitForFrames (a, 4));
    EXPECT_NEAR (db (averageAt (a, bin)), db (0.5f), 0.1);

    // A block larger than the free space is dropped whole.
    a.stop();
    const int before = a.getNumReady();
    juce::AudioBuffer<float> huge (1, a.getCapacity());
    huge.clear();
    a.pushSamples (huge, 1);
    EXPECT_EQ (a.getNumReady(), before);
    juce::AudioBuffer<float> fits (1, a.getCapacity() - 1 - before);
    fits.clear();
    a.pushSamples (fits, 1);
    EXPECT_EQ (a.getNumReady(), a.getCapacity() - 1);
}

// prepare only asks: the worker resizes and empties the FIFO, and nothing is stored until
// it has. The worker, once started, is never stopped by a prepare, whatever the rate.
TEST (Analyser, PrepareLeavesTheFifoToTheWorker)
{
    A a;
    // Before the first prepare nothing is written, whatever the block.
    a.pushSamples (sine (2, 512, 1000.0, 0.5f), 2);
    EXPECT_EQ (a.getNumReady(), 0);
    EXPECT_EQ (a.getStorageSize(), 0);

    // Prepared without a worker: nothing is set up, nothing is stored, no thread starts.
    a.prepare (44100.0);
    EXPECT_FALSE (a.isReady());
    EXPECT_FALSE (a.isThreadRunning());
    a.pushSamples (sine (1, 1000, 1000.0, 0.5f), 1);
    EXPECT_EQ (a.getNumReady(), 0);
    EXPECT_EQ (a.getStorageSize(), 0);

    a.start();
    ASSERT_TRUE (waitUntilReady (a));
    EXPECT_EQ (a.getStorageSize(), 44100);
    EXPECT_EQ (a.getCapacity(), a.getStorageSize());
    a.pushSamples (sine (1, 1000, 1000.0, 0.5f), 1);
    EXPECT_EQ (a.getNumReady(), 1000);
    const auto worker = a.getThreadId();

    struct Step
    {
        std::vector<double> rates; // prepared back to back; the last one counts
        int storage;
    };
    const Step steps[] = {
        { { 44100.0 }, 44100 },                    // the same rate: emptied, not resized
        { { 96000.0 }, 96000 },                    // a new rate: one second of it
        { { 48000.0, 192000.0, 22050.0 }, 22050 }, // requests overtaken before the worker saw them
        { { 2000.0 }, A::fftSize + 1 },            // never less than a frame
    };
    for (const auto& step : steps)
    {
        for (int k = 0; k < 3; ++k)
            a.pushSamples (sine (1, 1000, 1000.0, 0.5f, k * 1000), 1);
        for (double r : step.rates)
            a.prepare (r);
        ASSERT_TRUE (waitUntilReady (a)) << step.storage;
        EXPECT_EQ (a.getNumReady(), 0) << "a prepare empties the FIFO";
        EXPECT_EQ (a.getStorageSize(), step.storage);
        EXPECT_EQ (a.getCapacity(), step.storage);
        EXPECT_FLOAT_EQ (a.getSampleRate(), (float) step.rates.back());
        EXPECT_TRUE (a.isThreadRunning());
        EXPECT_EQ (a.getThreadId(), worker) << "the same worker throughout";
    }

    // The worker analyses what comes after.
    a.prepare (96000.0);
    ASSERT_TRUE (waitUntilReady (a));
    const auto frames = a.getFramesDone();
    a.pushSamples (sine (1, A::fftSize, 1000.0, 0.5f), 1);
    EXPECT_TRUE (waitForFrames (a, frames + 1));
    a.stop();
    EXPECT_FALSE (a.isThreadRunning());
}

TEST (Analyser, SpectrumPathMapping)
{
    A a;
    a.prepare (rate);
    juce::Path p;
    // Silence: every point on the bottom edge, bin 0 at the left edge.
    a.makeSpectrumPath (p, { 10.0f, 20.0f, 1000.0f, 100.0f }, 20.0f);
    juce::Path::Iterator it (p);
    ASSERT_TRUE (it.next());
    EXPECT_FLOAT_EQ (it.x1, 10.0f);
    EXPECT_FLOAT_EQ (it.y1, 120.0f);
    int points = 1;
    float maxX = 0.0f;
    while (it.next())
    {
        ++points;
        EXPECT_FLOAT_EQ (it.y1, 120.0f);
        maxX = juce::jmax (maxX, it.x1);
    }
    EXPECT_EQ (points, A::numBins + 1);
    // The last bin (23988 Hz) lies right of the ten octaves from 20 Hz.
    EXPECT_NEAR (maxX, 10.0f + 100.0f * std::log2 (rate * (A::numBins - 1) / A::fftSize / 20.0), 0.01);
}

TEST (Analyser, ProcessorFeedsEveryInputWhileAnEditorIsOpen)
{
    AudioPluginAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    const int block = 480;
    p.prepareToPlay (rate, block);
    EXPECT_FALSE (p.analyser.isThreadRunning()) << "no editor yet, no worker";

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (3, block);
    juce::int64 done = 0;
    // Main input: a 1 kHz sine at 0.5 in both channels; side-chain: a 5 kHz tone at 0.25.
    auto run = [&] (double seconds)
    {
        for (const auto end = done + (juce::int64) (seconds * rate); done < end; done += block)
        {
            for (int i = 0; i < block; ++i)
            {
                const double t = (double) (done + i) / rate;
                const float s = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
                buffer.setSample (2, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 5000.0 * t));
            }
            p.processBlock (buffer, midi);
        }
    };

    run (0.2);
    juce::Thread::sleep (150);
    EXPECT_EQ (p.analyser.getFramesDone(), 0) << "no editor, no samples";
    EXPECT_EQ (p.analyser.getNumReady(), 0);

    // What the editor does when it opens.
    p.analyser.start();
    p.setEditorOpen (true);
    ASSERT_TRUE (waitUntilReady (p.analyser));
    run (0.5);
    ASSERT_TRUE (waitForFrames (p.analyser, 8));
    juce::Thread::sleep (50);

    // The peak of the path lies at the 1 kHz position: 1/10 of the width per octave from 20 Hz.
    juce::Path path;
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 1000.0f, 100.0f);
    p.analyser.makeSpectrumPath (path, bounds, 20.0f);
    juce::Path::Iterator it (path);
    float peakX = 0.0f, peakY = 1.0e9f;
    while (it.next())
        if (it.y1 < peakY)
        {
            peakY = it.y1;
            peakX = it.x1;
        }
    EXPECT_NEAR (peakX, 100.0f * std::log2 (1000.0f / 20.0f), 2.0f);
    // Both channels at 0.5 sum to about 0 dB (the tone lies between bins, so a little less).
    EXPECT_LT (peakY, 100.0f * 3.0f / 80.0f);

    // The side-chain is an input too: its tone shows at its level (-12 dB, a little less
    // between bins), and nothing shows between the two tones.
    std::vector<float> avg (A::numBins);
    p.analyser.copyAverage (avg.data(), A::numBins);
    const int sideBin = (int) std::round (5000.0 * A::fftSize / rate);
    EXPECT_NEAR (db (avg[(size_t) sideBin]), -12.0f, 4.0f);
    EXPECT_LT (db (avg[(size_t) std::round (3000.0 * A::fftSize / rate)]), -70.0f);

    // Deactivation leaves the worker alone; the next activation only asks it to start afresh.
    const auto worker = p.analyser.getThreadId();
    p.releaseResources();
    EXPECT_TRUE (p.analyser.isThreadRunning());
    p.prepareToPlay (rate, block);
    ASSERT_TRUE (waitUntilReady (p.analyser));
    EXPECT_EQ (p.analyser.getThreadId(), worker);
    EXPECT_EQ (p.analyser.getNumReady(), 0);
    const auto frames = p.analyser.getFramesDone();
    run (0.2);
    EXPECT_TRUE (waitForFrames (p.analyser, frames + 1));
}
