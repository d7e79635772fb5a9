// Delay line giving the same samples as juce::dsp::DelayLine with Thiran interpolation,
// but a whole number of samples of delay (every latency the engines report) is copied a
// block at a time instead of interpolated sample by sample: the all-pass coefficient is
// then 0 and the output is exactly the input that many samples ago.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

class ThiranDelay
{
public:
    explicit ThiranDelay (int maximumDelayInSamples)
        : maximumDelay (std::max (0, maximumDelayInSamples))
    {
        // Room for the longest delay plus a good run of samples between reads.
        size = (int) juce::nextPowerOfTwo (maximumDelay + 2 + 512);
        mask = size - 1;
    }

    // Sizes the rings for the channels, clears them. Rings for as many channels are kept,
    // so that a re-prepare (a host's re-activation, which may come on its audio thread)
    // allocates nothing.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        if (rings.size() != spec.numChannels)
        {
            rings.assign (spec.numChannels, std::vector<float> ((size_t) size, 0.0f));
            last.assign (spec.numChannels, 0.0f);
        }
        reset();
    }

    void reset() noexcept
    {
        for (auto& r : rings)
            std::fill (r.begin(), r.end(), 0.0f);
        std::fill (last.begin(), last.end(), 0.0f);
        writeIndex = 0;
    }

    // Clamped to 0..maximum; split as JUCE's Thiran line splits it.
    void setDelay (float samples) noexcept
    {
        delay = juce::jlimit (0.0f, (float) maximumDelay, samples);
        delayInt = (int) std::floor (delay);
        delayFrac = delay - (float) delayInt;
        if (delayFrac < 0.618f && delayInt >= 1)
        {
            delayFrac += 1.0f;
            --delayInt;
        }
        alpha = (1.0f - delayFrac) / (1.0f + delayFrac);
    }

    float getDelay() const noexcept { return delay; }
    int getMaximumDelay() const noexcept { return maximumDelay; }

    // out[i] = the delayed in[i], channel by channel; in and out must not overlap.
    void process (const juce::dsp::AudioBlock<const float>& in, juce::dsp::AudioBlock<float>& out) noexcept
    {
        const int channels = (int) std::min ({ in.getNumChannels(), out.getNumChannels(), rings.size() });
        const int n = (int) std::min (in.getNumSamples(), out.getNumSamples());
        const bool whole = alpha == 0.0f; // integer delay: a plain copy
        // Each run leaves the samples still to be read in the ring.
        const int run = whole ? size - delayInt - 2 : n;

        for (int start = 0; start < n;)
        {
            const int len = std::min (run, n - start);
            for (int ch = 0; ch < channels; ++ch)
            {
                float* ring = rings[(size_t) ch].data();
                const float* x = in.getChannelPointer ((size_t) ch) + start;
                float* y = out.getChannelPointer ((size_t) ch) + start;
                if (whole)
                {
                    copyIn (ring, writeIndex, x, len);
                    // Output = the sample written delayInt + 1 samples before.
                    copyOut (ring, writeIndex - delayInt - 1, y, len);
                    last[(size_t) ch] = y[len - 1];
                }
                else
                {
                    float v = last[(size_t) ch];
                    int wi = writeIndex;
                    for (int i = 0; i < len; ++i)
                    {
                        ring[wi] = x[i];
                        const float value1 = ring[(wi - delayInt) & mask];
                        const float value2 = ring[(wi - delayInt - 1) & mask];
                        v = delayFrac == 0.0f ? value1 : value2 + alpha * (value1 - v);
                        y[i] = v;
                        wi = (wi + 1) & mask;
                    }
                    last[(size_t) ch] = v;
                }
            }
            writeIndex = (writeIndex + len) & mask;
            start += len;
        }
    }

private:
    void copyIn (float* ring, int at, const float* x, int len) const noexcept
    {
        at &= mask;
        const int first = std::min (len, size - at);
        std::memcpy (ring + at, x, sizeof (float) * (size_t) first);
        std::memcpy (ring, x + first, sizeof (float) * (size_t) (len - first));
    }

    void copyOut (const float* ring, int at, float* y, int len) const noexcept
    {
        at &= mask;
        const int first = std::min (len, size - at);
        std::memcpy (y, ring + at, sizeof (float) * (size_t) first);
        std::memcpy (y + first, ring, sizeof (float) * (size_t) (len - first));
    }

    std::vector<std::vector<float>> rings;
    std::vector<float> last;
    int maximumDelay = 0, size = 512, mask = 511, writeIndex = 0;
    float delay = 0.0f, delayFrac = 0.0f, alpha = 1.0f;
    int delayInt = 0;
};
