// Delay line giving the same samples as juce::dsp::DelayLine with Thiran interpolation,
// but a whole number of samples of delay (every latency the engines report) is copied a
// block at a time instead of interpolated sample by sample: the all-pass coefficient is
// then 0 and the output is exactly the input that many samples ago. A whole delay can
// also glide to another whole delay: the output crossfades from the samples at the old
// delay to those at the new one, so a running signal moves in time without a jump.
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

    // Clears the rings; a glide lands on its (last asked) target.
    void reset() noexcept
    {
        for (auto& r : rings)
            std::fill (r.begin(), r.end(), 0.0f);
        std::fill (last.begin(), last.end(), 0.0f);
        writeIndex = 0;
        settle();
    }

    // A running glide lands on its (last asked) target at once; the samples stay.
    void settle() noexcept
    {
        if (isGliding())
            setDelay (getTargetDelay());
    }

    // Clamped to 0..maximum; split as JUCE's Thiran line splits it. Ends any glide.
    void setDelay (float samples) noexcept
    {
        glideLength = glidePosition = 0;
        hasPending = false;
        applyDelay (samples);
    }

    // From one whole delay to another over steps samples (linear crossfade). Asked while a
    // glide runs, the new target follows when that glide ends; with a fraction on either
    // side, or no steps, the delay jumps as with setDelay.
    void glideTo (float samples, int steps) noexcept
    {
        const float to = juce::jlimit (0.0f, (float) maximumDelay, std::isnan (samples) ? 0.0f : samples);
        if (isGliding())
        {
            hasPending = to != delay;
            pendingDelay = to;
            pendingSteps = steps;
            return;
        }
        if (to == delay)
            return;
        if (steps <= 0 || ! isWhole (delay) || ! isWhole (to))
        {
            setDelay (to);
            return;
        }
        glideFrom = (int) delay;
        glideLength = steps;
        glidePosition = 0;
        applyDelay (to);
    }

    bool isGliding() const noexcept { return glidePosition < glideLength; }
    // Where the delay settles: the pending target of a glide, else the delay.
    float getTargetDelay() const noexcept { return hasPending ? pendingDelay : delay; }

    float getDelay() const noexcept { return delay; }
    int getMaximumDelay() const noexcept { return maximumDelay; }

    // out[i] = the delayed in[i], channel by channel; out may be in itself (each sample is
    // stored before anything is written), but must not overlap it otherwise.
    void process (const juce::dsp::AudioBlock<const float>& in, juce::dsp::AudioBlock<float>& out) noexcept
    {
        const int channels = (int) std::min ({ in.getNumChannels(), out.getNumChannels(), rings.size() });
        const int n = (int) std::min (in.getNumSamples(), out.getNumSamples());

        for (int start = 0; start < n;)
        {
            const bool gliding = isGliding();
            const bool zero = ! gliding && delay == 0.0f;
            const bool whole = ! gliding && alpha == 0.0f; // integer delay: a plain copy
            // Each run leaves the samples still to be read in the ring.
            const int run = gliding ? glideLength - glidePosition : zero ? size - 2 : whole ? size - delayInt - 2 : n;
            const int len = std::min (run, n - start);
            for (int ch = 0; ch < channels; ++ch)
            {
                float* ring = rings[(size_t) ch].data();
                const float* x = in.getChannelPointer ((size_t) ch) + start;
                float* y = out.getChannelPointer ((size_t) ch) + start;
                if (gliding)
                    glide (ring, x, y, len);
                else if (zero)
                {
                    copyIn (ring, writeIndex, x, len);
                    if (y != x)
                        std::memcpy (y, x, sizeof (float) * (size_t) len);
                }
                else if (whole)
                {
                    copyIn (ring, writeIndex, x, len);
                    // Output = the sample written delayInt + 1 samples before.
                    copyOut (ring, writeIndex - delayInt - 1, y, len);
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
                }
                if (len > 0)
                    last[(size_t) ch] = y[len - 1];
            }
            writeIndex = (writeIndex + len) & mask;
            start += len;
            if (gliding)
            {
                glidePosition += len;
                if (! isGliding())
                {
                    glideLength = glidePosition = 0;
                    if (hasPending)
                    {
                        hasPending = false;
                        glideTo (pendingDelay, pendingSteps);
                    }
                }
            }
        }
    }

private:
    static bool isWhole (float d) noexcept { return d == std::floor (d); }

    void applyDelay (float samples) noexcept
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

    // Crossfade from the sample glideFrom back to the one delay back, both whole.
    void glide (float* ring, const float* x, float* y, int len) const noexcept
    {
        const int to = (int) delay;
        const float step = 1.0f / (float) glideLength;
        int wi = writeIndex;
        for (int i = 0; i < len; ++i)
        {
            ring[wi] = x[i];
            const float g = (float) (glidePosition + i + 1) * step;
            const float a = ring[(wi - glideFrom) & mask], b = ring[(wi - to) & mask];
            y[i] = a + g * (b - a);
            wi = (wi + 1) & mask;
        }
    }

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
    int glideFrom = 0, glideLength = 0, glidePosition = 0, pendingSteps = 0;
    float pendingDelay = 0.0f;
    bool hasPending = false;
};
