// References for the filter units: JUCE's ladder (with a 2x oversampler, as the ladder
// runs), IIR filters for the biquad and the EQ bands, state-variable filters for the
// formant bank and the Linkwitz-Riley pair for the bass mono split.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/bench/Bench.h"

#include <array>
#include <memory>

namespace
{
using Iir = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

// Upsamples by two, runs the ladder in place on the oversampler's buffer, then filters back down
// into the caller's block.
BlockProcess makeLadder (double rate, int block)
{
    struct State
    {
        juce::dsp::LadderFilter<float> ladder;
        // The 2 is the channel count, not the factor. This constructor adds no stage, so one must
        // be added before initProcessing.
        juce::dsp::Oversampling<float> oversampler { 2 };
    };
    auto s = std::make_shared<State>();
    // The stage the ladder runs: one half-band IIR, 0.06 / -70 dB up, 0.075 / -60 dB down.
    s->oversampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.06f, -70.0f,
                                         0.075f, -60.0f);
    s->oversampler.initProcessing ((size_t) block);
    // The ladder works on the upsampled block, so it is prepared for twice the rate and twice the
    // length.
    s->ladder.prepare ({ 2.0 * rate, (juce::uint32) (2 * block), 2 });
    s->ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
    s->ladder.setCutoffFrequencyHz (2000.0f);
    s->ladder.setResonance (0.5f);
    s->ladder.setDrive (2.0f);
    return [s] (juce::AudioBuffer<float>& b)
    {
        auto block = stereoBlock (b);
        auto up = s->oversampler.processSamplesUp (block);
        s->ladder.process (juce::dsp::ProcessContextReplacing<float> (up));
        s->oversampler.processSamplesDown (block);
    };
}

// n IIR stages in series, each one coefficient set for both channels.
template <int n>
BlockProcess makeIir (double rate, int block)
{
    auto stages = std::make_shared<std::array<Iir, n>>();
    for (int i = 0; i < n; ++i)
    {
        // Peak centres come out at 800, 1600 and 2400 Hz for i = 0, 1, 2. The coefficients are
        // copied into the existing state object, which the per-channel filters share, instead of
        // replacing its pointer.
        auto& s = (*stages)[(size_t) i];
        *s.state = *juce::dsp::IIR::Coefficients<float>::makePeakFilter (rate, 200.0f * (float) (i + 1) * 4.0f, 0.7f, 1.5f);
        s.prepare ({ rate, (juce::uint32) block, 2 });
    }
    return [stages] (juce::AudioBuffer<float>& b)
    {
        auto block = stereoBlock (b);
        // Each stage overwrites the block, so the next one filters its output.
        for (auto& s : *stages)
            s.process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

BlockProcess makeSvfBank (double rate, int block)
{
    auto bank = std::make_shared<std::array<juce::dsp::StateVariableTPTFilter<float>, 3>>();
    // Scratch space is allocated once, outside the processing call. Later blocks may be shorter
    // than `block` but not longer.
    auto work = std::make_shared<juce::AudioBuffer<float>> (2, block);
    const float centres[] { 730.0f, 1090.0f, 2440.0f };
    for (size_t i = 0; i < 3; ++i)
    {
        auto& f = (*bank)[i];
        f.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
        f.setCutoffFrequency (centres[i]);
        // The resonance acts as Q here, so the band around 730 Hz is roughly 730 / 11.5 = 63 Hz
        // wide.
        f.setResonance (11.5f);
        // prepare recomputes the coefficients for the real rate, so the cutoff may be set before
        // it.
        f.prepare ({ rate, (juce::uint32) block, 2 });
    }
    return [bank, work] (juce::AudioBuffer<float>& b)
    {
        auto block = stereoBlock (b);
        // A view on the scratch buffer, cut to the length of the current block; no samples are
        // copied here.
        juce::dsp::AudioBlock<float> copy (work->getArrayOfWritePointers(), 2, block.getNumSamples());
        for (size_t i = 0; i < 3; ++i)
        {
            copy.copyFrom (block);
            (*bank)[i].process (juce::dsp::ProcessContextReplacing<float> (copy));
            if (i == 0)
                block.copyFrom (copy);
            else
                block.add (copy);
        }
    };
}

// Splits the signal at 158 Hz and adds the two bands again. The low band is made in the caller's
// block, the high band in a scratch buffer.
BlockProcess makeLinkwitzRiley (double rate, int block)
{
    struct State
    {
        juce::dsp::LinkwitzRileyFilter<float> low, high;
        juce::AudioBuffer<float> work;
    };
    auto s = std::make_shared<State>();
    s->low.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    s->high.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    for (auto* f : { &s->low, &s->high })
    {
        f->setCutoffFrequency (158.0f);
        f->prepare ({ rate, (juce::uint32) block, 2 });
    }
    s->work.setSize (2, block);
    return [s] (juce::AudioBuffer<float>& b)
    {
        auto block = stereoBlock (b);
        juce::dsp::AudioBlock<float> high (s->work.getArrayOfWritePointers(), 2, block.getNumSamples());
        // The copy must be taken before the low-pass runs, as that overwrites the input.
        high.copyFrom (block);
        s->low.process (juce::dsp::ProcessContextReplacing<float> (block));
        s->high.process (juce::dsp::ProcessContextReplacing<float> (high));
        // Linkwitz-Riley halves with the same cutoff sum to a flat magnitude, with only the phase
        // changed.
        block.add (high);
    };
}

BenchReference ladder { "JUCE ladder + 2x oversampling", { 25 }, &makeLadder };
BenchReference biquad { "JUCE IIR filter", { 24 }, &makeIir<1> };
BenchReference eq { "JUCE IIR filter x3 (EQ bands)", { 26, 28 }, &makeIir<3> };
BenchReference svf { "JUCE state-variable filter x3", { 27 }, &makeSvfBank };
BenchReference crossover { "JUCE Linkwitz-Riley pair", { 50 }, &makeLinkwitzRiley };
} // namespace
