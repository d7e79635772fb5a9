// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/ZvFormant.h"
#include "dsp/blocks/CoreCommon.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Shapes a signal with three band-pass filters side by side and mixes their sum with the dry
// input. setVowel gives each band a target frequency and gain; the bands glide there while they
// process their own copies of the input in the work buffer, and the copies are then summed back
// into the block. The outer class adds output gain, a fixed factor and the dry/wet mix. prepare
// must come first, as it sizes the buffers and sets the rates that the glide depends on.
constexpr float pi = 3.1415926535897932f;

float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

void ZvVowelFilter3::Band::prepare (double rate)
{
    sampleRate = juce::jmax (1000.0, rate);
    inverseRate = 1.0 / sampleRate;
    gain.reset ((int) std::floor (0.05 * sampleRate));
    // q advances one step per sub-block, not per sample: 0.0009 * 48000 = 43.2 gives 43
    // sub-blocks.
    q.reset ((int) std::floor (0.0009 * sampleRate));
    reset();
}

// The ramps jump to their targets, but centre stays where it is and goes on gliding.
void ZvVowelFilter3::Band::reset() noexcept
{
    gain.setCurrentAndTargetValue (gain.getTargetValue());
    q.setCurrentAndTargetValue (q.getTargetValue());
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
}

void ZvVowelFilter3::Band::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto n = block.getNumSamples();
    const auto channels = juce::jmin<size_t> (2, block.getNumChannels());
    for (size_t start = 0; start < n; start += (size_t) subBlock)
    {
        const size_t m = juce::jmin ((size_t) subBlock, n - start);
        // One-pole glide, one step per sub-block: with k = 0.25 a move from 500 to 700 Hz goes
        // through 550 and 587.5.
        centre += (target - centre) * k;
        r2 = 1.0f / juce::jmax (0.01f, q.getNextValue());
        // Held below Nyquist, where the tangent (and the filter) would run away.
        const float x = pi * dspcore::safeCutoff (centre, sampleRate) * (float) inverseRate;
        g = juce::dsp::FastMathApproximations::tan (x);
        // Closed-form solution of the filter's delay-free feedback loop. With g = 0.1 and r2 = 0.5
        // it is 1 / 1.06, about 0.943.
        h = 1.0f / (1.0f + r2 * g + g * g);
#if defined(__SSE2__)
        if (channels == 2)
        {
            // Both channels in the two low lanes of SSE registers: the same operations in
            // the same order as the loop below, so the same values.
            const __m128 gr = _mm_set1_ps (g + r2), hv = _mm_set1_ps (h), gv = _mm_set1_ps (g), g2 = _mm_set1_ps (2.0f * g);
            __m128 a = _mm_unpacklo_ps (_mm_set_ss (s1[0]), _mm_set_ss (s1[1]));
            __m128 b = _mm_unpacklo_ps (_mm_set_ss (s2[0]), _mm_set_ss (s2[1]));
            float* left = block.getChannelPointer (0) + start;
            float* right = block.getChannelPointer (1) + start;
            for (size_t i = 0; i < m; ++i)
            {
                const __m128 x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
                const __m128 v = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (gr, a)), b), hv), gv);
                const __m128 bp = _mm_add_ps (v, a);
                // Trapezoidal update: v + bp is the old a plus 2 * v, so bp has to be formed from
                // a first.
                a = _mm_add_ps (v, bp);
                b = _mm_add_ps (b, _mm_mul_ps (g2, bp));
                _mm_store_ss (left + i, bp);
                _mm_store_ss (right + i, _mm_shuffle_ps (bp, bp, _MM_SHUFFLE (1, 1, 1, 1)));
            }
            s1[0] = _mm_cvtss_f32 (a);
            s1[1] = _mm_cvtss_f32 (_mm_shuffle_ps (a, a, _MM_SHUFFLE (1, 1, 1, 1)));
            s2[0] = _mm_cvtss_f32 (b);
            s2[1] = _mm_cvtss_f32 (_mm_shuffle_ps (b, b, _MM_SHUFFLE (1, 1, 1, 1)));
            continue;
        }
#endif
        for (size_t c = 0; c < channels; ++c)
        {
            float* d = block.getChannelPointer (c) + start;
            float a = s1[c], b = s2[c];
            for (size_t i = 0; i < m; ++i)
            {
                const float v = (d[i] - (g + r2) * a - b) * h * g;
                const float bp = v + a;
                a = v + bp;
                b = b + 2.0f * g * bp;
                d[i] = bp;
            }
            s1[c] = a;
            s2[c] = b;
        }
    }

    applyGainRamp (gain, block.getSubsetChannelBlock (0, channels));
    // Covers both state slots whatever the channel count; a NaN or infinity would otherwise stay
    // in the recursion for good.
    for (size_t c = 0; c < 2; ++c)
    {
        s1[c] = std::isfinite (s1[c]) ? dspcore::flushTiny (s1[c]) : 0.0f;
        s2[c] = std::isfinite (s2[c]) ? dspcore::flushTiny (s2[c]) : 0.0f;
    }
}

void ZvVowelFilter3::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = juce::jmax (8000.0, spec.sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    // Two rows per band: band b, channel c uses row 2 * b + c, so the right channel of band 2 is
    // row 5.
    work.setSize (2 * numBands, (int) juce::jmax (1u, spec.maximumBlockSize), false, false, true);
    work.clear();
    for (auto& b : bands)
    {
        b.prepare (spec.sampleRate);
        b.q.setCurrentAndTargetValue (0.08f);
    }
}

void ZvVowelFilter3::reset() noexcept
{
    for (auto& b : bands)
        b.reset();
}

void ZvVowelFilter3::setVowel (int vowel, int voice) noexcept
{
    float f[3], a[3];
    FormantTable::getFormants (vowel, voice, f, a);
    for (int i = 0; i < numBands; ++i)
    {
        bands[(size_t) i].target = f[i];
        bands[(size_t) i].gain.setTargetValue (a[i]);
    }
}

void ZvVowelFilter3::setGlide (float k) noexcept
{
    // Limiting k to 0..1 keeps centre from overshooting target; a value that is not finite becomes
    // 1, an immediate jump.
    for (auto& b : bands)
        b.k = juce::jlimit (0.0f, 1.0f, finiteOr (k, 1.0f));
}

void ZvVowelFilter3::setQ (float q) noexcept
{
    for (auto& b : bands)
        b.q.setTargetValue (q);
}

void ZvVowelFilter3::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto n = juce::jmin (block.getNumSamples(), (size_t) work.getNumSamples());
    const int channels = juce::jmin (numChannels, (int) block.getNumChannels());
    for (int b = 0; b < numBands; ++b)
    {
        for (int c = 0; c < channels; ++c)
            work.copyFrom (2 * b + c, 0, block.getChannelPointer ((size_t) c), (int) n);
        float* ptrs[2] { work.getWritePointer (2 * b), work.getWritePointer (2 * b + 1) };
        bands[(size_t) b].process (juce::dsp::AudioBlock<float> (ptrs, (size_t) channels, n));
    }
    for (int c = 0; c < channels; ++c)
    {
        float* out = block.getChannelPointer ((size_t) c);
        const float* b0 = work.getReadPointer (c);
        const float* b1 = work.getReadPointer (2 + c);
        const float* b2 = work.getReadPointer (4 + c);
        for (size_t i = 0; i < n; ++i)
            out[i] = 0.4f * (b0[i] + b1[i] + b2[i]);
    }
}

//==============================================================================
ZvFormant::ZvFormant()
{
    gain.setGainLinear (1.0f);
}

// Two power curves meet at 0.03 s for x = 0.5: the lower half covers about 0.0009 to 0.03 s, the
// upper 0.03 to 0.6 s. 0.25 gives about 0.0127 s and 0.75 about 0.183 s. Input that is not finite
// counts as the lowest value.
float ZvFormant::glideSeconds (float x) noexcept
{
    x = std::isfinite (x) ? juce::jlimit (0.00001f, 1.0f, x) : 0.00001f;
    if (x < 0.5f)
        return std::pow (2.0f * x, 1.3f) * 0.0291f + 0.0009f;
    if (x == 0.5f)
        return 0.03f;
    return std::pow (2.0f * (x - 0.5f), 1.9f) * 0.57f + 0.03f;
}

void ZvFormant::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    filter.prepare (own);
    gain.prepare (own);
    gain.setRampDurationSeconds (0.05);
    dryWet.prepare (own);
    // Has to precede reset, which snaps the q ramp to this target of about 11.5.
    filter.setQ (std::pow (0.95f, 0.9f) * 11.0f + 1.0f);
    reset();
}

void ZvFormant::reset() noexcept
{
    filter.reset();
    gain.reset();
    dryWet.reset();
}

void ZvFormant::setSmoothing (float seconds) noexcept
{
    // 0.693147 is ln 2: 0.03 s at 48 kHz gives 45 steps and a k of about 0.0154, and 45 glide
    // steps leave about half the distance. The lower limit of one step caps k at 0.693. The result
    // depends on the filter's rate, so it must be set again when prepare changes that.
    filter.setGlide (0.693147f / juce::jmax (seconds * (float) filter.getSampleRate() / 32.0f, 1.0f));
}

void ZvFormant::setGainDb (float db) noexcept { gain.setGainLinear (db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f)); }

void ZvFormant::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) {
        dryWet.push (block);
        filter.process (block);
        gain.process (juce::dsp::ProcessContextReplacing<float> (block));
        // Applied before the mix, so only the wet signal gets the factor.
        block.multiplyBy (1.2f);
        dryWet.mix (block);
    });
}
