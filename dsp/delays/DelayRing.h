// A delay line of fixed capacity with linear interpolation, for the long echo lines and
// the short grain taps. Sized once on the message thread; reset forgets the history in
// constant time (a long line holds tens of megabytes, too much to clear on the audio
// thread), and a read further back than what was written since the reset gives 0, as a
// cleared line would.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <vector>

class DelayRing
{
public:
    static constexpr int maxChannels = 2;

    // Message thread: room for delays of 0 .. maxDelaySamples on 1 or 2 channels, emptied.
    // Keeps the storage when the size is unchanged.
    void prepare (int numChannels, int maxDelaySamples)
    {
        channels = juce::jlimit (1, maxChannels, numChannels);
        maxDelay = juce::jmax (1, maxDelaySamples);
        const int newLength = maxDelay + 2;
        if (newLength != length || storage.size() != (size_t) channels * (size_t) newLength)
        {
            length = newLength;
            storage.assign ((size_t) channels * (size_t) length, 0.0f);
        }
        reset();
    }

    void reset() noexcept
    {
        write.fill (0);
        filled.fill (0);
    }

    int getMaximumDelay() const noexcept { return maxDelay; }
    int getNumChannels() const noexcept { return channels; }
    std::size_t getNumBytes() const noexcept { return storage.size() * sizeof (float); }

    void push (int ch, float x) noexcept
    {
        auto& w = write[(size_t) ch];
        storage[(size_t) ch * (size_t) length + (size_t) w] = x;
        w = (w + 1 == length) ? 0 : w + 1;
        auto& f = filled[(size_t) ch];
        if (f < length)
            ++f;
    }

    // The sample pushed `delay` pushes ago (0 = the newest), linearly interpolated;
    // the delay is held inside 0 .. the maximum (a NaN reads as 0).
    float read (int ch, float delay) const noexcept
    {
        float d = delay >= 0.0f ? delay : 0.0f;
        if (d > (float) maxDelay)
            d = (float) maxDelay;
        const int whole = (int) d;
        const float frac = d - (float) whole;
        const float* data = storage.data() + (size_t) ch * (size_t) length;
        int i1 = write[(size_t) ch] - 1 - whole;
        if (i1 < 0)
            i1 += length;
        const int i2 = i1 == 0 ? length - 1 : i1 - 1;
        const int f = filled[(size_t) ch];
        const float a = whole < f ? data[i1] : 0.0f;
        const float b = whole + 1 < f ? data[i2] : 0.0f;
        return a + frac * (b - a);
    }

private:
    std::vector<float> storage;
    std::array<int, maxChannels> write {}, filled {};
    int channels = 1, maxDelay = 1, length = 0;
};
