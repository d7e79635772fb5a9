// Reference for the three reverbs: JUCE's reverb (its default room) on the same blocks.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <memory>

namespace
{
BlockProcess makeReverb (double rate, int block)
{
    auto reverb = std::make_shared<juce::dsp::Reverb>();
    reverb->prepare ({ rate, (juce::uint32) block, 2 });
    return [reverb] (juce::AudioBuffer<float>& b)
    {
        auto stereo = stereoBlock (b);
        reverb->process (juce::dsp::ProcessContextReplacing<float> (stereo));
    };
}

BenchReference reverb { "JUCE reverb", { 41, 42, 43 }, &makeReverb };
} // namespace
