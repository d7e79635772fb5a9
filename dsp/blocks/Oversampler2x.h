// The 2x half-band oversampler the distortion cores and the ladder run at. From 192 kHz up the host
// rate leaves room enough: the cores then shape at the host rate, with no latency, and
// every filter that follows the factor sees 1.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

class Oversampler2x
{
public:
    static constexpr double nativeFromRate = 192000.0;

    // Message thread: builds the oversampler for the spec's channels and block size.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Up-samples block, lets shape work on the oversampled channels (a block of
    // factor() x the samples), and down-samples into block. block must not be longer
    // than the prepared size.
    template <typename Shape>
    void process (juce::dsp::AudioBlock<float> block, Shape&& shape) noexcept
    {
        // A sample that is no number would stay in the half-band filters for good.
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            float* x = block.getChannelPointer (ch);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (x[i]))
                    x[i] = 0.0f;
        }
        if (oversampler == nullptr)
        {
            shape (block);
            return;
        }
        auto up = oversampler->processSamplesUp (juce::dsp::AudioBlock<const float> (block));
        shape (up);
        oversampler->processSamplesDown (block);
    }

    int factor() const noexcept { return oversampler != nullptr ? 2 : 1; }
    // Whole samples, as a host can be told them; the fraction stays in the wet path.
    int latencySamples() const noexcept { return latency; }
    float exactLatency() const noexcept { return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f; }

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    int latency = 0;
};
