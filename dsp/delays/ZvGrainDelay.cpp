// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvGrainDelay.h"

#include <cmath>

void ZvGrainDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    ZvDelayCore::prepare (spec);
    shifter.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
    reset();
}

void ZvGrainDelay::reset()
{
    ZvDelayCore::reset();
    shifter.reset();
}

void ZvGrainDelay::setSemitones (float s) noexcept
{
    shifter.setSemitones (std::isfinite (s) ? juce::jlimit (-maxSemitones, maxSemitones, s) : 0.0f);
}

void ZvGrainDelay::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const bool inLoop = pitchInLoop;
    auto pre = [this, inLoop] (juce::dsp::AudioBlock<float>& block, int) noexcept
    {
        if (! inLoop)
            shifter.process (juce::dsp::ProcessContextReplacing<float> (block));
    };
    auto shift = [this, inLoop] (int c) noexcept
    {
        return [this, inLoop, c] (float y) noexcept { return inLoop ? shifter.processSample (y, c) : y; };
    };
    // The shifter takes channel 0 first for every sample.
    processWith<true> (context, pre, shift, [] (juce::dsp::AudioBlock<float>&, int) noexcept {});
}
