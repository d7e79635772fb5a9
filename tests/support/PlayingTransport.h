// A transport that is playing at a fixed tempo, as most hosts report it while the audio
// runs; the test moves `samples` on after each block.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zvtest
{
class PlayingTransport final : public juce::AudioPlayHead
{
public:
    explicit PlayingTransport (double tempo = 127.0, double sampleRate = 48000.0) : bpm (tempo), rate (sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        info.setPpqPosition ((double) samples / rate * bpm / 60.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        return info;
    }

    juce::int64 samples = 0;
    double bpm, rate;
};
} // namespace zvtest
