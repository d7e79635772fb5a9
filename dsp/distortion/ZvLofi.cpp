// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/distortion/ZvLofi.h"

#include <cmath>

// Degrades sound in two stages and wraps them into one effect with filters and a dry/wet mix. The
// rate reducer holds a sample until a counter, paced by a gliding rate, calls for the next; the
// bit crusher then rounds each sample to a grid, feeding the rounding error back in styles 0 and
// 1. The wrapper cuts its input into pieces no longer than maxBlock, which the crusher's dither
// buffer relies on. Counter, held samples and error sums carry over between calls.
void ZvSrr::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = juce::jmax (8000.0, spec.sampleRate);
    for (auto& r : ramps)
        r.setCurrentAndTargetValue ((float) maxRate);
    reset();
}

void ZvSrr::reset() noexcept
{
    const int steps = (int) std::floor (0.05 * sampleRate);
    for (auto& r : ramps)
        r.reset (steps);
    held.fill (0.0f);
    counter = 0.0;
}

void ZvSrr::setRate (int hz) noexcept
{
    const float r = (float) juce::jlimit (100, maxRate, hz);
    for (auto& ramp : ramps)
        if (ramp.getTargetValue() != r)
            ramp.setTargetValue (r);
}

void ZvSrr::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t channels = juce::jmin<size_t> (block.getNumChannels(), 2), n = block.getNumSamples();
    bool allAtRest = true;
    for (size_t ch = 0; ch < channels; ++ch)
        allAtRest = allAtRest && ! ramps[ch].isSmoothing() && ramps[ch].getTargetValue() >= (float) maxRate;
    if (allAtRest)
    {
        // Starting again from 0 makes the first reduced sample a fresh take, so an old held value
        // is not heard.
        counter = 0.0;
        return;
    }

    // Counted in the host's own samples, so R is a true rate in Hz at every host rate.
    // Channel 0's ramp sets the pace; the other's steps along with it. The rates are
    // never below 100: a cast to an integer is their floor.
    if (channels == 0)
        return;
    float* x[2] { block.getChannelPointer (0), channels > 1 ? block.getChannelPointer (1) : nullptr };
    // Locals, so that the stores to the block need not be assumed to reach them.
    double c = counter;
    const double rate = sampleRate;
    float h[2] { held[0], held[1] };
    ramps[0].forEach ((int) n, [&] (int i, float value)
    {
        const double r = (double) (juce::int64) value;
        // At a host rate of 48000 and a value of 12000, counter 0 goes to -12000, takes a sample
        // and becomes 36000; it falls to 0 three samples on, takes again, and from then on takes
        // every fourth sample.
        c -= r;
        const bool take = c <= 0.0;
        if (take)
            c += rate;
        for (size_t ch = 0; ch < channels; ++ch)
        {
            if (take)
                h[ch] = std::isfinite (x[ch][i]) ? x[ch][i] : 0.0f;
            x[ch][i] = h[ch];
        }
    });
    held = { h[0], h[1] };
    // The second ramp is run through unused so that it finishes with the first; the rest test
    // above needs both.
    if (channels > 1)
        ramps[1].forEach ((int) n, [] (int, float) {});
    counter = c;
}

//==============================================================================
ZvBitCrusher::ZvBitCrusher()
{
    levels.initialise ([] (float q) { return std::pow (2.0f, (float) (bitsFor (q) - 1)); }, 0.0f, 1.0f);
    stepSize.initialise ([] (float q) { return std::pow (0.5f, (float) bitsFor (q)); }, 0.0f, 1.0f);
}

void ZvBitCrusher::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    dither.assign ((size_t) juce::jmax (1u, spec.maximumBlockSize), 0.0f);
    preGain.reset (spec.sampleRate, 0.01);
    postGain.reset (spec.sampleRate, 0.01);
    reset();
}

void ZvBitCrusher::reset() noexcept
{
    // bitRamp moves one step per process call: four steps at 48 kHz, so a new bit depth arrives
    // over four blocks.
    bitRamp.reset ((int) std::floor (0.0001 * sampleRate));
    // Drops any quality set before; setQuality has to be called again.
    preGain.setCurrentAndTargetValue (1.0f);
    postGain.setCurrentAndTargetValue (1.0f);
    i1.fill (0.0f);
    i2.fill (0.0f);
    y.fill (0.0f);
}

void ZvBitCrusher::setQuality (float g) noexcept
{
    g = std::isfinite (g) && g > 0.0f ? g : 1.0f;
    // The gains are reciprocal: g = 4 lifts the signal fourfold before rounding and lowers it
    // after, making the steps four times finer at the output.
    preGain.setTargetValue (g);
    postGain.setTargetValue (1.0f / g);
}

void ZvBitCrusher::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t channels = juce::jmin<size_t> (block.getNumChannels(), 2);
    const size_t n = juce::jmin (block.getNumSamples(), dither.size());
    if (style != 1)
        for (size_t i = 0; i < n; ++i)
            dither[i] = (juce::jmin (random.nextFloat(), 0.99999988f) - 0.5f) * 2.0f * 0.00001526f;

    const float q = juce::jlimit (0.0f, 1.0f, bitRamp.getNextValue());
    applyGainRamp (preGain, block);

    const float e = levels (q), t = stepSize (q);
    for (size_t ch = 0; ch < channels; ++ch)
    {
        float* x = block.getChannelPointer (ch);
        float a = i1[ch], b = i2[ch], out = y[ch];
        for (size_t i = 0; i < n; ++i)
        {
            float in = std::isfinite (x[i]) ? x[i] : 0.0f;
            if (style == 0)
            {
                float d = dither[i];
                if (std::abs (in) < 0.005f)
                    in = d = 0.0f;
                // The sum keeps what rounding left out. With e = 8 and a steady 0.3, dither aside,
                // the output runs 0.25, 0.375, 0.25, 0.375, so its average tends to 0.3.
                a += in - out;
                out = std::floor ((a + d) * e + 0.5f) / e;
            }
            else if (style == 1)
            {
                if (std::abs (in) < 0.009f)
                    in = 0.0f;
                a += in - out;
                b += a - out;
                out = std::floor (b * e + 0.5f) / e;
            }
            else
            {
                // Here dither counts in units of a step and no error is carried over: with t =
                // 1/16, 0.3 becomes 5/16.
                out = std::floor (in / t + 0.5f + dither[i]) * t;
            }
            x[i] = out;
        }
        i1[ch] = a;
        i2[ch] = b;
        y[ch] = out;
    }
    applyGainRamp (postGain, block);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        for (auto* v : { &i1[ch], &i2[ch], &y[ch] })
            *v = std::isfinite (*v) ? dspcore::flushTiny (*v) : 0.0f;
        // With the output near silence the sums shrink a little per call, so a leftover error
        // fades instead of lingering.
        if (std::abs (y[ch]) < 0.01f)
        {
            i1[ch] *= style == 0 ? 0.98f : 0.9f;
            i2[ch] *= 0.9f;
        }
        // A later change to style 0 or 1 then starts from empty sums.
        if (style == 2)
            i1[ch] = i2[ch] = y[ch] = 0.0f;
    }
}

//==============================================================================
void ZvLofi::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    srr.prepare (own);
    crusher.prepare (own);
    filters.prepare (own);
    dryWet.prepare (own);
    reset();
}

void ZvLofi::reset()
{
    srr.reset();
    crusher.reset();
    filters.reset();
    dryWet.reset();
}

void ZvLofi::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvLofi::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    // The dry samples are handed over before the in-place stages overwrite the block.
    dryWet.push (block);
    srr.process (block);
    crusher.process (block);
    // The held and quantised samples are finite; the filters keep no number out.
    filters.process (block);
    dryWet.mix (block);
}
