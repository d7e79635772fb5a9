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
    auto nothing = [] (juce::dsp::AudioBlock<float>&, int) noexcept {};
    if (pitchInLoop)
    {
        // Where the shifter's taps read is planned for the block before the loop, the
        // same for both channels, so the loop runs channel by channel, or both side by side.
        struct Taps
        {
            ZvGrainShifter5& shifter;
            ZvGrainShifter5::Tap operator() (int c) noexcept { return shifter.tap (c); }
            ZvGrainShifter5::StereoTap operator() (BothChannels) noexcept { return shifter.stereoTap(); }
        };
        processWith (
            context, [this] (juce::dsp::AudioBlock<float>&, int n) noexcept { shifter.plan (n); }, Taps { shifter },
            nothing);
        return;
    }
    processWith (
        context,
        [this] (juce::dsp::AudioBlock<float>& block, int) noexcept
        { shifter.process (juce::dsp::ProcessContextReplacing<float> (block)); },
        &passStep, nothing);
}
