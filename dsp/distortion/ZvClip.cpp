// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/distortion/ZvClip.h"

#include <cmath>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Antiderivative of the hard clip.
double clipIntegral (double v) noexcept
{
    // The offsets make the pieces meet: at v = 1 both v - 0.5 and 0.5 v² give 0.5, and likewise at
    // -1, so a difference taken across the knee has no jump.
    if (v > 1.0)
        return v - 0.5;
    if (v < -1.0)
        return -v - 0.5;
    return 0.5 * v * v;
}

// The oversampler must already be prepared, since its latency is read here to delay the dry path
// by the same amount.
void prepareDryWet (DryWetStage& dryWet, const juce::dsp::ProcessSpec& spec, const Oversampler2x& os)
{
    dryWet.prepare (spec);
    dryWet.setDryDelay ((float) os.latencySamples());
}
} // namespace

ZvClip::ZvClip() = default;

float ZvClip::clipSample (int m, float x, double& prev) noexcept
{
    switch (m)
    {
        case 0:
        {
            // The difference quotient of the antiderivative, in double precision: in
            // single precision F (x) - F (p) cancels near full scale and crackles.
            const double xd = (double) x, d = xd - prev;
            // The quotient is the mean of the clipped curve between prev and x, so it stays within
            // -1..1: from 0.5 to 2 it is (1.5 - 0.125) / 1.5 = 0.917. For nearly equal values it
            // would tend to 0 / 0, so the curve itself is taken.
            const double y = std::abs (d) < 0.0000001 ? juce::jlimit (-1.0, 1.0, xd)
                                                      : (clipIntegral (xd) - clipIntegral (prev)) / d;
            // prev takes the result, not x. An infinite or not-a-number input ends as 0 here, so
            // it cannot stay in the memory.
            prev = std::isfinite (y) ? y : 0.0;
            return (float) prev;
        }
        case 1: return x / std::sqrt (x * x + 1.0f);
        case 2:
        {
            const float c = juce::jlimit (-1.0f, 1.0f, x);
            // The slope 1 - c² is zero at the limit, so the curve flattens into its peak of 2/3
            // without a corner.
            return c - c * c * c / 3.0f;
        }
        // Peaks at 0.9 for x = 1, then falls back: about 0 at x = 2, and held near -0.085 once the
        // limit is reached at x = 2.06.
        case 3: return 0.9f * std::sin (juce::jlimit (-3.236068f, 3.236068f, 1.570796f * x));
        default: return x;
    }
}

void ZvClip::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    oversampler.prepare (own);
    filters.prepare (own);
    drive.reset (spec.sampleRate, 0.01);
    outputGain.reset (spec.sampleRate, 0.01);
    prepareDryWet (dryWet, own, oversampler);
    reset();
}

void ZvClip::reset()
{
    drive.setCurrentAndTargetValue (drive.getTargetValue());
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    previous.fill (0.0);
    oversampler.reset();
    filters.reset();
    dryWet.reset();
}

void ZvClip::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvClip::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    // The dry samples go in before the drive, as the steps after this change the block in place.
    dryWet.push (block);
    applyGainRamp (drive, block);
    const int m = mode;
    oversampler.process (block, [this, m] (juce::dsp::AudioBlock<float> up) {
        // The curve picked once per block, not per sample.
        auto run = [this, &up] (auto curve) {
            for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
            {
                float* x = up.getChannelPointer (ch);
                // Only curve 0 changes prev; after time in another mode it resumes from the value
                // it left.
                double prev = previous[juce::jmin<size_t> (ch, 1)];
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    x[i] = clipSample (decltype (curve)::value, x[i], prev);
                previous[juce::jmin<size_t> (ch, 1)] = prev;
            }
        };
        switch (m)
        {
            case 0: run (std::integral_constant<int, 0>()); break;
            case 1: run (std::integral_constant<int, 1>()); break;
            case 2: run (std::integral_constant<int, 2>()); break;
            case 3: run (std::integral_constant<int, 3>()); break;
            // Any other mode passes the upsampled signal on unclipped.
            default: break;
        }
    });
    applyGainRamp (outputGain, block);
    filters.process (block);
    dryWet.mix (block);
}

//==============================================================================
ZvWavefolder::ZvWavefolder()
{
    driveCurve.initialise ([] (float v) { return std::pow (v, 1.3f); }, 0.0f, 1.0f);
    for (auto& r : driveRamps)
        r.setCurrentAndTargetValue (0.025f);
}

float ZvWavefolder::fold (float x, float d) noexcept
{
    auto stage = [] (float h) {
        // Within the limits the fold turns back on itself: h = 1 gives -1, h = 2 gives 0 again.
        h = juce::jlimit (-2.0f, 2.0f, h);
        return h * (std::abs (h) - 2.0f);
    };
    // Each fold flips the sign, so the minus makes the whole positive near zero. The slope there
    // is 1.9342 d times 2 per fold and 2 between folds, 32 in all: about 62 d, or 1.55 at the
    // lowest drive of 0.025.
    const float h = -1.9342f * d * (std::isfinite (x) ? x : 0.0f);
    return stage (2.0f * stage (2.0f * stage (h)));
}

void ZvWavefolder::foldBlock (DriveRamp& ramp, float* x, int n) noexcept
{
#if defined(__SSE2__)
    // Four samples share a drive step: one SSE pass over each group, the same operations
    // in the same order as fold(), so the same values.
    const int whole = n & ~3;
    const __m128 two = _mm_set1_ps (2.0f), minusTwo = _mm_set1_ps (-2.0f), signBit = _mm_set1_ps (-0.0f);
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
    auto stage = [&] (__m128 h) {
        h = _mm_max_ps (minusTwo, _mm_min_ps (two, h)); // as jlimit (-2, 2, h)
        return _mm_mul_ps (h, _mm_sub_ps (_mm_andnot_ps (signBit, h), two));
    };
    int i = 0;
    for (; i < whole; i += 4)
    {
        const __m128 k = _mm_set1_ps (-1.9342f * ramp.getNextValue());
        __m128 v = _mm_loadu_ps (x + i);
        v = _mm_and_ps (v, _mm_cmple_ps (_mm_andnot_ps (signBit, v), largest)); // no number, no infinity: 0
        v = stage (_mm_mul_ps (two, stage (_mm_mul_ps (two, stage (_mm_mul_ps (k, v))))));
        _mm_storeu_ps (x + i, v);
    }
    // The last one to three samples each take their own ramp step, as withRampPerFour does, so
    // both builds move the drive alike.
    for (; i < n; ++i)
        x[i] = fold (x[i], ramp.getNextValue());
#else
    distortion::withRampPerFour (ramp, n, [x] (int i, float d) { x[i] = fold (x[i], d); });
#endif
}

void ZvWavefolder::setDrive (float v) noexcept
{
    // Runs from 0.025 at v = 0 to 1.02 at v = 1. An unchanged target is skipped, so repeated calls
    // do not restart a glide.
    const float g = 0.025f + 0.995f * driveCurve (v);
    for (auto& r : driveRamps)
        if (r.getTargetValue() != g)
            r.setTargetValue (g);
}

void ZvWavefolder::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = juce::jmax (8000.0f, (float) spec.sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    oversampler.prepare (own);
    filters.prepare (own);
    outputGain.reset (spec.sampleRate, 0.01);
    // Counted in steps of foldBlock, not in samples: 2400 steps at 48 kHz, each spanning four
    // oversampled samples in a full group.
    for (auto& r : driveRamps)
        r.reset ((int) std::floor (0.05 * (double) sampleRate));
    prepareDryWet (dryWet, own, oversampler);
    reset();
}

void ZvWavefolder::reset()
{
    oversampler.reset();
    for (auto& r : driveRamps)
        r.setCurrentAndTargetValue (r.getTargetValue());
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    filters.reset();
    dryWet.reset();
}

void ZvWavefolder::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvWavefolder::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    dryWet.push (block);
    oversampler.process (block, [this] (juce::dsp::AudioBlock<float> up) {
        // Each channel has its own ramp so that both see the same drive values; a shared one would
        // have moved on by the second channel.
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
            foldBlock (driveRamps[juce::jmin<size_t> (ch, 1)], up.getChannelPointer (ch), (int) up.getNumSamples());
    });
    applyGainRamp (outputGain, block);
    filters.process (block);
    dryWet.mix (block);
}
