// References for the modulation effects: JUCE's chorus and phaser, and a vibrato built
// the plain way on JUCE's delay line (a sine LFO per sample sweeping 1 .. 7 ms).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <cmath>
#include <memory>

namespace
{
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

BlockProcess makeDelayLineVibrato (double rate, int block)
{
    struct Vibrato
    {
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> line { 8000 };
        double phase = 0.0, increment = 0.0, samplesPerMs = 48.0;
    };
    auto v = std::make_shared<Vibrato>();
    v->line.prepare ({ rate, (juce::uint32) block, 2 });
    v->increment = 1.2 / rate;
    v->samplesPerMs = rate * 0.001;
    return [v] (juce::AudioBuffer<float>& b)
    {
        const int n = b.getNumSamples();
        double phase = v->phase;
        for (int ch = 0; ch < 2; ++ch)
        {
            phase = v->phase;
            float* x = b.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
            {
                phase += v->increment;
                phase -= std::floor (phase);
                const float delay = (float) ((4.0 + 3.0 * std::sin (juce::MathConstants<double>::twoPi * phase)) * v->samplesPerMs);
                v->line.pushSample (ch, x[i]);
                x[i] = v->line.popSample (ch, delay);
            }
        }
        v->phase = phase;
    };
}

BenchReference chorus { "JUCE chorus", { 15, 16 }, &makeModFx<juce::dsp::Chorus<float>> };
BenchReference phaser { "JUCE phaser", { 20 }, &makeModFx<juce::dsp::Phaser<float>> };
BenchReference vibrato { "JUCE delay-line vibrato", { 17, 23 }, &makeDelayLineVibrato };
} // namespace
