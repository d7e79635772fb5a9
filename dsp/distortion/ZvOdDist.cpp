// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/distortion/ZvOdDist.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/distortion/DistortionCommon.h"

#include <cmath>

// Runs one of three waveshapers at the oversampled rate and everything after it at the host's
// rate. In processChunk the dry copy is taken first, distort shapes the oversampled samples, then
// output gain, tone filters and mix follow. prepare must run before process, since it sizes
// scratch and sets the filter rates. setTone has to be called once per block, because process
// neither moves the tone ramps nor designs the tone filters.
ZvOdDist::ZvOdDist()
{
    squareCurve.initialise ([] (float x) { return x * x; }, 0.0f, 1.0f);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    for (auto& r : toneRamps)
        r.setCurrentAndTargetValue (0.5f);
}

// Sets targets only; the ramps move inside distort. Each channel has its own ramp because distort
// handles channels one after another, and a shared ramp would give the second channel a later
// stretch of the glide.
void ZvOdDist::setDrive (float d) noexcept
{
    drive = std::isfinite (d) ? juce::jlimit (0.0f, 1.0f, d) : 0.0f;
    for (auto& r : driveRamps)
        r.setTargetValue (drive);
}

void ZvOdDist::prepare (const juce::dsp::ProcessSpec& spec)
{
    hostRate = spec.sampleRate;
    sampleRate = juce::jmax (8000.0f, (float) spec.sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    oversampler.prepare (own);

    // The shaping filters run at the rate the oversampler really gives.
    filterRate = sampleRate * (float) oversampler.factor();
    const juce::dsp::ProcessSpec up { (double) filterRate, (juce::uint32) (maxBlock * oversampler.factor()), (juce::uint32) numChannels };
    highPass.prepare (up);
    lowPass.prepare (up);
    highPass.setCutoffFrequency (dspcore::safeCutoff (720.484f, filterRate));
    lowPass.setCutoffFrequency (dspcore::safeCutoff (723.431f, filterRate));
    scratch.setSize (4, 2 * maxBlock, false, true, true);

    // At 44.1 kHz this is 132 steps. distort takes at most one step per four oversampled samples,
    // so a full glide covers about 528 of them or more.
    for (auto& r : driveRamps)
        r.reset ((int) std::floor (0.003 * (double) sampleRate));
    outputGain.reset (spec.sampleRate, 0.01);
    dryWet.prepare (own);
    dryWet.setDryDelay ((float) oversampler.latencySamples());
    reset();
}

void ZvOdDist::reset()
{
    oversampler.reset();
    for (auto& r : driveRamps)
        r.setCurrentAndTargetValue (r.getTargetValue());
    highPass.reset();
    lowPass.reset();
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    for (auto& f : tone)
        f.reset();
    // Steps are counted in setTone calls, not samples: at 44.1 kHz there are 17, so a slider move
    // is spread over 17 calls. Resetting also lands each ramp on its target, so toneRefresh must
    // ask for filters designed at those values.
    const int steps = (int) std::floor (0.0004 * hostRate);
    for (auto& r : toneRamps)
        r.reset (steps);
    toneRefresh = true;
    dryWet.reset();
}

void ZvOdDist::setTone (float low, float mid, float high) noexcept
{
    const float targets[3] { low, mid, high };
    // Read once before the loop, so all three bands see the request although the flag is already
    // cleared.
    const bool refresh = toneRefresh;
    toneRefresh = false;
    for (size_t k = 0; k < 3; ++k)
    {
        auto& r = toneRamps[k];
        r.setTargetValue (std::isfinite (targets[k]) ? juce::jlimit (0.0f, 1.0f, targets[k]) : 0.5f);
        // Asked before the step is taken, so the step that reaches the target still gets its
        // filter design.
        if (! r.isSmoothing() && ! refresh)
            continue;
        const float x = r.getNextValue();
        // Slider 0.5 gives 0 dB and a gain of 1, 1 gives +10 dB (about 3.16) and 0 gives -10 dB
        // (about 0.316).
        const double gain = std::pow (10.0, (20.0 * x - 10.0) / 20.0);
        biquad::Coefficients c;
        if (k == 0)
            biquad::design (c, biquad::peak, hostRate, 100.0, 0.71, gain);
        else if (k == 1)
            biquad::design (c, biquad::peak, hostRate, 976.0, 0.75, gain);
        else
            biquad::design (c, biquad::highShelf, hostRate, 1380.0, 0.65, gain);
        tone[k].set (c);
    }
}

ZvOdDist::SineDrive ZvOdDist::sineDrive (float d) const noexcept
{
    const float g = juce::MathConstants<float>::pi * (0.01f + 1.59f * squareCurve (d));
    // The norm is the sine's peak for inputs within +-1, so full scale stays at 1. Once g passes
    // pi / 2, at a drive of about 0.555, the norm stays 1 and loud samples fold back down instead.
    const float h = juce::jlimit (0.01f, juce::MathConstants<float>::halfPi, g);
    return { g, std::sin (h) };
}

float ZvOdDist::shapeSample (int m, float x, float d) const noexcept
{
    if (m == 0)
    {
        const auto s = sineDrive (d);
        return std::sin (s.g * x) / s.norm;
    }
    // Saturation: linear up to t, a soft knee to 1 beyond, held at (t + 1) / 2 past full scale.
    const float t = juce::jmin (1.0f - d, 1.0f);
    const float a = std::abs (x);
    if (a <= t)
        return x;
    const float s = x < 0.0f ? -1.0f : 1.0f;
    if (a > 1.0f)
        return s * (t + 1.0f) * 0.5f;
    // Only t < a <= 1 gets here, so 1 - t is above zero even at drive 0. With d = 0.5 and x =
    // 0.75, t is 0.5, over is 0.5 and the result is 0.5 + 0.25 / 1.25 = 0.7. At a = 1 the knee
    // gives (t + 1) / 2, which meets the held value without a jump.
    const float over = (a - t) / (1.0f - t);
    return s * (t + (a - t) / (1.0f + over * over));
}

void ZvOdDist::distort (juce::dsp::AudioBlock<float> up) noexcept
{
    const int n = (int) up.getNumSamples();
    const int m = mode;
    if (m == 0)
    {
        // The drive's curve and the normalising sine change only with the drive, which
        // steps at most once per four samples: taken again only when it moved.
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            float* x = up.getChannelPointer (ch);
            // Lies outside the drive's 0..1 range, so the first sample always computes s before it
            // is used.
            float lastD = -1.0f;
            SineDrive s {};
            distortion::withRampPerFour (driveRamps[juce::jmin<size_t> (ch, 1)], n, [&] (int i, float d) {
                if (d != lastD)
                {
                    lastD = d;
                    s = sineDrive (d);
                }
                x[i] = std::sin (s.g * x[i]) / s.norm;
            });
        }
        return;
    }
    if (m == 2)
    {
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            float* x = up.getChannelPointer (ch);
            distortion::withRampPerFour (driveRamps[juce::jmin<size_t> (ch, 1)], n,
                                         [this, x, m] (int i, float d) { x[i] = shapeSample (m, x[i], d); });
        }
        return;
    }
    if (m != 1)
        return;

    // Distortion: a high-passed copy driven into a cubic clip, added to the clean signal.
    const size_t channels = up.getNumChannels();
    juce::dsp::AudioBlock<float> copy (scratch);
    copy = copy.getSubsetChannelBlock (0, channels).getSubBlock (0, (size_t) n);
    copy.copyFrom (up);
    highPass.process (juce::dsp::ProcessContextReplacing<float> (copy));
    for (size_t ch = 0; ch < channels; ++ch)
    {
        float* x = up.getChannelPointer (ch);
        const float* v = copy.getChannelPointer (ch);
        distortion::withRampPerFour (driveRamps[juce::jmin<size_t> (ch, 1)], n, [x, v] (int i, float d) {
            const float k = 106.383f * d + 11.851f;
            // o tops out at 1.0416666, where the cubic gives about 0.997. With a clean sample of
            // 0.3 the output is (0.957 + 0.3) * 0.7, about 0.88, and the halving below brings it
            // to 0.44.
            const float o = juce::jlimit (-1.0f, 1.0f, k * v[i]) * 1.0416666f;
            x[i] = juce::jlimit (-1.4f, 1.4f, 0.96f * (1.5f * o - 0.5f * o * o * o) + x[i]) * 0.7f;
        });
    }
    up.multiplyBy (0.5f);
    lowPass.process (juce::dsp::ProcessContextReplacing<float> (up));
}

void ZvOdDist::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvOdDist::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    // The dry signal must be taken before the oversampler overwrites the block in place.
    dryWet.push (block);
    oversampler.process (block, [this] (juce::dsp::AudioBlock<float> up) { distort (up); });
    applyGainRamp (outputGain, block);
    // A tone slider at its centre leaves its band as it is (the samples here are finite).
    for (auto& f : tone)
        if (! f.passesUnchanged())
            f.process (block);
    dryWet.mix (block);
}
