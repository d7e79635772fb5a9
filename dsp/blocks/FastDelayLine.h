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

    // A block of one channel, each sample pushed and then replaced by the one read back as
    // popSample would, the delays given already held inside 0 .. the maximum and split into
    // whole samples and a fraction: channels sharing the delays split them once.
    void pushAndRead (int channel, float* samples, const int* whole, const float* frac, int n) noexcept
    {
        // Unsigned positions: the same bits under the mask, and no sign extension per index.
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

private:
    float clampDelay (float d) const noexcept
    {
        // jlimit lets a NaN through; a NaN delay reads as 0.
        return d > 0.0f ? juce::jmin (d, (float) maxDelay) : 0.0f;
    }

    float read (int channel, float d) noexcept
    {
        const int whole = (int) d; // d >= 0: truncation is floor
        const float frac = d - (float) whole;
        const float* data = buffer.getReadPointer (channel);
        int& w = writePos[(size_t) channel];
        const float value1 = data[(w - whole) & mask];
        const float value2 = data[(w - whole - 1) & mask];
        w = (w + 1) & mask;
        return value1 + frac * (value2 - value1);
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
