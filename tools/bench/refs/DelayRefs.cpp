// Reference for the delays and the pitch shifter: JUCE's delay line as a plain feedback
// delay (linear interpolation, one low-pass in the loop, 0.3 feedback, half wet).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <array>
#include <memory>

namespace
{
struct FeedbackDelay
{
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> line { 1 << 18 };
    juce::dsp::FirstOrderTPTFilter<float> lowPass;
    std::array<float, 2> feedback {};
    float delaySamples = 0.0f;
};

BlockProcess makeFeedbackDelay (double rate, int block)
{
    auto fx = std::make_shared<FeedbackDelay>();
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) block, 2 };
    fx->line.prepare (spec);
    // JUCE's line is zeroed memory the system hands out lazily: the first pass over its 2 MB
    // would fault in a page every 1024 samples. Our own lines are touched when made; this one
    // is touched here, so both are measured in their steady state.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < (1 << 18); ++i)
            fx->line.pushSample (c, 0.0f);
    fx->line.reset();
    fx->lowPass.prepare (spec);
    fx->lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    fx->lowPass.setCutoffFrequency (8000.0f);
    fx->delaySamples = (float) (0.25 * rate);
    return [fx] (juce::AudioBuffer<float>& b)
    {
        const int n = b.getNumSamples();
        for (int c = 0; c < 2; ++c)
        {
            float* x = b.getWritePointer (c);
            float fb = fx->feedback[(size_t) c];
            for (int i = 0; i < n; ++i)
            {
                fx->line.pushSample (c, x[i] + fb);
                const float y = fx->lowPass.processSample (c, fx->line.popSample (c, fx->delaySamples));
                fb = 0.3f * y;
                x[i] = 0.5f * (x[i] + y);
            }
            fx->feedback[(size_t) c] = fb;
        }
    };
}

BenchReference feedbackDelay { "JUCE delay line, feedback delay", { 10, 11, 12, 13, 14, 35 }, &makeFeedbackDelay };
} // namespace
