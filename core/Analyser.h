// The spectrum analyser: the audio thread hands the inputs (summed) to a one-channel FIFO, this thread
// cuts it into 4096-sample frames overlapping by half, and keeps the mean magnitude of the
// last four frames for the editor's display. The thread starts with the first editor and
// lives as long as the analyser.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <cmath>

template <typename Type>
class Analyser : public juce::Thread
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;   // 4096
    static constexpr int numBins = fftSize / 2;      // 2048 bins shown
    static constexpr int hop = fftSize / 2;          // 50 % overlap
    static constexpr int numAveraged = 4;

    Analyser() : juce::Thread ("KALDO3_Analyser")
    {
        double sum = 0.0;
        for (int i = 0; i < fftSize; ++i)
        {
            window[(size_t) i] = (Type) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (fftSize - 1)));
            sum += window[(size_t) i];
        }
        // Mean of 1, so a full-scale sine on a bin centre averages to 0 dB.
        for (auto& w : window)
            w = (Type) (w * fftSize / sum);
        fftBuffer.clear();
        averages.clear();
    }

    ~Analyser() override { stop(); }

    // Audio side (prepareToPlay, never at the same time as pushSamples): asks for an empty
    // FIFO of one second at the new rate. It neither waits, allocates nor touches the
    // thread, since hosts re-activate plug-ins on their audio thread: the worker resizes
    // and empties the FIFO itself, and the feed is dropped until it has.
    void prepare (double newSampleRate)
    {
        sampleRate.store ((float) newSampleRate);
        const auto size = (juce::uint32) juce::jmax (fftSize + 1, (int) newSampleRate);
        const auto generation = (request.load (std::memory_order_relaxed) >> 32) + 1;
        request.store (generation << 32 | size, std::memory_order_release);
    }

    // Message thread: starts the worker unless it runs. It then runs, idle while nothing is
    // fed, until the analyser is destroyed.
    void start()
    {
        if (! isThreadRunning())
            startThread (juce::Thread::Priority::normal);
    }

    // Message thread: ends the worker, waiting at most a second.
    void stop() { stopThread (1000); }

    // True once the worker has set the FIFO up as the last prepare asked.
    bool isReady() const
    {
        const auto r = request.load (std::memory_order_relaxed);
        return r != 0 && applied.load (std::memory_order_acquire) == r;
    }

    // Audio thread: never blocks or allocates; a block that does not fit whole is dropped.
    void pushSamples (const juce::AudioBuffer<Type>& buffer, int numChannels)
    {
        numChannels = juce::jmin (numChannels, buffer.getNumChannels());
        pushChannels (buffer.getArrayOfReadPointers(), juce::jmax (0, numChannels), buffer.getNumSamples());
    }

    // The same for n samples of the given channels, summed into one.
    void pushChannels (const Type* const* channels, int numChannels, int n)
    {
        if (numChannels < 1 || n <= 0 || ! isReady() || fifo.getFreeSpace() < n)
            return;
        int s1, n1, s2, n2;
        fifo.prepareToWrite (n, s1, n1, s2, n2);
        auto write = [&] (int dest, int src, int count)
        {
            if (count <= 0)
                return;
            fifoBuffer.copyFrom (0, dest, channels[0] + src, count);
            for (int ch = 1; ch < numChannels; ++ch)
                fifoBuffer.addFrom (0, dest, channels[ch] + src, count);
        };
        write (s1, 0, n1);
        write (s2, n1, n2);
        fifo.finishedWrite (n1 + n2);
        // Wake the thread only when it has a frame to take: one signal (a system call) per
        // frame rather than per block.
        if (fifo.getNumReady() >= fftSize)
            notify();
    }

    int getNumReady() const { return fifo.getNumReady(); }
    int getCapacity() const { return fifo.getTotalSize(); }
    int getStorageSize() const { return fifoBuffer.getNumSamples(); }
    float getSampleRate() const { return sampleRate.load(); }
    juce::int64 getFramesDone() const { return framesDone.load(); }

    void run() override
    {
        while (! threadShouldExit())
        {
            // The audio side writes nothing while a request is pending (see prepare), and
            // this thread is the FIFO's only reader: the FIFO is free to change here.
            if (const auto r = request.load (std::memory_order_acquire); r != applied.load (std::memory_order_relaxed))
            {
                const auto size = (int) (r & 0xffffffffu);
                if (fifoBuffer.getNumSamples() != size || fifoBuffer.getNumChannels() != 1)
                    fifoBuffer.setSize (1, size);
                fifoBuffer.clear();
                // Capacity and storage change together, so no write can pass the storage's end.
                fifo.setTotalSize (size);
                fifo.reset();
                applied.store (r, std::memory_order_release);
            }
            else if (fifo.getNumReady() >= fftSize)
                processFrame();
            else
                wait (100);
        }
    }

    // Message thread: the averaged spectrum as a line over ten octaves from lowestFrequency
    // across the bounds' width, -80 dB at the bottom edge and 0 dB at the top. The caller clips.
    void makeSpectrumPath (juce::Path& p, juce::Rectangle<float> bounds, float lowestFrequency)
    {
        p.clear();
        p.preallocateSpace (3 * (numBins + 1) + 4);
        const float x0 = bounds.getX(), y0 = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
        const float rate = sampleRate.load();
        const float low = juce::jmax (lowestFrequency, 1.0e-6f);
        auto point = [&] (int i, float m)
        {
            const float f = rate * (float) i / (float) fftSize;
            const float x = f > 0.01f ? x0 + (w / 10.0f) * std::log2 (f / low) : x0;
            const float d = m > 0.0f ? juce::jmax (-80.0f, 20.0f * std::log10 (m)) : -80.0f;
            const float y = (y0 + h) + (y0 - (y0 + h)) * (d + 80.0f) / 80.0f;
            return juce::Point<float> (x, y);
        };

        const juce::ScopedLock sl (lock);
        const Type* avg = averages.getReadPointer (0);
        p.startNewSubPath (point (0, (float) avg[0]));
        for (int i = 0; i < numBins; ++i)
            p.lineTo (point (i, (float) avg[i]));
    }

    // Message thread: a copy of the averaged magnitudes (count values from bin 0).
    void copyAverage (Type* dest, int count)
    {
        const juce::ScopedLock sl (lock);
        juce::FloatVectorOperations::copy (dest, averages.getReadPointer (0), juce::jlimit (0, numBins, count));
    }

    // Set after each new average; the display exchanges it with false before it reads.
    std::atomic<bool> spectrumReady { false };

private:
    void processFrame()
    {
        fftBuffer.clear();
        Type* data = fftBuffer.getWritePointer (0);
        int s1, n1, s2, n2;
        fifo.prepareToRead (fftSize, s1, n1, s2, n2);
        if (n1 > 0)
            juce::FloatVectorOperations::copy (data, fifoBuffer.getReadPointer (0, s1), n1);
        if (n2 > 0)
            juce::FloatVectorOperations::copy (data + n1, fifoBuffer.getReadPointer (0, s2), n2);
        fifo.finishedRead (hop);

        juce::FloatVectorOperations::multiply (data, window.data(), fftSize);
        fft.performFrequencyOnlyForwardTransform (data);

        const juce::ScopedLock sl (lock);
        Type* avg = averages.getWritePointer (0);
        Type* row = averages.getWritePointer (rowIndex);
        juce::FloatVectorOperations::subtract (avg, row, numBins);
        juce::FloatVectorOperations::copyWithMultiply (row, data, (Type) 1 / (Type) (numBins * numAveraged), numBins);
        juce::FloatVectorOperations::add (avg, row, numBins);
        rowIndex = rowIndex % numAveraged + 1;
        ++framesDone;
        spectrumReady.store (true);
    }

    juce::CriticalSection lock;
    std::atomic<float> sampleRate { 0.0f };
    juce::dsp::FFT fft { fftOrder };
    std::array<Type, (size_t) fftSize> window {};
    juce::AudioBuffer<Type> fftBuffer { 1, 2 * fftSize };
    juce::AudioBuffer<Type> averages { numAveraged + 1, numBins };
    int rowIndex = 1;
    std::atomic<juce::int64> framesDone { 0 };

    juce::AbstractFifo fifo { 1 };
    juce::AudioBuffer<Type> fifoBuffer;
    // The last FIFO set-up asked for by prepare and the last one the worker made, each a
    // generation count (high half) and a size (low half); 0 before the first prepare.
    std::atomic<juce::uint64> request { 0 }, applied { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Analyser)
};
