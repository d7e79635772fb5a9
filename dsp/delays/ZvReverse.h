// The reversed input of the delays: the last second of input played backwards in
// half-second pieces, faded where the read and write positions cross and where the
// read position wraps.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

class ZvReverse
{
public:
    ZvReverse();

    // Message thread: one second of history per channel (two channels at most), emptied.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    // In place on the block's first two channels.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    std::size_t getNumBytes() const noexcept { return history.size() * sizeof (float); }
    int getHistoryLength() const noexcept { return historyLength; }
    // 1 - |4x - 1|^25 below x = 0.5 and 1 - |4x - 3|^25 above.
    static float windowShape (float x) noexcept;

private:
    static constexpr int spare = 512;

    std::vector<float> history; // channel c at c * (historyLength + spare)
    juce::dsp::LookupTableTransform<float> window;
    float sampleRate = 44100.0f;
    float inverseRate = 1.0f / 44100.0f;
    int historyLength = 44100;
    int writePosition = 0;
    int channels = 2;
    bool written = false; // anything in the history since the last clear
};
