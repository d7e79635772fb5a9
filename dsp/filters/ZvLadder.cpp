// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/filters/ZvLadder.h"
#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/BranchFree.h"

#include <cmath>
#include <type_traits>

namespace
{
// Runs sound through a saturating four-stage ladder filter and blends the result with an equally
// delayed copy of the input. ZvLadder::process stores the dry signal, hands the block to the
// oversampler, whose callback runFilter moves the cutoff and calls ZvLadderFilter::process on
// short sub-blocks, and mixes last. The filter holds its coefficients fixed during one call, so
// the cutoff glide lives in ZvLadder, while the resonance ramp lives in the filter. A new sample
// rate has to go through prepare, because the corner, the ramp length and the glide coefficient
// are all derived from it.
constexpr float twoPi = 6.2831853071795864f;

// Make-up gain that falls as the drive rises, so a hotter input does not simply get louder: about
// 1.0 at d = 1 and about 0.39 at d = 10.
float driveGain (float d) noexcept { return std::pow (d, -2.642f) * 0.6103f + 0.3903f; }

// jlimit lets a NaN through, since every comparison with it is false, so the setters replace such
// values here before they clamp.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

//==============================================================================
ZvLadderFilter::ZvLadderFilter()
{
    // Neighbouring points lie 10/127 apart, and no point falls on 0. An input of 0 gives position
    // 63.5 in saturate(), halfway between two values of opposite sign, so silence still maps to 0.
    for (int i = 0; i < tablePoints; ++i)
        tanhTable[(size_t) i] = std::tanh (-5.0f + 10.0f * (float) i / (float) (tablePoints - 1));
    tanhTable[tablePoints] = tanhTable[tablePoints - 1];
    setDrive (1.0f);
    // setCutoff multiplies by scaler, so scaler has to be set first, here and in prepare.
    scaler = -twoPi / (float) sampleRate;
    setCutoff (cutoff);
}

void ZvLadderFilter::prepare (double rate, int channels)
{
    sampleRate = juce::jmax (1000.0, rate);
    numChannels = juce::jlimit (1, maxChannels, channels);
    scaler = -twoPi / (float) sampleRate;
    resonanceRamp.reset ((int) std::floor (0.05 * sampleRate));
    // Clamps the kept cutoff again for the new rate and derives a1 from it; a1 from the old rate
    // would put the corner at another frequency.
    setCutoff (cutoff);
    reset();
}

void ZvLadderFilter::reset() noexcept
{
    for (auto& s : state)
        s.fill (0.0f);
    resonanceRamp.setCurrentAndTargetValue (resonanceRamp.getTargetValue());
}

bool ZvLadderFilter::setMode (int newMode) noexcept
{
    // Weights of the ladder input and the four stage outputs. With H as the response of one stage,
    // the rows are H^4, H^2(1-H)^2 and (1-H)^4. Each stage passes DC at gain 1, so the last row
    // sums to 1 - 4 + 6 - 4 + 1 = 0 there and blocks it.
    static constexpr float table[3][5] { { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f },
                                         { 0.0f, 0.0f, 1.0f, -2.0f, 1.0f },
                                         { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f } };
    if (newMode < 0 || newMode > 2)
        return false;
    // The state is cleared only on a real change, so the owner can send the same mode every block
    // without interrupting the sound.
    if (newMode != mode)
    {
        mode = newMode;
        for (size_t i = 0; i < 5; ++i)
            weights[i] = table[mode][i] * 1.2f;
        // Share of the driven input taken off the feedback, which limits the loss of level at high
        // resonance. For a small low-pass signal at DC with unity gains and feedback 4, the output
        // is (1 + 4 * 0.5) / (1 + 4) = 0.6 of the input instead of 0.2.
        comp = mode == 2 ? 0.0f : 0.5f;
        reset();
    }
    return true;
}

void ZvLadderFilter::setDrive (float d) noexcept
{
    drive = juce::jlimit (1.0f, 10.0f, finiteOr (d, 1.0f));
    gain = driveGain (drive);
    // The feedback path saturates far more gently than the input: drive 1 .. 10 becomes 1.0 ..
    // 1.36 here, with its own make-up gain.
    drive2 = drive * 0.04f + 0.96f;
    gain2 = driveGain (drive2);
}

void ZvLadderFilter::setCutoff (float hz) noexcept
{
    // The transform needs the corner below Nyquist of the rate the filter runs at.
    cutoff = dspcore::safeCutoff (hz, sampleRate);
    // Pole of each one-pole stage. scaler is negative, so a1 lies below 1 for a positive cutoff
    // and shrinks as the cutoff rises.
    a1 = std::exp (cutoff * scaler);
}

void ZvLadderFilter::setResonance (float r) noexcept
{
    resonance = juce::jlimit (0.0f, 1.0f, finiteOr (r, 0.0f));
    // Never goes down to 0: process multiplies the ramp by 4, so the feedback runs from 0.4 to 4.
    resonanceRamp.setTargetValue (0.1f + 0.9f * resonance);
}

void ZvLadderFilter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    constexpr size_t chunk = 64;
    const int channels = juce::jmin (numChannels, (int) block.getNumChannels());
    const auto n = block.getNumSamples();
    if (channels <= 0)
        return;
    // The three factors add up to 1, which gives each stage unity gain at DC. With a1 = 0.9 they
    // are about 0.023 for the previous input, 0.077 for the current one and 0.9 for the stage's
    // own last output.
    const float b1 = (1.0f - a1) * 0.23076923f, b0 = (1.0f - a1) * 0.7692308f, k = a1;
    const float w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3], w4 = weights[4];
    float res[chunk];

    for (size_t start = 0; start < n; start += chunk)
    {
        const size_t m = juce::jmin (chunk, n - start);
        // The resonance glides per sample, shared by the channels.
        if (resonanceRamp.isSmoothing())
            for (size_t i = 0; i < m; ++i)
                res[i] = 4.0f * resonanceRamp.getNextValue();
        else
            std::fill (res, res + m, 4.0f * resonanceRamp.getCurrentValue());

        // Both channels in one pass: two independent feedback chains keep the pipeline busy.
        auto& l = state[0];
        auto& r = state[1];
        float l0 = l[0], l1 = l[1], l2 = l[2], l3 = l[3], l4 = l[4];
        float r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3], r4 = r[4];
        float* xl = block.getChannelPointer (0) + start;
        float* xr = channels > 1 ? block.getChannelPointer (1) + start : nullptr;
        // Compiled once for mono and once for stereo through the type of its argument. In mono the
        // right-hand sums run on zeros, and the null xr is never read or written.
        auto run = [&] (auto stereo)
        {
            for (size_t i = 0; i < m; ++i)
            {
                const float dl = gain * saturate (drive * xl[i]);
                const float dr = stereo ? gain * saturate (drive * xr[i]) : 0.0f;
                // The feedback takes l4 from the previous sample, because the new fourth-stage
                // output depends on this very value; the loop therefore has one sample of delay.
                const float al = dl - res[i] * (gain2 * saturate (drive2 * l4) - dl * comp);
                const float ar = dr - res[i] * (gain2 * saturate (drive2 * r4) - dr * comp);
                const float bl = b1 * l0 + k * l1 + b0 * al, br = b1 * r0 + k * r1 + b0 * ar;
                const float cl = b1 * l1 + k * l2 + b0 * bl, cr = b1 * r1 + k * r2 + b0 * br;
                const float dl2 = b1 * l2 + k * l3 + b0 * cl, dr2 = b1 * r2 + k * r3 + b0 * cr;
                const float el = b1 * l3 + k * l4 + b0 * dl2, er = b1 * r3 + k * r4 + b0 * dr2;
                // Updated only after all four stages are done: each stage needs the previous input
                // and the previous output, which are its neighbours' old values.
                l0 = al; l1 = bl; l2 = cl; l3 = dl2; l4 = el;
                r0 = ar; r1 = br; r2 = cr; r3 = dr2; r4 = er;
                xl[i] = w0 * al + w1 * bl + w2 * cl + w3 * dl2 + w4 * el;
                if constexpr (decltype (stereo)::value)
                    xr[i] = w0 * ar + w1 * br + w2 * cr + w3 * dr2 + w4 * er;
            }
        };
        if (xr == nullptr)
            run (std::false_type {});
        else
        {
#if defined(__SSE2__)
            // Both channels in the two low lanes of SSE registers: the same operations in
            // the same order as run(), so the same values.
            const __m128 vb0 = _mm_set1_ps (b0), vb1 = _mm_set1_ps (b1), vk = _mm_set1_ps (k);
            const __m128 vw0 = _mm_set1_ps (w0), vw1 = _mm_set1_ps (w1), vw2 = _mm_set1_ps (w2), vw3 = _mm_set1_ps (w3),
                         vw4 = _mm_set1_ps (w4);
            const __m128 vGain = _mm_set1_ps (gain), vDrive = _mm_set1_ps (drive), vGain2 = _mm_set1_ps (gain2),
                         vDrive2 = _mm_set1_ps (drive2), vComp = _mm_set1_ps (comp);
            __m128 s0 = _mm_unpacklo_ps (_mm_set_ss (l0), _mm_set_ss (r0));
            __m128 s1 = _mm_unpacklo_ps (_mm_set_ss (l1), _mm_set_ss (r1));
            __m128 s2 = _mm_unpacklo_ps (_mm_set_ss (l2), _mm_set_ss (r2));
            __m128 s3 = _mm_unpacklo_ps (_mm_set_ss (l3), _mm_set_ss (r3));
            __m128 s4 = _mm_unpacklo_ps (_mm_set_ss (l4), _mm_set_ss (r4));
            for (size_t i = 0; i < m; ++i)
            {
                // Lane 0 carries the left sample and lane 1 the right; the two upper lanes stay 0
                // and are never stored.
                const __m128 in = _mm_unpacklo_ps (_mm_load_ss (xl + i), _mm_load_ss (xr + i));
                const __m128 d = _mm_mul_ps (vGain, saturatePair (_mm_mul_ps (vDrive, in)));
                const __m128 fb = _mm_mul_ps (vGain2, saturatePair (_mm_mul_ps (vDrive2, s4)));
                const __m128 a = _mm_sub_ps (d, _mm_mul_ps (_mm_set1_ps (res[i]), _mm_sub_ps (fb, _mm_mul_ps (d, vComp))));
                auto stage = [&] (__m128 prev, __m128 own, __m128 x) {
                    return _mm_add_ps (_mm_add_ps (_mm_mul_ps (vb1, prev), _mm_mul_ps (vk, own)), _mm_mul_ps (vb0, x));
                };
                const __m128 b = stage (s0, s1, a);
                const __m128 c = stage (s1, s2, b);
                const __m128 d2 = stage (s2, s3, c);
                const __m128 e = stage (s3, s4, d2);
                s0 = a; s1 = b; s2 = c; s3 = d2; s4 = e;
                const __m128 out = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (vw0, a), _mm_mul_ps (vw1, b)),
                                                                       _mm_mul_ps (vw2, c)),
                                                           _mm_mul_ps (vw3, d2)),
                                               _mm_mul_ps (vw4, e));
                _mm_store_ss (xl + i, out);
                // _mm_store_ss writes lane 0 only, so the right result is first copied down from
                // lane 1.
                _mm_store_ss (xr + i, _mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
            }
            auto lane = [] (__m128 v, int k) {
                alignas (16) float f[4];
                _mm_store_ps (f, v);
                return f[k];
            };
            l0 = lane (s0, 0); l1 = lane (s1, 0); l2 = lane (s2, 0); l3 = lane (s3, 0); l4 = lane (s4, 0);
            r0 = lane (s0, 1); r1 = lane (s1, 1); r2 = lane (s2, 1); r3 = lane (s3, 1); r4 = lane (s4, 1);
#else
            run (std::true_type {});
#endif
        }
        l = { l0, l1, l2, l3, l4 };
        // A mono block leaves the right channel's state as it was.
        if (xr != nullptr)
            r = { r0, r1, r2, r3, r4 };
    }

    // One bad value in the feedback loop would keep feeding itself, so the state is checked at the
    // end of every call, and tiny remainders are flushed.
    for (int c = 0; c < channels; ++c)
        for (auto& v : state[(size_t) c])
            v = std::isfinite (v) ? dspcore::flushTiny (v) : 0.0f;
}

//==============================================================================
ZvLadder::ZvLadder()
{
    // Exponential cutoff map, tabulated so that no pow is needed per sub-block: 0 gives 20 Hz, 0.5
    // about 663 Hz and 1 gives 22000 Hz.
    cutoffTable.initialise ([] (float x) { return 20.0f * std::pow (1100.0f, x); }, 0.0f, 1.0f, 512);
    filter.prepare (filterRate, 2);
}

float ZvLadder::cutoffHz (float normalised) const noexcept
{
    return cutoffTable.processSample (juce::jlimit (0.0f, 1.0f, finiteOr (normalised, 0.0f)));
}

void ZvLadder::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) juce::jmax (1u, spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    // At 192 kHz and above the filter runs at the host rate itself: a 2x stream there
    // would put its corner an octave off the cutoff it was given.
    oversampler.prepare (own);
    latency = oversampler.latencySamples();
    // Needs the prepared oversampler for its factor, and has to come before filter.prepare and
    // setSmoothing, which both depend on it.
    filterRate = oversampler.factor() * spec.sampleRate;
    filter.prepare (filterRate, numChannels);
    dryWet.prepare (own);
    dryDelay.setSize (numChannels, maxBlock + latency, false, true, true);
    dryDelay.clear();
    setSmoothing (smoothing);
    reset();
}

void ZvLadder::reset() noexcept
{
    filter.reset();
    oversampler.reset();
    // The dry delay keeps the input of the last moments, which the dry path goes on
    // playing: cleared, it would leave a gap as long as the latency (switching power on).
    dryWet.reset();
}

void ZvLadder::setCutoffTarget (float normalised) noexcept
{
    glideTarget = juce::jlimit (0.00001f, 0.999999f, finiteOr (normalised, 0.7f));
}

void ZvLadder::setResonance (float r) noexcept { resonanceValue = juce::jlimit (0.0f, 1.0f, finiteOr (r, 0.0f)); }

void ZvLadder::setDrive (float normalised) noexcept
{
    driveValue = 1.0f + 9.0f * juce::jlimit (0.0f, 1.0f, finiteOr (normalised, 0.0f));
    filter.setDrive (driveValue);
}

void ZvLadder::setSmoothing (float s) noexcept
{
    smoothing = finiteOr (s, 0.3f);
    // Kept off 0 and 1, where the log or the division below would break down.
    const double x = juce::jlimit (0.0000001, 0.9999999, (double) smoothing);
    const double g = (std::exp (12.0 * std::log (x)) - 1.0) / (x - 1.0); // 1 + x + ... + x^11
    const double t = (g * 0.000078 + 0.000002) * filterRate;
    // ln 2 / t makes the remaining distance halve in about t steps of runFilter. For 0.3 at 88200
    // Hz, g is about 1.43, t about 10 and glideK about 0.069.
    glideK = (float) (0.693147 / juce::jmax (t, 0.1));
}

void ZvLadder::runFilter (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto n = block.getNumSamples();
    for (size_t start = 0; start < n; start += (size_t) subBlock)
    {
        // One step per sub-block, also for a shorter last one. The filter takes a new cutoff at
        // once, so these small steps are what makes the sweep gradual.
        glide += (glideTarget - glide) * glideK;
        filter.setCutoff (cutoffHz (juce::jlimit (0.00001f, 1.0f, glide)));
        filter.setResonance (resonanceValue);
        filter.process (block.getSubBlock (start, juce::jmin ((size_t) subBlock, n - start)));
    }
}

void ZvLadder::pushDelayedDry (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (latency == 0)
    {
        dryWet.push (block);
        return;
    }
    // [last latency samples | block]: its first n samples are the delayed dry block.
    const auto n = block.getNumSamples();
    const auto channels = block.getNumChannels();
    float* ptrs[2] {};
    for (size_t c = 0; c < channels; ++c)
    {
        float* d = dryDelay.getWritePointer ((int) c);
        // dryDelay holds latency + maxBlock samples, so n must not exceed maxBlock. With latency 4
        // and n = 64, the dry block is 4 old samples followed by the first 60 new ones.
        std::copy (block.getChannelPointer (c), block.getChannelPointer (c) + n, d + latency);
        ptrs[c] = d;
    }
    dryWet.push (juce::dsp::AudioBlock<float> (ptrs, channels, n));
    for (size_t c = 0; c < channels; ++c)
    {
        float* d = dryDelay.getWritePointer ((int) c);
        // Overwrites the samples ptrs points at, so it follows the push. If n is below latency the
        // ranges overlap, which a forward copy to a lower address handles.
        std::copy (d + n, d + n + (size_t) latency, d);
    }
}

void ZvLadder::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block) {
        // The dry delay keeps state: a sample that is no number would stay in it for good.
        for (size_t c = 0; c < block.getNumChannels(); ++c)
            branchfree::zeroNonFinite (block.getChannelPointer (c), block.getNumSamples());
        // Has to come before the oversampler, which replaces the block's input with the filtered
        // sound.
        pushDelayedDry (block);
        oversampler.process (block, [this] (juce::dsp::AudioBlock<float> fast) { runFilter (fast); });
        dryWet.mix (block);
    });
}
