// References for the modulation effects: JUCE's chorus and phaser.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <memory>

namespace
{
// Runs JUCE's chorus or phaser in place on stereo blocks. One template serves both, as they share
// these four setters; centre delay and centre frequency keep their defaults. The lambda owns the
// processor, so its modulation continues across blocks.
template <typename Processor>
BlockProcess makeModFx (double rate, int block)
{
    auto fx = std::make_shared<Processor>();
    fx->prepare ({ rate, (juce::uint32) block, 2 });
    fx->setRate (1.0f);
    fx->setDepth (0.5f);
    fx->setFeedback (0.3f);
    fx->setMix (0.5f);
    return [fx] (juce::AudioBuffer<float>& b)
    {
        auto block = stereoBlock (b);
        fx->process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

BenchReference chorus { "JUCE chorus", { 15, 16 }, &makeModFx<juce::dsp::Chorus<float>> };
BenchReference phaser { "JUCE phaser", { 20 }, &makeModFx<juce::dsp::Phaser<float>> };
} // namespace
