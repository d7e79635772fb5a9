// References for the dynamics and distortion types: JUCE's compressor, noise gate and
// limiter, and a waveshaper inside a 2x oversampler for the oversampled types.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <cmath>
#include <memory>

namespace
{
// Wraps JUCE's compressor, noise gate, limiter and an oversampled tanh shaper as in-place
// processors for stereo blocks. A factory prepares its processor for the given rate and block size
// and returns a lambda that owns it, so envelopes and filter state carry over between calls. The
// constants at the end tie each factory to a label and a list of numbers.
template <typename Processor, typename Setup>
BlockProcess makeDynamics (double rate, int block, Setup setup)
{
    auto fx = std::make_shared<Processor>();
    fx->prepare ({ rate, (juce::uint32) block, 2 });
    // Settings come after prepare, so attack and release times are turned into coefficients at the
    // given rate.
    setup (*fx);
    return [fx] (juce::AudioBuffer<float>& b)
    {
        auto stereo = stereoBlock (b);
        fx->process (juce::dsp::ProcessContextReplacing<float> (stereo));
    };
}

BlockProcess makeCompressor (double rate, int block)
{
    return makeDynamics<juce::dsp::Compressor<float>> (rate, block, [] (auto& c) {
        c.setThreshold (-20.0f);
        c.setRatio (3.0f);
        c.setAttack (15.0f);
        c.setRelease (170.0f);
    });
}

BlockProcess makeGate (double rate, int block)
{
    return makeDynamics<juce::dsp::NoiseGate<float>> (rate, block, [] (auto& g) {
        g.setThreshold (-40.0f);
        g.setRatio (5.0f);
        g.setAttack (3.0f);
        g.setRelease (20.0f);
    });
}

BlockProcess makeLimiter (double rate, int block)
{
    return makeDynamics<juce::dsp::Limiter<float>> (rate, block, [] (auto& l) {
        l.setThreshold (-1.0f);
        l.setRelease (170.0f);
    });
}

struct OversampledShaper
{
    // The second argument is an exponent: one stage gives 2^1 = 2x.
    juce::dsp::Oversampling<float> oversampling { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
    juce::dsp::WaveShaper<float, float (*) (float)> shaper { [] (float x) { return std::tanh (x); } };
};

BlockProcess makeOversampledShaper (double rate, int block)
{
    auto fx = std::make_shared<OversampledShaper>();
    fx->oversampling.initProcessing ((size_t) block);
    // The shaper sees the upsampled signal, so rate and block double: 48000 Hz and 512 samples
    // become 96000 and 1024.
    fx->shaper.prepare ({ 2.0 * rate, (juce::uint32) (2 * block), 2 });
    return [fx] (juce::AudioBuffer<float>& b)
    {
        auto stereo = stereoBlock (b);
        auto up = fx->oversampling.processSamplesUp (stereo);
        fx->shaper.process (juce::dsp::ProcessContextReplacing<float> (up));
        // Reads back the oversampler's own buffer, which `up` points into and the shaper has just
        // overwritten.
        fx->oversampling.processSamplesDown (stereo);
    };
}

BenchReference compressor { "JUCE compressor", { 37 }, &makeCompressor };
BenchReference gate { "JUCE noise gate", { 38 }, &makeGate };
BenchReference limiter { "JUCE limiter", { 40 }, &makeLimiter };
BenchReference shaper { "JUCE waveshaper in 2x oversampling", { 30, 31, 32, 33 }, &makeOversampledShaper };
} // namespace
