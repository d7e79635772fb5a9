// A linear ramp giving, value for value and bit for bit, what
// juce::SmoothedValue<float, Linear> gives (same step, added in the same order, the last
// step landing on the target), with its step in the open: forEach runs a block of it with
// the running value in a register and no countdown test per sample.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

class LinearRamp
{
public:
    LinearRamp() noexcept = default;
    explicit LinearRamp (float initial) noexcept : currentValue (initial), target (initial) {}

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrentValue() const noexcept { return currentValue; }
    float getTargetValue() const noexcept { return target; }

    void setCurrentAndTargetValue (float v) noexcept
    {
        target = currentValue = v;
        countdown = 0;
    }

    void reset (double sampleRate, double rampLengthInSeconds) noexcept
    {
        reset ((int) std::floor (rampLengthInSeconds * sampleRate));
    }

    // Ramps take numSteps values from now on; the current ramp is snapped.
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    void setTargetValue (float v) noexcept
    {
        if (v == target)
            return;
        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (v);
            return;
        }
        target = v;
        countdown = stepsToTarget;
        step = (target - currentValue) / (float) countdown;
    }

    float getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;
        --countdown;
        if (isSmoothing())
            currentValue += step;
        else
            currentValue = target;
        return currentValue;
    }

    // Calls f (i, value) for i = 0 .. n - 1 with the values n calls of getNextValue give,
    // in order, and leaves the ramp where they would.
    template <typename F>
    void forEach (int n, F&& f) noexcept
    {
        int i = 0;
        if (countdown > 0)
        {
            // All but the last step add the step; the last lands on the target.
            const int adding = std::min (n, countdown - 1);
            float v = currentValue;
            const float s = step;
            for (; i < adding; ++i)
            {
                v += s;
                f (i, v);
            }
            currentValue = v;
            countdown -= adding;
            if (i < n)
            {
                currentValue = target;
                countdown = 0;
                f (i, target);
                ++i;
            }
        }
        const float t = target;
        for (; i < n; ++i)
            f (i, t);
    }

    // The same n values over each of several channels in turn: perChannel (ch) gives the
    // f (i, value) of channel ch, one tight loop each. Leaves the ramp where n steps would.
    template <typename PerChannel>
    void forEachChannel (size_t channels, int n, PerChannel&& perChannel) noexcept
    {
        const LinearRamp start = *this;
        for (size_t ch = 0; ch < channels; ++ch)
        {
            *this = start;
            forEach (n, perChannel (ch));
        }
        if (channels == 0)
            forEach (n, [] (int, float) {});
    }

private:
    float currentValue = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};
