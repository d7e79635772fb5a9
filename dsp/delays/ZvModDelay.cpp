// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvModDelay.h"

#include <cmath>

// Renders one LFO block per piece into modBuffer, two shaped channels plus a depth ramp, and
// applies it either to the delay times in the callback before the loop or to the block's level in
// the callback after it. The setters move ramp targets, and renderShape consumes the depth ramp
// sample by sample. Both callbacks read the same modBuffer, so the first has to render before the
// second runs.
ZvModDelay::ZvModDelay()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;
    // From 0 up to 1 at half a cycle; the peaked one is 0 at both ends with a sharp top.
    shapes[0].initialise ([] (float x) { return std::sin (twoPi * (x - 0.25f)) * 0.5f + 0.5f; }, 0.0f, 1.0f);
    // Equals 1 - |cos (pi * x)|: at a quarter cycle it has reached 0.29 where the sine shape is at
    // 0.5, and it peaks at 1 at half a cycle.
    shapes[1].initialise ([] (float x) { return 1.0f - std::abs (std::sin (pi * (x + 0.5f))); }, 0.0f, 1.0f);
    depthRamp.setCurrentAndTargetValue (0.25f);
}

void ZvModDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    ZvDelayCore::prepare (spec);
    phasor.prepare (spec);
    depthRamp.reset ((int) std::floor ((double) sampleRate * 0.05));
    stereoRamp.reset ((int) std::floor ((double) sampleRate * 0.0001));
    maxModSamples = maxModSeconds * sampleRate;
    modBuffer.setSize (3, maxBlock, false, false, true);
    // setSize is told neither to keep nor to clear the contents, so they are zeroed here.
    modBuffer.clear();
    reset();
}

void ZvModDelay::reset()
{
    ZvDelayCore::reset();
    phasor.reset();
    depthRamp.setCurrentAndTargetValue (depthRamp.getTargetValue());
    stereoRamp.setCurrentAndTargetValue (stereoRamp.getTargetValue());
}

void ZvModDelay::setRate (float hz) noexcept { phasor.setRate (std::isfinite (hz) ? hz : 0.0f); }

void ZvModDelay::setDepth (float x) noexcept
{
    depthRamp.setTargetValue (std::isfinite (x) ? juce::jlimit (0.000001f, 0.9999999f, x) : 0.000001f);
}

void ZvModDelay::setStereo (float x) noexcept
{
    stereoRamp.setTargetValue (std::isfinite (x) ? juce::jlimit (0.000001f, 0.9999999f, x) : 0.000001f);
    // The stereo ramp moves one step per call, not per sample. At 44.1 kHz it has 4 steps, so a
    // new value arrives in full at the fourth call with the same x.
    phasor.stereoOffset.setTargetValue (0.5f * stereoRamp.getNextValue());
}

// The phases are written first and then shaped in place, so no second buffer is needed; n must not
// exceed maxBlock, the length of modBuffer.
void ZvModDelay::renderShape (int n) noexcept
{
    juce::dsp::AudioBlock<float> lfo (modBuffer);
    phasor.render (lfo.getSubsetChannelBlock (0, 2), n);
    const auto& shape = shapes[(size_t) shapeIndex];
    for (int c = 0; c < 2; ++c)
    {
        float* m = modBuffer.getWritePointer (c);
        shape.process (m, m, (size_t) n);
    }
    float* depth = modBuffer.getWritePointer (2);
    for (int i = 0; i < n; ++i)
        depth[i] = depthRamp.getNextValue();
}

void ZvModDelay::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto pre = [this] (juce::dsp::AudioBlock<float>&, int n) noexcept
    {
        // The LFO runs whatever the target, so switching targets keeps its phase.
        renderShape (n);
        if (target != time)
            return;
        const float* depth = modBuffer.getReadPointer (2);
        for (int c = 0; c < 2; ++c)
        {
            const float* m = modBuffer.getReadPointer (c);
            // At 44.1 kHz maxModSamples is 264.6, so depth 0.5 at the shape's peak adds 132.3
            // samples.
            float* t = timeBlock.getWritePointer (c);
            // Never below the set time: the sweep only lengthens it.
            for (int i = 0; i < n; ++i)
                t[i] += m[i] * maxModSamples * depth[i];
        }
    };
    auto post = [this] (juce::dsp::AudioBlock<float>& block, int n) noexcept
    {
        if (target != amplitude)
            return;
        const float* depth = modBuffer.getReadPointer (2);
        for (int c = 0; c < (int) block.getNumChannels(); ++c)
        {
            // Channel 2 of modBuffer holds the depth, so the block may have at most two channels
            // here.
            const float* m = modBuffer.getReadPointer (c);
            float* x = block.getChannelPointer ((size_t) c);
            // Full level at the shape's peaks, 1 - depth at its troughs.
            for (int i = 0; i < n; ++i)
                x[i] *= 1.0f - depth[i] + depth[i] * m[i];
        }
    };
    processWith (context, pre, &passStep, post);
}
