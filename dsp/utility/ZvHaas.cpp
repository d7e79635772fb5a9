// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/utility/ZvHaas.h"

#include <cmath>

// Delays each channel in place by its own time, which glides toward a target through a one-pole
// smoother. targetsFor turns a knob position into two sample counts, setTargets stores them, and
// process moves the smoother and reads the delay lines. prepare must come before setTargets,
// because the targets are clamped to a maximum delay that is zero until then.
std::array<float, 2> ZvHaas::targetsFor (float d, double sampleRate) noexcept
{
    const float sr = (float) sampleRate;
    if (! std::isfinite (d) || d == 0.5f)
        return { 0.0f, 0.0f };
    // At 48 kHz, d = 0 gives 1920 samples and d = 0.25 gives 0.02 * 48000 = 960.
    if (d < 0.5f)
        return { juce::jmax (0.0f, 0.04f - 0.08f * d) * sr, 0.0f };
    return { 0.0f, juce::jmin (0.5f, d - 0.5f) * 0.08f * sr };
}

void ZvHaas::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    // Room for 50 ms, above the 40 ms that the ends of the knob ask for; at least one sample at
    // very low rates.
    maxDelay = juce::jmax (1, (int) (0.05 * spec.sampleRate));
    // Each line carries one channel, so both are prepared as mono.
    const juce::dsp::ProcessSpec one { spec.sampleRate, spec.maximumBlockSize, 1 };
    for (auto& line : lines)
    {
        line.prepare (one);
        line.setMaximumDelayInSamples (maxDelay);
        line.reset();
    }
    // Coefficient of a trapezoidal one-pole low-pass; the tangent prewarps the cutoff for the
    // sample rate.
    const double g = std::tan (juce::MathConstants<double>::pi * smootherHz / spec.sampleRate);
    coefficient = g / (1.0 + g);
    prepared = true;
    reset();
}

// The targets are kept, so the next block glides toward the same delays again.
void ZvHaas::reset() { state.fill (0.0); }

void ZvHaas::setTargets (float leftSamples, float rightSamples) noexcept
{
    const auto clampDelay = [this] (float x) { return std::isfinite (x) ? juce::jlimit (0.0f, (float) maxDelay, x) : 0.0f; };
    target = { clampDelay (leftSamples), clampDelay (rightSamples) };
}

void ZvHaas::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared || context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    // A mono block uses the left line alone.
    const int channels = juce::jmin (numChannels, (int) block.getNumChannels());
    const float top = (float) maxDelay;
    const double G = coefficient;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto& line = lines[(size_t) ch];
        float* x = block.getChannelPointer ((size_t) ch);
        const double t = target[(size_t) ch];
        double z = state[(size_t) ch];
        // One smoother step: s is the smoothed delay, and z is the state carried to the next step.
        // It is taken before the branch because s decides which path the whole block takes.
        double v = (t - z) * G;
        double s = v + z;
        z = s + v;

        if (std::abs (s - t) > 0.1)
        {
            for (int i = 0; i < n; ++i)
            {
                // The first sample uses the step taken above; each pass then prepares the delay
                // for the next sample.
                line.pushSample (0, x[i]);
                x[i] = line.popSample (0, juce::jlimit (0.0f, top, (float) s));
                v = (t - z) * G;
                s = v + z;
                z = s + v;
            }
        }
        else
        {
            // The state moves only one step per block here, but it stays close to the target, so a
            // later change glides on from the current delay.
            line.setDelay ((float) t);
            for (int i = 0; i < n; ++i)
            {
                line.pushSample (0, x[i]);
                x[i] = line.popSample (0);
            }
        }
        state[(size_t) ch] = z;
    }
}
