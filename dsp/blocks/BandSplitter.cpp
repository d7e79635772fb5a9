// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BandSplitter.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Splits mono or stereo audio into two or three bands that add up to an all-passed copy of the
// input, and can produce that sum directly without the bands. Public calls set target cutoffs,
// nextStretch then cuts the block into stretches with fixed or linearly moving coefficients, and
// dispatch picks the kernel for the channel count. For three bands the upper crossover runs first,
// the lower one splits its low part, and the high band passes the lower one's all-pass so that the
// phases still match. Filter memory carries over from stretch to stretch and is flushed after
// each.
constexpr float flushLevel = 1.0e-8f;
constexpr float minCutoffHz = 1.0f;
// The longest stretch over which a gliding cutoff's coefficients move linearly.
constexpr size_t glideStretch = 32;

// Tiny values flush to exact zero; a non-finite state (an overload that slipped
// through) restarts from silence instead of keeping the channel dead.
inline void flush (float& v) noexcept
{
    // The negated comparison is also true for NaN; infinity passes it and is caught by the second
    // test.
    if (! (std::abs (v) > flushLevel) || ! std::isfinite (v))
        v = 0.0f;
}

inline size_t commonLength (size_t a, size_t b, size_t c, int n) noexcept
{
    // A negative sample count becomes 0 before the cast, which would otherwise turn it into a huge
    // length.
    return juce::jmin (a, b, c, static_cast<size_t> (juce::jmax (0, n)));
}
} // namespace

BandCrossover::BandCrossover() noexcept
{
    cutoff.reset (glideSamples);
    updateCoefficients (cutoff.getCurrentValue());
}

void BandCrossover::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    const auto rate = static_cast<float> (spec.sampleRate);
    // Rates of 1000 or less, and NaN, are replaced by 1000, so the division below cannot hit zero.
    sampleRate = rate > 1000.0f ? rate : 1000.0f;
    inverseRate = 1.0f / sampleRate;
    omegaScale = juce::MathConstants<float>::twoPi * inverseRate;

    glideSamples = static_cast<int> (std::floor (static_cast<double> (sampleRate) * glideSeconds));
    cutoff.reset (glideSamples);
    // A cutoff kept from a higher rate may lie beyond this rate's limit.
    cutoff.setCurrentAndTargetValue (clampCutoff (cutoff.getTargetValue()));
    updateCoefficients (cutoff.getCurrentValue());
    // The memory was built up with the old coefficients and rate, so it is cleared; the cutoff
    // itself survives a reset.
    reset();
}

void BandCrossover::reset() noexcept
{
    for (auto& channel : state)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
}

float BandCrossover::clampCutoff (float hz) const noexcept
{
    const float top = getMaxCutoff();
    if (! (hz > minCutoffHz)) // also NaN
        return minCutoffHz;
    return hz < top ? hz : top;
}

void BandCrossover::updateCoefficients (float hz) noexcept
{
    coefficientsAt = hz;
    // Rational approximations of sin and cos ([7/6] and [6/6] Pade), good to a
    // few 1e-5 in the coefficient up to 0.45 of the sample rate.
    const float w = hz * omegaScale;
    omega = w;
    const float x2 = w * w;
    const float x4 = x2 * x2;
    const float x6 = x4 * x2;

    const float s = w * (11511339840.0f - 1640635920.0f * x2 + 52785432.0f * x4 - 479249.0f * x6)
                  / (11511339840.0f + 277920720.0f * x2 + 3177720.0f * x4 + 18361.0f * x6);
    const float c = (39251520.0f - 18471600.0f * x2 + 1075032.0f * x4 - 14615.0f * x6)
                  / (39251520.0f + 1154160.0f * x2 + 16632.0f * x4 + 127.0f * x6);

    // (sin - 1) / cos = (tan (w/2) - 1) / (tan (w/2) + 1)
    a = (s - 1.0f) / c;
    // Equals t / (1 + t) with t = tan (w/2), the gain of a trapezoidal one-pole low-pass at the
    // same cutoff.
    h = (a + 1.0f) * 0.5f;
}

BandCrossover::Ramp BandCrossover::rampTo (float hz, size_t numSamples) noexcept
{
    // Read before updateCoefficients overwrites it: the ramp starts where the last stretch ended.
    // numSamples must not be 0, which holds because the callers' loops stop when no samples
    // remain.
    const float from = a;
    updateCoefficients (hz);
    return { from, (a - from) / static_cast<float> (numSamples) };
}

BandCrossover::Ramp BandCrossover::holdAt (float hz) noexcept
{
    // Standing still, the coefficients are those of the last stretch; they are worked
    // out again only where they stand for another cutoff (after a snap, say).
    if (coefficientsAt != hz)
        updateCoefficients (hz);
    return { a, 0.0f };
}

// Works out how many samples the next kernel call may cover and the coefficient ramps for them,
// and advances the cutoffs by that length. A null lower means a single crossover, in which case
// lowerRamp is not written. If either cutoff glides, both are handled as gliding, so that they
// share one stretch length.
size_t BandCrossover::nextStretch (BandCrossover& upper, BandCrossover* lower, size_t remaining,
                                   Ramp& upperRamp, Ramp& lowerRamp) noexcept
{
    const bool gliding = upper.cutoff.isSmoothing() || (lower != nullptr && lower->cutoff.isSmoothing());
    const size_t n = gliding ? juce::jmin (remaining, glideStretch) : remaining;
    float high = gliding ? upper.cutoff.skip (static_cast<int> (n)) : upper.cutoff.getCurrentValue();
    if (lower == nullptr)
    {
        upperRamp = gliding ? upper.rampTo (high, n) : upper.holdAt (high);
        return n;
    }
    float low = gliding ? lower->cutoff.skip (static_cast<int> (n)) : lower->cutoff.getCurrentValue();
    // In order even where the two cross: min and max move on without a jump.
    if (low > high)
        std::swap (low, high);
    // The higher cutoff goes to the upper crossover whichever smoother it came from; the smoothers
    // themselves are not exchanged.
    upperRamp = gliding ? upper.rampTo (high, n) : upper.holdAt (high);
    lowerRamp = gliding ? lower->rampTo (low, n) : lower->holdAt (low);
    return n;
}

namespace
{
// A coefficient over one stretch: fixed, or moving linearly to the stretch's end.
struct Coefficient
{
    // at() counts from i + 1, so the ramp ends exactly on its target: over 32 samples the first
    // uses a0 + da and the last a0 + 32 * da, which is where the next stretch begins.
    float a0, da;

    template <bool Gliding>
    float at (size_t i) const noexcept
    {
        if constexpr (Gliding)
            return a0 + da * static_cast<float> (i + 1);
        else
            return a0;
    }
};

// The low-pass gain follows from a alone, so a stretch has to ramp just one coefficient and both
// filters stay at the same cutoff.
inline float lowPassGain (float a) noexcept { return (a + 1.0f) * 0.5f; }

// The recursions of one crossover for one sample: the all-pass and the squared one-pole
// low-pass; s holds s1, s2, s3. Both channels run in one loop, so their recursions
// overlap instead of waiting on each other.
inline void crossoverStep (float x, float a, float h, float* s, float& low, float& high) noexcept
{
    // First-order all-pass with a single state u, giving (a + z^-1) / (1 + a z^-1). The output
    // needs the old s[0], so the state is replaced last.
    const float u = x - a * s[0];
    const float ap = a * u + s[0];
    s[0] = u;

    // Trapezoidal one-pole: the state moves by 2v and the output by v. With x = 1, h = 0.25 and an
    // empty state, v and y1 are 0.25 and the state becomes 0.5; the next sample gives v = 0.125
    // and y1 = 0.625.
    float v = (x - s[1]) * h;
    const float y1 = s[1] + v;
    s[1] = y1 + v;

    v = (y1 - s[2]) * h;
    const float y2 = s[2] + v;
    s[2] = y2 + v;

    low = y2;
    // Taking the difference makes low + high equal the all-pass, whose level is flat at all
    // frequencies. The high band that results is a squared one-pole high-pass with its sign
    // inverted.
    high = ap - y2;
}

// Must keep the same recursion and state as the all-pass in crossoverStep: takeSumStatesFrom
// copies states from one to the other.
inline float allPassStep (float x, float a, float& s) noexcept
{
    const float u = x - a * s;
    const float y = a * u + s;
    s = u;
    return y;
}

#if defined(__SSE2__)
// Both channels of a stereo block in the two low lanes of one SSE register: the same
// arithmetic as the scalar steps, lane by lane, with every state held in a register.
inline __m128 loadPair (const float* a, const float* b, size_t i) noexcept
{
    // Single-float loads read nothing beyond sample i, so the last sample of a buffer is fine;
    // lanes 2 and 3 become zero.
    return _mm_unpacklo_ps (_mm_load_ss (a + i), _mm_load_ss (b + i));
}

inline void storePair (float* a, float* b, size_t i, __m128 v) noexcept
{
    _mm_store_ss (a + i, v);
    // _mm_store_ss writes lane 0, so the second channel is first moved there.
    _mm_store_ss (b + i, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
}

inline __m128 statePair (const float (&state)[2][3], int k) noexcept
{
    return _mm_setr_ps (state[0][k], state[1][k], 0.0f, 0.0f);
}

inline void keepPair (__m128 v, float (&state)[2][3], int k) noexcept
{
    // _mm_store_ps requires 16-byte alignment.
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    state[0][k] = lanes[0];
    state[1][k] = lanes[1];
}

inline void crossoverStep (__m128 x, __m128 a, __m128 h, __m128& s1, __m128& s2, __m128& s3, __m128& low,
                           __m128& high) noexcept
{
    const __m128 u = _mm_sub_ps (x, _mm_mul_ps (a, s1));
    const __m128 ap = _mm_add_ps (_mm_mul_ps (a, u), s1);
    s1 = u;

    __m128 v = _mm_mul_ps (_mm_sub_ps (x, s2), h);
    const __m128 y1 = _mm_add_ps (s2, v);
    s2 = _mm_add_ps (y1, v);

    v = _mm_mul_ps (_mm_sub_ps (y1, s3), h);
    const __m128 y2 = _mm_add_ps (s3, v);
    s3 = _mm_add_ps (y2, v);

    low = y2;
    high = _mm_sub_ps (ap, y2);
}

inline __m128 allPassStep (__m128 x, __m128 a, __m128& s) noexcept
{
    const __m128 u = _mm_sub_ps (x, _mm_mul_ps (a, s));
    const __m128 y = _mm_add_ps (_mm_mul_ps (a, u), s);
    s = u;
    return y;
}

template <bool Gliding>
void twoWayStereo (const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& low,
                   const juce::dsp::AudioBlock<float>& high, size_t from, size_t n, Coefficient c,
                   float (&state)[2][3]) noexcept
{
    const float *x0 = in.getChannelPointer (0) + from, *x1 = in.getChannelPointer (1) + from;
    float *lo0 = low.getChannelPointer (0) + from, *lo1 = low.getChannelPointer (1) + from;
    float *hi0 = high.getChannelPointer (0) + from, *hi1 = high.getChannelPointer (1) + from;
    __m128 s1 = statePair (state, 0), s2 = statePair (state, 1), s3 = statePair (state, 2);
    for (size_t i = 0; i < n; ++i)
    {
        const float a = c.at<Gliding> (i);
        __m128 l, hb;
        crossoverStep (loadPair (x0, x1, i), _mm_set1_ps (a), _mm_set1_ps (lowPassGain (a)), s1, s2, s3, l, hb);
        storePair (lo0, lo1, i, l);
        storePair (hi0, hi1, i, hb);
    }
    keepPair (s1, state, 0);
    keepPair (s2, state, 1);
    keepPair (s3, state, 2);
    // Flushing runs once per stretch instead of per sample; without it a decaying tail would leave
    // denormal numbers in the states, which are slow to compute with.
    for (auto& channel : state)
        for (auto& v : channel)
            flush (v);
}

// Crossover B works on what crossover A gave, so the two cannot run side by side on the
// same sample; one sample apart they can. Lanes 0 and 1 carry A on both channels at
// sample i, lanes 2 and 3 carry B (and the high band's all-pass) at sample i - 1: every
// lane does the arithmetic of the two-lane steps, in the same order, one register wide.
inline __m128 lowLanesOf (__m128 from, __m128 keep) noexcept
{
    // Lanes 0 and 1 come from the first argument, lanes 2 and 3 from the second. The pipelined
    // kernels use it to undo a step on the half that had no valid input.
    return _mm_shuffle_ps (from, keep, _MM_SHUFFLE (3, 2, 1, 0));
}

inline void storeHighPair (float* a, float* b, size_t i, __m128 v) noexcept
{
    storePair (a, b, i, _mm_movehl_ps (v, v));
}

// The same where sample i + 1 of the first channel is written later on: lanes 2 and 3 go
// there as a pair (one store), and lane 3 to the second channel.
inline void storeHighPairAhead (float* a, float* b, size_t i, __m128 v) noexcept
{
    // This also writes a[i + 1], with the second channel's value. The caller must guarantee that
    // this sample lies inside the block, has already been read if the buffer is also the input,
    // and is overwritten by a later store.
    _mm_storeh_pi (reinterpret_cast<__m64*> (a + i), v);
    _mm_store_ss (b + i, _mm_castsi128_ps (_mm_shuffle_epi32 (_mm_castps_si128 (v), _MM_SHUFFLE (3, 3, 3, 3))));
}

inline __m128 lanePairs (float first, float second) noexcept
{
    // The first value fills lanes 0 and 1 (crossover A), the second lanes 2 and 3 (crossover B).
    return _mm_movelh_ps (_mm_set1_ps (first), _mm_set1_ps (second));
}

// flush() on every lane: tiny, infinite and NaN lanes become +0, the rest stay as they are.
inline __m128 flushLanes (__m128 v) noexcept
{
    // Clearing the sign bit gives the absolute value. Comparisons with NaN are false and infinity
    // exceeds the largest float, so lanes of 1e-9, infinity, NaN and -0.5 become 0, 0, 0 and -0.5.
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
    const __m128 keep = _mm_and_ps (_mm_cmpgt_ps (magnitude, _mm_set1_ps (flushLevel)),
                                    _mm_cmple_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::max())));
    return _mm_and_ps (v, keep);
}

inline __m128 lowPassGain (__m128 a) noexcept
{
    return _mm_mul_ps (_mm_add_ps (a, _mm_set1_ps (1.0f)), _mm_set1_ps (0.5f));
}

// For three samples the steps are A0, then A1 with B0, then A2 with B1, then B2. A stretch of one
// sample skips the loop and runs A0 and B0 in the two end steps.
template <bool Gliding>
void threeWayStereo (const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& low,
                     const juce::dsp::AudioBlock<float>& mid, const juce::dsp::AudioBlock<float>& high, size_t from,
                     size_t n, Coefficient cA, Coefficient cB, float (&stateA)[2][3], float (&stateB)[2][3],
                     float (&apState)[2]) noexcept
{
    const float *x0 = in.getChannelPointer (0) + from, *x1 = in.getChannelPointer (1) + from;
    float *lo0 = low.getChannelPointer (0) + from, *lo1 = low.getChannelPointer (1) + from;
    float *mi0 = mid.getChannelPointer (0) + from, *mi1 = mid.getChannelPointer (1) + from;
    float *hi0 = high.getChannelPointer (0) + from, *hi1 = high.getChannelPointer (1) + from;
    auto statesOf = [&] (int k) { return _mm_setr_ps (stateA[0][k], stateA[1][k], stateB[0][k], stateB[1][k]); };
    __m128 s1 = statesOf (0), s2 = statesOf (1), s3 = statesOf (2);
    // Lanes 0 and 1 are scratch: the all-pass fills them as a by-product, and they are not written
    // back.
    __m128 p = _mm_setr_ps (0.0f, 0.0f, apState[0], apState[1]);
    __m128 a = lanePairs (cA.at<Gliding> (0), cB.at<Gliding> (0)), h = lowPassGain (a);
    __m128 l, hb;

    if (n > 0)
    {
        // Sample 0 through A alone: B's lanes keep their states.
        const __m128 k1 = s1, k2 = s2, k3 = s3;
        crossoverStep (loadPair (x0, x1, 0), a, h, s1, s2, s3, l, hb);
        // Lanes 2 and 3 had no low band to work on yet, so whatever the step did to B's states is
        // discarded.
        s1 = lowLanesOf (s1, k1);
        s2 = lowLanesOf (s2, k2);
        s3 = lowLanesOf (s3, k3);
    }
    for (size_t i = 1; i < n; ++i)
    {
        if constexpr (Gliding)
        {
            // B runs one sample behind and must use the coefficient of that earlier sample, or a
            // glide would differ from the scalar version.
            a = lanePairs (cA.at<true> (i), cB.at<true> (i - 1));
            h = lowPassGain (a);
        }
        // The high band of A for sample i - 1 has to be saved before the next step overwrites hb;
        // it moves up to the lanes that hold the all-pass state.
        const __m128 highA = _mm_movelh_ps (hb, hb);
        // Lanes 0 and 1 take the new input, lanes 2 and 3 the low band A produced one step
        // earlier. The arguments are evaluated before l is overwritten.
        crossoverStep (_mm_movelh_ps (loadPair (x0, x1, i), l), a, h, s1, s2, s3, l, hb);
        storeHighPairAhead (lo0, lo1, i - 1, l);
        storeHighPairAhead (mi0, mi1, i - 1, hb);
        storeHighPairAhead (hi0, hi1, i - 1, allPassStep (highA, a, p));
    }
    if (n > 0)
    {
        // The last sample through B alone: A's lanes keep their states.
        if constexpr (Gliding)
        {
            a = lanePairs (cA.at<true> (n - 1), cB.at<true> (n - 1));
            h = lowPassGain (a);
        }
        const __m128 highA = _mm_movelh_ps (hb, hb);
        const __m128 k1 = s1, k2 = s2, k3 = s3;
        crossoverStep (_mm_movelh_ps (l, l), a, h, s1, s2, s3, l, hb);
        // The reverse of the first step: A has already seen all n samples, so its states return to
        // their values from before this one.
        s1 = lowLanesOf (k1, s1);
        s2 = lowLanesOf (k2, s2);
        s3 = lowLanesOf (k3, s3);
        // The last sample uses the exact store, since storing ahead would write past the end of
        // the stretch.
        storeHighPair (lo0, lo1, n - 1, l);
        storeHighPair (mi0, mi1, n - 1, hb);
        storeHighPair (hi0, hi1, n - 1, allPassStep (highA, a, p));
    }

    alignas (16) float lanes[4][4];
    _mm_store_ps (lanes[0], flushLanes (s1));
    _mm_store_ps (lanes[1], flushLanes (s2));
    _mm_store_ps (lanes[2], flushLanes (s3));
    _mm_store_ps (lanes[3], flushLanes (p));
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Each row of lanes is one state variable; columns 0 and 1 are A's two channels,
            // columns 2 and 3 are B's.
            stateA[ch][k] = lanes[k][ch];
            stateB[ch][k] = lanes[k][2 + ch];
        }
        apState[ch] = lanes[3][2 + ch];
    }
}

// Two all-passes in series, pipelined as the three-way split: A at sample i in lanes 0
// and 1, B on A's output at sample i - 1 in lanes 2 and 3. In place: sample i is read
// before sample i - 1 (and the spare lane on sample i) is written.
template <bool Gliding>
void allPassPairStereo (float* x0, float* x1, size_t n, Coefficient cA, Coefficient cB, float gain,
                        float (&state)[2][2]) noexcept
{
    const __m128 g = _mm_set1_ps (gain);
    // Lanes 0 and 1 hold the first section of both channels, lanes 2 and 3 the second, hence the
    // index 2 * k + ch when they are written back.
    __m128 s = _mm_setr_ps (state[0][0], state[1][0], state[0][1], state[1][1]);
    __m128 a = lanePairs (cA.at<Gliding> (0), cB.at<Gliding> (0));
    __m128 y = _mm_setzero_ps();
    if (n > 0)
    {
        const __m128 keep = s;
        y = allPassStep (loadPair (x0, x1, 0), a, s);
        s = lowLanesOf (s, keep);
    }
    for (size_t i = 1; i < n; ++i)
    {
        if constexpr (Gliding)
            a = lanePairs (cA.at<true> (i), cB.at<true> (i - 1));
        y = allPassStep (_mm_movelh_ps (loadPair (x0, x1, i), y), a, s);
        // The gain is applied to the output alone. Neither the states nor the value handed to the
        // second section contain it, so a different gain in the next call does not disturb the
        // filters.
        storeHighPairAhead (x0, x1, i - 1, _mm_mul_ps (y, g));
    }
    if (n > 0)
    {
        if constexpr (Gliding)
            a = lanePairs (cA.at<true> (n - 1), cB.at<true> (n - 1));
        const __m128 keep = s;
        y = allPassStep (_mm_movelh_ps (y, y), a, s);
        s = lowLanesOf (keep, s);
        storeHighPair (x0, x1, n - 1, _mm_mul_ps (y, g));
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, flushLanes (s));
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < 2; ++k)
            state[ch][k] = lanes[2 * k + ch];
}

template <bool Gliding>
void allPassCascadeStereo (const juce::dsp::AudioBlock<float>& block, size_t from, size_t n, Coefficient cA,
                           Coefficient cB, int sections, float gain, float (&state)[2][2]) noexcept
{
    float *x0 = block.getChannelPointer (0) + from, *x1 = block.getChannelPointer (1) + from;
    if (sections == 2)
        return allPassPairStereo<Gliding> (x0, x1, n, cA, cB, gain, state);
    const __m128 g = _mm_set1_ps (gain);
    __m128 s1 = _mm_setr_ps (state[0][0], state[1][0], 0.0f, 0.0f);
    for (size_t i = 0; i < n; ++i)
        storePair (x0, x1, i, _mm_mul_ps (allPassStep (loadPair (x0, x1, i), _mm_set1_ps (cA.at<Gliding> (i)), s1), g));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, s1);
    for (int ch = 0; ch < 2; ++ch)
    {
        state[ch][0] = lanes[ch];
        flush (state[ch][0]);
        // The second section does not run here; its state is flushed anyway, as in the scalar
        // version.
        flush (state[ch][1]);
    }
}
#endif

template <int C, bool Gliding>
void twoWay (const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& low,
             const juce::dsp::AudioBlock<float>& high, size_t from, size_t n, Coefficient c,
             float (&state)[2][3]) noexcept
{
#if defined(__SSE2__)
    // The scalar code below serves mono, and stereo where SSE2 is not available. Both versions
    // must keep the same arithmetic and state layout.
    if constexpr (C == 2)
        return twoWayStereo<Gliding> (in, low, high, from, n, c, state);
#endif
    const float* x[C];
    float* lo[C];
    float* hi[C];
    float s[C][3];
    for (int ch = 0; ch < C; ++ch)
    {
        x[ch] = in.getChannelPointer ((size_t) ch) + from;
        lo[ch] = low.getChannelPointer ((size_t) ch) + from;
        hi[ch] = high.getChannelPointer ((size_t) ch) + from;
        std::copy (state[ch], state[ch] + 3, s[ch]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const float a = c.at<Gliding> (i), h = lowPassGain (a);
        for (int ch = 0; ch < C; ++ch)
        {
            float l, hb;
            crossoverStep (x[ch][i], a, h, s[ch], l, hb);
            lo[ch][i] = l;
            hi[ch][i] = hb;
        }
    }
    for (int ch = 0; ch < C; ++ch)
        for (int k = 0; k < 3; ++k)
        {
            // Local copies carried the states through the loop, so the caller's array is updated
            // here, after flushing.
            flush (s[ch][k]);
            state[ch][k] = s[ch][k];
        }
}

// Crossover A, then B on A's low part, then B's all-pass on the high band, sample by
// sample: the same arithmetic as three passes over the block, in one.
template <int C, bool Gliding>
void threeWay (const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& low,
               const juce::dsp::AudioBlock<float>& mid, const juce::dsp::AudioBlock<float>& high, size_t from,
               size_t n, Coefficient cA, Coefficient cB, float (&stateA)[2][3], float (&stateB)[2][3],
               float (&apState)[2]) noexcept
{
#if defined(__SSE2__)
    // Takes the same arguments and leaves the same states as the loop below, with A and B
    // overlapped by one sample.
    if constexpr (C == 2)
        return threeWayStereo<Gliding> (in, low, mid, high, from, n, cA, cB, stateA, stateB, apState);
#endif
    const float* x[C];
    float *lo[C], *mi[C], *hi[C];
    float sA[C][3], sB[C][3], p[C];
    for (int ch = 0; ch < C; ++ch)
    {
        x[ch] = in.getChannelPointer ((size_t) ch) + from;
        lo[ch] = low.getChannelPointer ((size_t) ch) + from;
        mi[ch] = mid.getChannelPointer ((size_t) ch) + from;
        hi[ch] = high.getChannelPointer ((size_t) ch) + from;
        std::copy (stateA[ch], stateA[ch] + 3, sA[ch]);
        std::copy (stateB[ch], stateB[ch] + 3, sB[ch]);
        p[ch] = apState[ch];
    }
    for (size_t i = 0; i < n; ++i)
    {
        const float aA = cA.at<Gliding> (i), hA = lowPassGain (aA);
        const float aB = cB.at<Gliding> (i), hB = lowPassGain (aB);
        for (int ch = 0; ch < C; ++ch)
        {
            float lowA, highA, lowB, midB;
            crossoverStep (x[ch][i], aA, hA, sA[ch], lowA, highA);
            crossoverStep (lowA, aB, hB, sB[ch], lowB, midB);
            lo[ch][i] = lowB;
            mi[ch][i] = midB;
            // The low and mid bands went through crossover B and carry its phase shift. Giving the
            // high band the same all-pass makes the three add up to A's all-pass followed by B's.
            hi[ch][i] = allPassStep (highA, aB, p[ch]);
        }
    }
    for (int ch = 0; ch < C; ++ch)
    {
        for (int k = 0; k < 3; ++k)
        {
            flush (sA[ch][k]);
            flush (sB[ch][k]);
            stateA[ch][k] = sA[ch][k];
            stateB[ch][k] = sB[ch][k];
        }
        flush (p[ch]);
        apState[ch] = p[ch];
    }
}

// Runs one or two all-passes in place, the inner call with A's coefficient first. With one
// section, cB and the second state play no part in the output.
template <int C, bool Gliding>
void allPassCascade (const juce::dsp::AudioBlock<float>& block, size_t from, size_t n, Coefficient cA,
                     Coefficient cB, int sections, float gain, float (&state)[2][2]) noexcept
{
#if defined(__SSE2__)
    if constexpr (C == 2)
        return allPassCascadeStereo<Gliding> (block, from, n, cA, cB, sections, gain, state);
#endif
    float* x[C];
    float s[C][2];
    for (int ch = 0; ch < C; ++ch)
    {
        x[ch] = block.getChannelPointer ((size_t) ch) + from;
        s[ch][0] = state[ch][0];
        s[ch][1] = state[ch][1];
    }
    for (size_t i = 0; i < n; ++i)
    {
        const float aA = cA.at<Gliding> (i), aB = cB.at<Gliding> (i);
        for (int ch = 0; ch < C; ++ch)
            x[ch][i] = (sections == 2 ? allPassStep (allPassStep (x[ch][i], aA, s[ch][0]), aB, s[ch][1])
                                      : allPassStep (x[ch][i], aA, s[ch][0]))
                       * gain;
    }
    for (int ch = 0; ch < C; ++ch)
        for (int k = 0; k < 2; ++k)
        {
            flush (s[ch][k]);
            state[ch][k] = s[ch][k];
        }
}

// Calls run (channels, gliding) with both as compile-time constants, for one or two
// channels (none: nothing to do).
template <typename Run>
void dispatch (size_t channels, bool gliding, Run&& run) noexcept
{
    using One = std::integral_constant<int, 1>;
    using Two = std::integral_constant<int, 2>;
    // Callers limit the channel count to 2. The tag types let each kernel be compiled without a
    // test for gliding inside its sample loop.
    if (channels == 2)
        gliding ? run (Two {}, std::true_type {}) : run (Two {}, std::false_type {});
    else if (channels == 1)
        gliding ? run (One {}, std::true_type {}) : run (One {}, std::false_type {});
}
} // namespace

namespace
{
Coefficient coefficientOf (float a0, float da) noexcept { return { a0, da }; }
}

void BandCrossover::split (const juce::dsp::AudioBlock<const float>& in,
                           const juce::dsp::AudioBlock<float>& low,
                           const juce::dsp::AudioBlock<float>& high,
                           float cutoffHz, int numSamples) noexcept
{
    // The target is set even when there are no samples to process, so a glide can begin with the
    // next block.
    cutoff.setTargetValue (clampCutoff (cutoffHz));

    const auto channels = juce::jmin (in.getNumChannels(), low.getNumChannels(), high.getNumChannels(), size_t { 2 });
    const auto n = commonLength (in.getNumSamples(), low.getNumSamples(), high.getNumSamples(), numSamples);
    // With 100 samples and a glide that ends within the first 32, this makes two stretches, 32 and
    // 68; if the glide lasts longer than the block, it makes 32, 32, 32 and 4.
    for (size_t from = 0; from < n;)
    {
        Ramp r, unused;
        const auto count = nextStretch (*this, nullptr, n - from, r, unused);
        // A slope of exactly 0 takes the fixed kernel even during a glide, with the same result,
        // because a0 is then already the end value.
        dispatch (channels, r.da != 0.0f, [&] (auto c, auto gliding)
        {
            twoWay<decltype (c)::value, decltype (gliding)::value> (in, low, high, from, count,
                                                                    coefficientOf (r.a0, r.da), state);
        });
        from += count;
    }
}

//==============================================================================
void BandSplitter::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    upper.prepare (spec);
    lower.prepare (spec);
    // The crossovers have cleared themselves in prepare; this call also clears the all-pass and
    // sum states held here.
    reset();
}

void BandSplitter::reset() noexcept
{
    upper.reset();
    lower.reset();
    allPassState[0] = allPassState[1] = 0.0f;
    for (auto& channel : sumState)
        channel[0] = channel[1] = 0.0f;
}

void BandCrossover::snapCutoff (float hz) noexcept
{
    cutoff.setCurrentAndTargetValue (clampCutoff (hz));
    // Without this, the next glide would ramp from the coefficient of the old cutoff.
    updateCoefficients (cutoff.getCurrentValue());
}

void BandSplitter::resetAt (float lowerCutoffHz, float upperCutoffHz) noexcept
{
    // Clears all filter memory and then jumps to the given cutoffs, so the next block starts from
    // silence without a glide.
    reset();
    upper.snapCutoff (upperCutoffHz);
    lower.snapCutoff (lowerCutoffHz);
}

void BandSplitter::split2 (const juce::dsp::ProcessContextReplacing<float>& context,
                           const juce::dsp::AudioBlock<float>& low,
                           const juce::dsp::AudioBlock<float>& high,
                           float cutoffHz, int numSamples) noexcept
{
    // Two bands use the upper crossover alone; the lower one and the extra all-pass keep whatever
    // state they had.
    upper.split (context.getInputBlock(), low, high, cutoffHz, numSamples);
}

void BandSplitter::split3 (const juce::dsp::ProcessContextReplacing<float>& context,
                           const juce::dsp::AudioBlock<float>& low,
                           const juce::dsp::AudioBlock<float>& mid,
                           const juce::dsp::AudioBlock<float>& high,
                           float lowerCutoffHz, float upperCutoffHz, int numSamples) noexcept
{
    const auto& in = context.getInputBlock();
    // Both targets are set before the loop, since nextStretch looks at the two glides together.
    upper.cutoff.setTargetValue (upper.clampCutoff (upperCutoffHz));
    lower.cutoff.setTargetValue (lower.clampCutoff (lowerCutoffHz));

    const auto channels = juce::jmin (juce::jmin (in.getNumChannels(), low.getNumChannels(), high.getNumChannels()),
                                      mid.getNumChannels(), size_t { 2 });
    const auto n = juce::jmin (commonLength (in.getNumSamples(), low.getNumSamples(), high.getNumSamples(), numSamples),
                               mid.getNumSamples());
    for (size_t from = 0; from < n;)
    {
        BandCrossover::Ramp rA, rB;
        const auto count = BandCrossover::nextStretch (upper, &lower, n - from, rA, rB);
        // One moving cutoff is enough for the gliding kernel; the other then has a slope of 0 and
        // stays constant in it.
        dispatch (channels, rA.da != 0.0f || rB.da != 0.0f, [&] (auto c, auto gliding)
        {
            threeWay<decltype (c)::value, decltype (gliding)::value> (in, low, mid, high, from, count,
                                                                      coefficientOf (rA.a0, rA.da),
                                                                      coefficientOf (rB.a0, rB.da), upper.state,
                                                                      lower.state, allPassState);
        });
        from += count;
    }
}

// Replaces the block by what split3's bands would add up to, times gain, using two all-passes in
// series. It advances the same cutoffs as split3, so running both on one object for the same
// samples would move a glide twice as far.
void BandSplitter::allPassSum3 (const juce::dsp::AudioBlock<float>& block, float lowerCutoffHz, float upperCutoffHz,
                                int numSamples, float gain) noexcept
{
    upper.cutoff.setTargetValue (upper.clampCutoff (upperCutoffHz));
    lower.cutoff.setTargetValue (lower.clampCutoff (lowerCutoffHz));
    const auto channels = juce::jmin (block.getNumChannels(), size_t { 2 });
    const auto n = juce::jmin (block.getNumSamples(), static_cast<size_t> (juce::jmax (0, numSamples)));
    for (size_t from = 0; from < n;)
    {
        BandCrossover::Ramp rA, rB;
        const auto count = BandCrossover::nextStretch (upper, &lower, n - from, rA, rB);
        dispatch (channels, rA.da != 0.0f || rB.da != 0.0f, [&] (auto c, auto gliding)
        {
            allPassCascade<decltype (c)::value, decltype (gliding)::value> (block, from, count,
                                                                            coefficientOf (rA.a0, rA.da),
                                                                            coefficientOf (rB.a0, rB.da), 2, gain, sumState);
        });
        from += count;
    }
}

// Lets this object carry on with the plain sum where another one has been splitting into bands,
// without a jump in the filter states. The crossovers are copied whole, so coefficients and a
// glide in progress carry over too.
void BandSplitter::takeSumStatesFrom (const BandSplitter& bands, bool threeBands) noexcept
{
    upper = bands.upper;
    lower = bands.lower;
    for (int ch = 0; ch < 2; ++ch)
    {
        sumState[ch][0] = bands.upper.state[ch][0];
        // The second all-pass would have been fed A's low and high bands added together. The
        // filter is linear, so its state is the sum of the two separate states: 0.2 and 0.1 give
        // 0.3. With two bands there is no second section, and it starts at 0.
        sumState[ch][1] = threeBands ? bands.lower.state[ch][0] + bands.allPassState[ch] : 0.0f;
    }
}

// The two-band counterpart of allPassSum3: one section at the upper crossover's cutoff gives the
// sum of split2's bands, times gain. The zero coefficient passed for the second section has no
// effect on the output.
void BandSplitter::allPassSum2 (const juce::dsp::AudioBlock<float>& block, float cutoffHz, int numSamples,
                                float gain) noexcept
{
    upper.cutoff.setTargetValue (upper.clampCutoff (cutoffHz));
    const auto channels = juce::jmin (block.getNumChannels(), size_t { 2 });
    const auto n = juce::jmin (block.getNumSamples(), static_cast<size_t> (juce::jmax (0, numSamples)));
    for (size_t from = 0; from < n;)
    {
        BandCrossover::Ramp rA, unused;
        const auto count = BandCrossover::nextStretch (upper, nullptr, n - from, rA, unused);
        dispatch (channels, rA.da != 0.0f, [&] (auto c, auto gliding)
        {
            allPassCascade<decltype (c)::value, decltype (gliding)::value> (block, from, count,
                                                                            coefficientOf (rA.a0, rA.da),
                                                                            coefficientOf (0.0f, 0.0f), 1, gain, sumState);
        });
        from += count;
    }
}
