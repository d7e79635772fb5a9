// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/pitch/ZvGrainShifter5.h"

#include <cmath>

ZvGrainShifter5::ZvGrainShifter5()
{
    window.initialise ([] (float x) { return std::abs (std::sin (juce::MathConstants<float>::pi * x)); }, 0.0f, 1.0f,
                       256);
}

void ZvGrainShifter5::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRateF = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, DelayRing::maxChannels, (int) spec.numChannels);
    maxDelaySamples = juce::jmax (sampleRateF / 44100.0f * 8000.0f, 8000.0f);
    line.prepare (numChannels, (int) maxDelaySamples + 16);
    phase.factor = 1.0f / juce::jmax (sampleRateF, 8000.0f);
    const int steps = (int) std::floor ((250.0 / (double) sampleRateF) * spec.sampleRate);
    for (auto* r : { &grainRamp, &ratioRamp })
        r->reset (steps);
    prepared = true;
    reset();
}

void ZvGrainShifter5::reset()
{
    updateCounter = 0;
    phase.phase = 0.0f;
    phase.increment = 0.0f;
    speed = 0.0f;
    line.reset();
    grainRamp.setCurrentAndTargetValue (grainRamp.getTargetValue());
    ratioRamp.setCurrentAndTargetValue (ratioRamp.getTargetValue());
    windowSeconds = juce::jlimit (0.0f, 1.0f, grainRamp.getTargetValue()) * (longestWindowSeconds - shortestWindowSeconds)
                  + shortestWindowSeconds;
    windowSamples = windowSeconds * sampleRateF;
}

void ZvGrainShifter5::setGrainSize (float x) noexcept
{
    grainRamp.setTargetValue (std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f);
}

void ZvGrainShifter5::setSemitones (float s) noexcept
{
    const float semis = std::isfinite (s) ? juce::jlimit (-48.0f, 48.0f, s) : 0.0f;
    ratioRamp.setTargetValue (std::pow (2.0f, semis * 0.083333f) - 1.0f);
}

void ZvGrainShifter5::controlStep() noexcept
{
    if (updateCounter == 0)
    {
        const float g = grainRamp.getNextValue();
        windowSeconds = juce::jlimit (0.0f, 1.0f, g) * (longestWindowSeconds - shortestWindowSeconds)
                      + shortestWindowSeconds;
        windowSamples = windowSeconds * sampleRateF;
        speed = (1.0f / windowSeconds) * ratioRamp.getNextValue();
    }
    phase.advance (speed);
}

float ZvGrainShifter5::taps (float x, int channel) noexcept
{
    line.push (channel, x);
    // Both taps stay inside the window, which the line always holds.
    const float phA = phase.phase >= 1.0f ? 0.0f : phase.phase;
    float phB = phA + 0.5f;
    if (phB >= 1.0f)
        phB -= 1.0f;
    const float a = line.read (channel, (1.0f - phA) * windowSamples);
    const float b = line.read (channel, (1.0f - phB) * windowSamples);
    return a * window.processSample (phA) + b * window.processSample (phB);
}

float ZvGrainShifter5::processSample (float x, int channel) noexcept
{
    if (! prepared || channel < 0 || channel >= numChannels)
        return x;
    if (channel == 0)
        controlStep();
    const float y = taps (x, channel);
    if (channel == 0)
        updateCounter = (updateCounter + 1) & 3;
    return y;
}

void ZvGrainShifter5::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (context.isBypassed || ! prepared)
        return;
    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    const int channels = juce::jmin (numChannels, (int) block.getNumChannels());
    if (channels <= 0)
        return;
    float* x[DelayRing::maxChannels] {};
    for (int c = 0; c < channels; ++c)
        x[c] = block.getChannelPointer ((size_t) c);
    for (int i = 0; i < n; ++i)
    {
        controlStep();
        for (int c = 0; c < channels; ++c)
            x[c][i] = taps (x[c][i], c);
        updateCounter = (updateCounter + 1) & 3;
    }
}
