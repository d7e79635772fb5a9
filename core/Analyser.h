// The spectrum analyser's thread and its input FIFO. For now the thread only takes
// what the audio thread hands it; the spectrum comes with the editor work.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

template <typename Type>
class Analyser : public juce::Thread
{
public:
    Analyser() : juce::Thread ("KALDO3_Analyser") {}
    ~Analyser() override { stop(); }

    // Message thread: one second of FIFO at the new rate; starts the thread.
    void setup (double sampleRate)
    {
        stop();
        const int size = juce::jmax (1024, (int) sampleRate);
        fifoBuffer.setSize (1, size);
        fifo.setTotalSize (size);
        fifo.reset();
        startThread (juce::Thread::Priority::normal);
    }

    void stop() { stopThread (1000); }

    // Audio thread: never blocks; a block that does not fit is dropped whole.
    void pushSamples (const juce::AudioBuffer<Type>& buffer, int numChannels)
    {
        const int n = buffer.getNumSamples();
        numChannels = juce::jmin (numChannels, buffer.getNumChannels());
        if (numChannels < 1 || fifoBuffer.getNumSamples() == 0 || fifo.getFreeSpace() < n)
            return;
        int s1, n1, s2, n2;
        fifo.prepareToWrite (n, s1, n1, s2, n2);
        auto write = [&] (int dest, int src, int count)
        {
            if (count <= 0)
                return;
            fifoBuffer.copyFrom (0, dest, buffer, 0, src, count);
            for (int ch = 1; ch < numChannels; ++ch)
                fifoBuffer.addFrom (0, dest, buffer, ch, src, count);
        };
        write (s1, 0, n1);
        write (s2, n1, n2);
        fifo.finishedWrite (n1 + n2);
        notify();
    }

    int getNumReady() const { return fifo.getNumReady(); }
    juce::int64 getSamplesTaken() const { return samplesTaken.load(); }

    void run() override
    {
        while (! threadShouldExit())
        {
            wait (100);
            const int ready = fifo.getNumReady();
            if (ready > 0)
            {
                int s1, n1, s2, n2;
                fifo.prepareToRead (ready, s1, n1, s2, n2);
                fifo.finishedRead (n1 + n2);
                samplesTaken += n1 + n2;
            }
        }
    }

private:
    juce::AudioBuffer<Type> fifoBuffer;
    juce::AbstractFifo fifo { 1 };
    std::atomic<juce::int64> samplesTaken { 0 };
};
