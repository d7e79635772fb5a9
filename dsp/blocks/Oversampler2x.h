// The 2x oversampler the distortion cores and the ladder run at: linear-phase half-band
// FIR filters up and down, so the wet path is a delay of whole samples at every frequency
// and a dry path delayed by latencySamples() meets it in phase across the band. From
// 192 kHz up the host rate leaves room enough: the cores then shape at the host rate,
// with no latency, and every filter that follows the factor sees 1.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BranchFree.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

class Oversampler2x
{
public:
    static constexpr double nativeFromRate = 192000.0;

    // Half-band filters of 4 n + 3 taps (centre tap 0.5, every other tap zero), Kaiser
    // windowed: up 51 taps (about -72 dB from 0.59 of the host rate), down 43 taps (about
    // -63 dB there); both flat within 0.005 dB to 0.41 of the host rate (18 kHz at 44.1 kHz).
    static constexpr int upHalfOrder = 12, downHalfOrder = 10;
    static constexpr int upTaps = 2 * upHalfOrder + 2, downTaps = 2 * downHalfOrder + 2; // the non-zero even taps
    // Group delay of both filters: (2 nUp + 1) + (2 nDown + 1) samples at twice the rate.
    static constexpr int filterLatency = upHalfOrder + downHalfOrder + 1;

    // Message thread: buffers for the spec's channels (1..2) and block size.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Up-samples block, lets shape work on the oversampled channels (a block of
    // factor() x the samples), and down-samples into block. A block longer than the
    // prepared size is taken in pieces, shape seeing each.
    template <typename Shape>
    void process (juce::dsp::AudioBlock<float> block, Shape&& shape) noexcept
    {
        const size_t channels = juce::jmin (block.getNumChannels(), (size_t) numChannels);
        block = block.getSubsetChannelBlock (0, channels);
        // A sample that is no number would stay in the filters' history for good.
        for (size_t ch = 0; ch < channels; ++ch)
            branchfree::zeroNonFinite (block.getChannelPointer (ch), block.getNumSamples());
        if (! oversampling)
        {
            shape (block);
            return;
        }
        for (size_t start = 0; start < block.getNumSamples(); start += (size_t) maxBlock)
        {
            auto piece = block.getSubBlock (start, juce::jmin ((size_t) maxBlock, block.getNumSamples() - start));
            const int n = (int) piece.getNumSamples();
            for (size_t ch = 0; ch < channels; ++ch)
                upsample ((int) ch, piece.getChannelPointer (ch), n);
            shape (juce::dsp::AudioBlock<float> (upBuffer).getSubsetChannelBlock (0, channels).getSubBlock (0, (size_t) (2 * n)));
            for (size_t ch = 0; ch < channels; ++ch)
                downsample ((int) ch, piece.getChannelPointer (ch), n);
        }
    }

    int factor() const noexcept { return oversampling ? 2 : 1; }
    // The delay of the whole path in host samples: exact, a whole number at every frequency.
    int latencySamples() const noexcept { return oversampling ? filterLatency : 0; }

private:
    void upsample (int ch, const float* in, int n) noexcept;
    void downsample (int ch, float* out, int n) noexcept;

    // History then the block: host-rate input, and the even and odd oversampled samples.
    static constexpr int inHistory = upTaps - 1, evenHistory = downTaps - 1, oddHistory = downHalfOrder + 1;
    juce::AudioBuffer<float> input, even, odd, upBuffer;
    std::vector<float> sum;
    bool oversampling = false;
    int numChannels = 2, maxBlock = 0;
};
