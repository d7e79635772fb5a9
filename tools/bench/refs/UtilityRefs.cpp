// References for the spatial tools and the tremolo/pan: JUCE's panner (balanced rule,
// moving pan) on the same blocks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <memory>

namespace
{
BlockProcess makePanner (double rate, int block)
{
    struct State
    {
        juce::dsp::Panner<float> panner;
        int blocks = 0;
    };
    auto s = std::make_shared<State>();
    s->panner.setRule (juce::dsp::PannerRule::balanced);
    s->panner.prepare ({ rate, (juce::uint32) block, 2 });
    return [s] (juce::AudioBuffer<float>& b)
    {
        // A slow sweep keeps the gain ramps moving, as an automated pan would.
        s->panner.setPan (std::sin ((float) (s->blocks++) * 0.01f));
        auto block = stereoBlock (b);
        s->panner.process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

BenchReference panner { "JUCE panner", { 22, 48, 49 }, &makePanner };
} // namespace
