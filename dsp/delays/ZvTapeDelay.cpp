// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvTapeDelay.h"

// Adds wow and flutter to the base echo engine: prepare and reset pass through to both, and
// process hands the engine a callback that wobbles its block in place.
void ZvTapeDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    ZvDelayCore::prepare (spec);
    wowFlutter.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
    reset();
}

void ZvTapeDelay::reset()
{
    ZvDelayCore::reset();
    wowFlutter.reset();
}

void ZvTapeDelay::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto wobble = [this] (juce::dsp::AudioBlock<float>& block, int) noexcept
    { wowFlutter.process (juce::dsp::ProcessContextReplacing<float> (block)); };
    // The empty callback leaves its block unchanged.
    processWith (context, [] (juce::dsp::AudioBlock<float>&, int) noexcept {}, &passStep,
                 wobble);
}
