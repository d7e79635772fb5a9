// One-pole low-pass that smooths the output of the random, step-sequencer and shaper
// sources: state = a * state + b * input per sample.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

class OnePoleSmoother
{
public:
    OnePoleSmoother() noexcept
    {
        a = std::exp (-2.0f * juce::MathConstants<float>::pi * 200.0f / 44100.0f);
        b = 1.0f - a;
    }

    void setSampleRate (float rate) noexcept { sampleRate = rate; }

    // A time of a microsecond or less turns the filter off (a = b = 0; callers then skip it).
    void setTime (float seconds) noexcept
    {
        if (seconds > 1.0e-6f)
        {
            a = std::exp (-6.2831855f / (seconds * sampleRate));
            b = 1.0f - a;
        }
        else
        {
            a = b = 0.0f;
        }
    }

    void setOff() noexcept { a = b = 0.0f; }

    bool isActive() const noexcept { return a > 0.0f; }

    // In place; each output is the new state.
    void process (float* x, int n) noexcept
    {
        float s = state;
        // The recursion is serial; unrolled, the loop's own count and test are paid once per four.
#pragma GCC unroll 4
        for (int i = 0; i < n; ++i)
        {
            s = a * s + b * x[i];
            x[i] = s;
        }
        // Lets the state decay to a true 0 rather than into denormals.
        state = (s > -1.0e-8f && s < 1.0e-8f) ? 0.0f : s;
    }

    void process (juce::dsp::AudioBlock<float>& block, int n) noexcept
    {
        if (block.getNumChannels() > 0)
            process (block.getChannelPointer (0), juce::jlimit (0, (int) block.getNumSamples(), n));
    }

    void clear() noexcept { state = 0.0f; }

    float getA() const noexcept { return a; }
    float getB() const noexcept { return b; }
    float getState() const noexcept { return state; }

private:
    float sampleRate = 44100.0f;
    float a = 0.0f, b = 1.0f;
    float state = 0.0f;
};
