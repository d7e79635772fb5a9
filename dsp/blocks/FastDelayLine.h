// A per-channel delay line with linear interpolation, read and written like JUCE's
// DelayLine (push a sample, then pop it back delayed by 0 .. the maximum, in samples)
// and giving the same values, but on a power-of-two ring, so a sample costs no integer
// division. The modulated effects push and pop once per sample per channel.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

class FastDelayLine
{
public:
    explicit FastDelayLine (int maximumDelayInSamples = 0) : maxDelay (juce::jmax (0, maximumDelayInSamples)) {}

    // Message thread: sizes the ring for the spec's channels; clears it.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        channels = juce::jmax (1, (int) spec.numChannels);
        allocate();
    }

    // Message thread (allocates): a new maximum; clears the line.
    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        maxDelay = juce::jmax (0, maximumDelayInSamples);
        allocate();
    }

    int getMaximumDelayInSamples() const noexcept { return maxDelay; }

    void reset() noexcept
    {
        buffer.clear();
        std::fill (writePos.begin(), writePos.end(), 0);
    }

    // A block of 1 or more channels, each sample pushed and then replaced by the one read
    // back as popSample would, every channel at the same delays, given already held inside
    // 0 .. the maximum and split into whole samples and a fraction.
    void pushAndRead (const juce::dsp::AudioBlock<float>& block, const int* whole, const float* frac) noexcept
    {
        const int n = (int) block.getNumSamples();
        const int numChannels = juce::jmin ((int) block.getNumChannels(), channels);
        if (numChannels == 2 && inStep())
        {
            auto r = stereoRing();
            float* x0 = block.getChannelPointer (0);
            float* x1 = block.getChannelPointer (1);
            for (int i = 0; i < n; ++i)
                r.pushAndRead (x0[i], x1[i], whole[i], frac[i]);
            commit (r);
            return;
        }
        for (int ch = 0; ch < numChannels; ++ch)
            pushAndRead (ch, block.getChannelPointer ((size_t) ch), whole, frac, n);
    }

private:
    // Unsigned positions: the same bits under the mask, and no sign extension per index.
    void pushAndRead (int channel, float* samples, const int* whole, const float* frac, int n) noexcept
    {
        float* data = buffer.getWritePointer (channel);
        const unsigned m = (unsigned) mask;
        unsigned w = (unsigned) writePos[(size_t) channel];
        for (int i = 0; i < n; ++i)
        {
            data[w] = samples[i];
            const unsigned at = w - (unsigned) whole[i];
            const float value1 = data[at & m];
            const float value2 = data[(at - 1u) & m];
            w = (w + 1u) & m;
            samples[i] = value1 + frac[i] * (value2 - value1);
        }
        writePos[(size_t) channel] = (int) w;
    }

public:
    // The delay popSample() without an argument reads at.
    void setDelay (float delayInSamples) noexcept { delay = clampDelay (delayInSamples); }

    void pushSample (int channel, float sample) noexcept
    {
        buffer.getWritePointer (channel)[writePos[(size_t) channel]] = sample;
    }

    // The sample pushed delay samples ago (0 = the one just pushed), between samples by
    // linear interpolation; the delay is held inside 0 .. the maximum. Advances the channel.
    float popSample (int channel, float delayInSamples) noexcept
    {
        return read (channel, clampDelay (delayInSamples));
    }

    float popSample (int channel) noexcept { return read (channel, delay); }

    // One channel's ring for a per-sample loop that keeps it in locals (pushSample and
    // popSample go through the buffer and the position vector each time). push and pop
    // do what pushSample and popSample do; commit() hands the position back.
    struct Ring
    {
        float* data;
        int write, mask;
        float maxDelay;

        void push (float sample) noexcept { data[write] = sample; }
        float pop (float delayInSamples) noexcept { return read (clampDelay (delayInSamples, maxDelay)); }

        // A delay already clamped: its two neighbours, interpolated; advances.
        float read (float d) noexcept
        {
            const int whole = (int) d; // d >= 0: truncation is floor
            const float frac = d - (float) whole;
            const float value1 = data[(write - whole) & mask];
            const float value2 = data[(write - whole - 1) & mask];
            write = (write + 1) & mask;
            return value1 + frac * (value2 - value1);
        }
    };

    Ring ring (int channel) noexcept
    {
        return { buffer.getWritePointer (channel), writePos[(size_t) channel], mask, (float) maxDelay };
    }

    void commit (int channel, const Ring& r) noexcept { writePos[(size_t) channel] = r.write; }

    // Channels 0 and 1 written in step: one position and one pair of indices for both.
    // pushAndRead does what the block pushAndRead does for one sample of the two.
    struct StereoRing
    {
        float* left;
        float* right;
        unsigned write, mask; // unsigned: the same bits under the mask, no sign extension

        void pushAndRead (float& x0, float& x1, int whole, float frac) noexcept
        {
            left[write] = x0;
            right[write] = x1;
            const unsigned at = write - (unsigned) whole;
            const unsigned i1 = at & mask, i2 = (at - 1u) & mask;
            const float a0 = left[i1], b0 = left[i2], a1 = right[i1], b1 = right[i2];
            write = (write + 1u) & mask;
            x0 = a0 + frac * (b0 - a0);
            x1 = a1 + frac * (b1 - a1);
        }
    };

    // Whether the line has two channels or more, and the first two are in step.
    bool inStep() const noexcept { return channels >= 2 && writePos[0] == writePos[1]; }
    // Only when inStep().
    StereoRing stereoRing() noexcept
    {
        return { buffer.getWritePointer (0), buffer.getWritePointer (1), (unsigned) writePos[0], (unsigned) mask };
    }
    void commit (const StereoRing& r) noexcept { writePos[0] = writePos[1] = (int) r.write; }

    // jlimit lets a NaN through; a NaN delay reads as 0.
    static float clampDelay (float d, float maxDelay) noexcept { return d > 0.0f ? juce::jmin (d, maxDelay) : 0.0f; }

private:
    float clampDelay (float d) const noexcept { return clampDelay (d, (float) maxDelay); }

    float read (int channel, float d) noexcept
    {
        auto r = ring (channel);
        const float y = r.read (d);
        commit (channel, r);
        return y;
    }

    void allocate()
    {
        const int size = (int) juce::nextPowerOfTwo (maxDelay + 2);
        mask = size - 1;
        buffer.setSize (channels, size, false, true, false);
        writePos.assign ((size_t) channels, 0);
        reset();
    }

    juce::AudioBuffer<float> buffer;
    std::vector<int> writePos;
    int maxDelay = 0, mask = 0, channels = 1;
    float delay = 0.0f;
};
