// Haas widener core: one channel delayed by up to 40 ms. A new delay glides there
// slowly (a 0.13 Hz low-pass, time constant about 1.2 s) like a tape varispeed, and
// once within 0.1 samples of its target sits exactly on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/FastDelayLine.h"
#include "dsp/blocks/CoreCommon.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvHaas : public juce::dsp::ProcessorBase
{
public:
    static constexpr float smootherHz = 0.13f;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    // Smoother states cleared (the delays glide from 0 again).
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Target delays in samples (left, right).
    void setTargets (float leftSamples, float rightSamples) noexcept;
    // The targets of a knob position d: below the centre the left channel up to 40 ms,
    // above it the right channel.
    static std::array<float, 2> targetsFor (float d, double sampleRate) noexcept;

    float getSmoothedDelay (int channel) const noexcept { return (float) state[(size_t) juce::jlimit (0, 1, channel)]; }
    float getMaximumDelay() const noexcept { return (float) maxDelay; }

private:
    std::array<FastDelayLine, 2> lines;
    std::array<float, 2> target {};
    // In double: at 0.13 Hz a step is below a float's resolution of a delay of
    // thousands of samples, so a float smoother stalls short of its target.
    std::array<double, 2> state {};
    double coefficient = 0.0;
    int maxDelay = 0;
    int numChannels = 2;
    bool prepared = false;
};
