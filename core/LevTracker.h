// Peak level follower in dBFS: instant attack, release counted in blocks.
// Written by the audio thread, read by the meters.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class LevTracker
{
public:
    static constexpr float floorDb = -100.0f;
    static constexpr float ceilingDb = 200.0f;

    LevTracker();

    // Audio thread, once per block: channels 0 and 1 at most.
    void process (const juce::AudioBuffer<float>& buffer);
    void process (const float* const* channels, int numChannels, int numSamples);

    // Any thread: the level of channel 0 or 1 in dBFS.
    float getLevel (int channel) const { return level[channel & 1].load (std::memory_order_relaxed); }

    const float releaseCoefficient;

private:
    std::atomic<float> level[2];
};
