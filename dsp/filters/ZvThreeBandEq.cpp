// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/ZvThreeBandEq.h"

#include <cmath>

namespace
{
// Filters sound through a low shelf, a peak and a high shelf in series and mixes it with the dry
// input. setTargets starts the ramps and raises the flags, process then calls recomputeBands
// before each sub-block to turn ramp values into coefficients, and computeResponse reads those
// same coefficients for the display. The refresh flag, raised by reset and muteWet, forces a
// redesign even when no ramp moves, and stays up until computeResponse clears it.
constexpr float bandQ[ZvThreeBandEq::numBands] { 0.75f, 0.71f, 0.75f };
constexpr int bandType[ZvThreeBandEq::numBands] { biquad::lowShelf, biquad::peak, biquad::highShelf };

// Interpolates the logarithm, so equal knob steps are equal frequency ratios: 0.5 between 25 and
// 500 gives their geometric mean, about 112.
float expMap (float lo, float hi, float v) noexcept
{
    return std::exp (std::log (lo) + (std::log (hi) - std::log (lo)) * juce::jlimit (0.0f, 1.0f, v));
}
} // namespace

ZvThreeBandEq::ZvThreeBandEq()
{
    for (auto* ramps : { &gainRamp, &frequencyRamp })
        for (auto& r : *ramps)
            r.setCurrentAndTargetValue (0.5f);
    // 0.5 is the neutral gain position, 0 dB, hence the factor 1.
    for (int b = 0; b < numBands; ++b)
        designBand (b, bandFrequency (b, 0.5f), 1.0f);
}

double ZvThreeBandEq::displayFrequency (int i) noexcept
{
    // 0.0125 is 1/80, so point 0 is 20 Hz, point 40 about 663 Hz and point 79 about 20.2 kHz, just
    // short of the upper end.
    return std::exp (std::log (20.0) + 0.0125 * i * (std::log (22000.0) - std::log (20.0)));
}

float ZvThreeBandEq::gainFactor (float v) noexcept
{
    const float db = 20.0f * v - 10.0f;
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

float ZvThreeBandEq::bandFrequency (int band, float v) const noexcept
{
    float f = 0.0f;
    if (band == 0)
        f = expMap (25.0f, 500.0f, v);
    else if (band == 1)
        f = expMap (220.0f, 5000.0f, v);
    else
        f = juce::jmin (expMap (800.0f, topFrequency, v), (float) (0.5 * sampleRate));
    return juce::jmax (20.0f, f);
}

void ZvThreeBandEq::designBand (int band, float frequency, float gain) noexcept
{
    auto& c = coefficients[(size_t) band];
    // When the design returns false, the stage goes on with the coefficients it already has.
    if (biquad::design (c, bandType[band], sampleRate, frequency, bandQ[band], gain))
        stages[(size_t) band].set (c);
}

void ZvThreeBandEq::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    topFrequency = (float) juce::jmin (0.499 * sampleRate, 20000.0);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    // recomputeBands takes one step per sub-block, not per sample: at 44100 Hz the 22 steps span
    // 22 * 64 = 1408 samples, about 32 ms.
    const int steps = (int) std::floor (0.0005 * sampleRate);
    for (auto* ramps : { &gainRamp, &frequencyRamp })
        for (auto& r : *ramps)
            r.reset (steps);
    dryWet.prepare ({ spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
    reset();
}

void ZvThreeBandEq::reset() noexcept
{
    for (auto& s : stages)
        s.reset();
    for (auto* ramps : { &gainRamp, &frequencyRamp })
        for (auto& r : *ramps)
            r.setCurrentAndTargetValue (r.getTargetValue());
    dryWet.reset();
    // Has the next setTargets call start a redesign, which brings the coefficients to a changed
    // sample rate.
    refresh = true;
}

void ZvThreeBandEq::setTargets (const std::array<float, numBands>& gains,
                                const std::array<float, numBands>& frequencies) noexcept
{
    bool moving = refresh;
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        gainRamp[b].setTargetValue (gains[b]);
        frequencyRamp[b].setTargetValue (frequencies[b]);
        moving = moving || gainRamp[b].isSmoothing() || frequencyRamp[b].isSmoothing();
    }
    if (moving)
        walkSubBlocks = display = true; // once set, blocks are walked in sub-blocks from then on
    // Brings the wet signal back after muteWet.
    dryWet.setWet (1.0f);
}

void ZvThreeBandEq::recomputeBands() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        auto& g = gainRamp[(size_t) b];
        auto& f = frequencyRamp[(size_t) b];
        if (! (refresh || g.isSmoothing() || f.isSmoothing()))
            continue;
        // Both ramps advance together; one at rest just returns its target, and the last step
        // lands exactly on it.
        const float x = f.getNextValue(), y = g.getNextValue();
        designBand (b, bandFrequency (b, x), gainFactor (y));
    }
}

void ZvThreeBandEq::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) {
        dryWet.push (block);
        const auto n = block.getNumSamples();
        // Until setTargets first sees movement, the whole block goes through in one pass with the
        // coefficients from the constructor.
        const size_t step = walkSubBlocks ? (size_t) subBlock : n;
        for (size_t start = 0; start < n; start += step)
        {
            auto sub = block.getSubBlock (start, juce::jmin (step, n - start));
            if (walkSubBlocks)
                recomputeBands();
            for (auto& s : stages)
                s.process (sub);
        }
        dryWet.mix (block);
    });
}

void ZvThreeBandEq::computeResponse (std::array<double, responseSize>& response) noexcept
{
    response.fill (0.0);
    for (int i = 0; i < numPoints; ++i)
    {
        const double f = displayFrequency (i);
        double m = 1.0;
        // Stages in series multiply their magnitudes.
        for (const auto& c : coefficients)
            m *= biquad::magnitude (c, f, sampleRate);
        response[(size_t) i] = m;
    }
    display = refresh = false;
}
