// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/Phasors.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// The fractional part with the sign of x: exactly fmod (x, 1), without the
// library call. Used by the four-lane and the single-step paths alike, so both
// wrap identically (also for increments of a cycle or more per sample).
inline float wrapUnit (float x) noexcept
{
    return x - std::trunc (x);
}

inline float floorRate (double rate) noexcept
{
    const auto r = static_cast<float> (rate);
    return r > 1000.0f ? r : 1000.0f; // also catches NaN
}

inline float floorBpm (float value) noexcept
{
    return value > 10.0f ? value : 10.0f;
}

inline void snap (PhasorRamp& ramp) noexcept
{
    ramp.setCurrentAndTargetValue (ramp.getTargetValue());
}

int clampLength (const juce::dsp::AudioBlock<float>& block, int n) noexcept
{
    if (block.getNumChannels() == 0)
        return 0;
    return juce::jlimit (0, static_cast<int> (block.getNumSamples()), n);
}

// wrapUnit's value for x in -1..2 (-0 excepted): trunc (x) is 1 from 1 up and a zero
// below, so one compare and a subtraction give the same bits without the truncation.
inline float wrapNear (float x) noexcept
{
    return x >= 1.0f ? x - 1.0f : x;
}

// A phase in 0..1 as +0 rather than -0: no sum below comes out differently, and no
// sum can then be -0, the one value wrapNear and wrapUnit wrap differently.
inline bool startsInUnit (float& phase) noexcept
{
    if (! (phase >= 0.0f && phase <= 1.0f))
        return false;
    if (phase == 0.0f)
        phase = 0.0f;
    return true;
}

// Steady increment a: four samples per step from the same start phase, then
// single steps for the tail. With a phase in 0..1 and an increment below a quarter
// cycle every sum lies in 0..2, where wrapNear stands in for wrapUnit.
template <float (*wrap) (float)>
inline void steadyLoop (float* out, int n, float a, const float* inc, float* lanes, float& phase) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        for (int k = 0; k < 4; ++k)
            lanes[k] = wrap (phase + inc[k]);
        for (int k = 0; k < 4; ++k)
            out[i + k] = lanes[k];
        phase = lanes[3];
    }

    for (; i < n; ++i)
    {
        phase = wrap (phase + a);
        out[i] = phase;
    }
}

#if defined(__SSE2__)
// The four-sample steps of steadyLoopNear: the sums from phase p (in every lane) written to
// out until fewer than four are left; returns the last lane. Kept out of line, where the
// registers are its own: inlined, each step paid three copies between registers.
__attribute__ ((noinline)) __m128 fourSteps (float* out, int steps4, __m128 p, __m128 steps) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    // Serial from step to step, so unrolled: the loop's count and test once per eight.
#pragma GCC unroll 2
    for (int s = 0; s < steps4; ++s)
    {
        __m128 v = _mm_add_ps (p, steps);
        v = _mm_sub_ps (v, _mm_and_ps (_mm_cmpge_ps (v, one), one));
        _mm_storeu_ps (out + 4 * s, v);
        p = _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3));
    }
    return p;
}
#endif

// steadyLoop<wrapNear>, four samples per step in one register where SSE2 is there: the
// same sums, and wrapNear as a subtraction of 1 or of +0 (x - +0 is x, bit for bit).
inline void steadyLoopNear (float* out, int n, float a, const float* inc, float* lanes, float& phase) noexcept
{
#if defined(__SSE2__)
    const int steps4 = n / 4;
    int i = 4 * steps4;
    if (steps4 > 0)
    {
        phase = _mm_cvtss_f32 (fourSteps (out, steps4, _mm_set1_ps (phase), _mm_load_ps (inc)));
        // The lanes of the last step, as written.
        _mm_store_ps (lanes, _mm_loadu_ps (out + i - 4));
    }

    for (; i < n; ++i)
    {
        phase = wrapNear (phase + a);
        out[i] = phase;
    }
#else
    steadyLoop<wrapNear> (out, n, a, inc, lanes, phase);
#endif
}

// Returns true when every phase written lies in -1..1 (not -0), so an offset in 0..1
// added to it may be wrapped by wrapNear.
bool renderSteady (float* out, int n, float a, float& phaseRef, float* lanePhase, float* laneIncrement) noexcept
{
    alignas (16) float inc[4] = { a, a * 2.0f, a * 3.0f, a * 4.0f };
    alignas (16) float lanes[4] = { lanePhase[0], lanePhase[1], lanePhase[2], lanePhase[3] };

    // Locals, so that the stores to out need not be assumed to reach them.
    float phase = phaseRef;
    const bool near = startsInUnit (phase) && a >= 0.0f && a < 0.25f;
    if (near)
        steadyLoopNear (out, n, a, inc, lanes, phase);
    else
        steadyLoop<wrapUnit> (out, n, a, inc, lanes, phase);
    phaseRef = phase;

    std::memcpy (lanePhase, lanes, sizeof (lanes));
    std::memcpy (laneIncrement, inc, sizeof (inc));
    return near;
}

template <float (*wrap) (float)>
inline void rampLoop (float* out, int n, PhasorRamp& increment, float& phase) noexcept
{
    float p = phase;
    increment.forEach (n, [&] (int i, float inc)
    {
        p = wrap (p + inc);
        out[i] = p;
    });
    phase = p;
}

// The same return as renderSteady.
bool renderFreeRunning (float* out, int n, PhasorRamp& incrementRef, float& phaseRef,
                        float* lanePhase, float* laneIncrement) noexcept
{
    bool near = false;
    if (incrementRef.isSmoothing())
    {
        // A ramp in 0..0.5 keeps every sum in -1..2 (rounding in the ramp may dip a hair
        // below 0, which wraps alike). Local copies stay in registers.
        PhasorRamp increment = incrementRef;
        float phase = phaseRef;
        const float from = increment.getCurrentValue(), to = increment.getTargetValue();
        near = startsInUnit (phase) && juce::jmin (from, to) >= 0.0f && juce::jmax (from, to) < 0.5f;
        if (near)
            rampLoop<wrapNear> (out, n, increment, phase);
        else
            rampLoop<wrapUnit> (out, n, increment, phase);
        incrementRef = increment;
        phaseRef = phase;
    }
    else
    {
        near = renderSteady (out, n, incrementRef.getTargetValue(), phaseRef, lanePhase, laneIncrement);
    }

    phaseRef -= std::floor (phaseRef);
    return near;
}

template <float (*wrap) (float)>
inline void offsetLoop (float* dst, const float* src, int n, PhasorRamp& offset) noexcept
{
    if (offset.isSmoothing())
    {
        offset.forEach (n, [&] (int i, float d) { dst[i] = wrap (d + src[i]); });
    }
    else
    {
        const float d = offset.getTargetValue();
        for (int i = 0; i < n; ++i)
            dst[i] = wrap (d + src[i]);
    }
}

// Adds a per-sample offset (ramped or fixed) to phases in place, wrapping. srcNear:
// the phases came from a render that returned true; returns the same for dst.
bool addOffset (float* dst, const float* src, int n, PhasorRamp& offsetRef, bool srcNear) noexcept
{
    PhasorRamp offset = offsetRef;
    const float from = offset.getCurrentValue(), to = offset.getTargetValue();
    const bool near = srcNear && juce::jmin (from, to) >= 0.0f && juce::jmax (from, to) < 1.0f;
    if (near)
        offsetLoop<wrapNear> (dst, src, n, offset);
    else
        offsetLoop<wrapUnit> (dst, src, n, offset);
    offsetRef = offset;
    return near;
}
} // namespace

//==============================================================================
void BasicPhasor::setRate (float hz) noexcept
{
    increment.setTargetValue (std::abs (hz) * inverseRate);
}

void BasicPhasor::setBpm (float value) noexcept
{
    bpm = floorBpm (value);
    samplesPerBeat = sampleRate * 60.0f / bpm;
}

void BasicPhasor::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = floorRate (spec.sampleRate);
    inverseRate = 1.0f / sampleRate;
    increment.reset (static_cast<double> (sampleRate), static_cast<double> (rampSeconds));
    phase = 0.0f;
    std::fill (std::begin (lanePhase), std::end (lanePhase), 0.0f);
    std::fill (std::begin (laneIncrement), std::end (laneIncrement), 0.0f);
    resyncPending = true;
    samplesPerBeat = sampleRate * 60.0f / bpm;
}

void BasicPhasor::reset() noexcept
{
    snap (increment);
    phase = 0.0f;
    std::fill (std::begin (lanePhase), std::end (lanePhase), 0.0f);
    std::fill (std::begin (laneIncrement), std::end (laneIncrement), 0.0f);
}

void BasicPhasor::render (const juce::dsp::AudioBlock<float>& block, int n) noexcept
{
    n = clampLength (block, n);
    if (n == 0)
        return;

    renderFreeRunning (block.getChannelPointer (0), n, increment, phase, lanePhase, laneIncrement);
}

//==============================================================================
StereoLfoPhasor::StereoLfoPhasor() noexcept
{
    increment.setCurrentAndTargetValue (0.1f);
}

void StereoLfoPhasor::setRate (float hz) noexcept
{
    increment.setTargetValue (std::abs (hz) * inverseRate);
}

void StereoLfoPhasor::setSync (float value) noexcept
{
    synced = value > 0.5f;
}

void StereoLfoPhasor::setBpm (float value) noexcept
{
    bpm = floorBpm (value);
    samplesPerBeat = sampleRate * 60.0f / bpm;
}

void StereoLfoPhasor::setPhaseOffset (float x) noexcept
{
    if (juce::approximatelyEqual (x, phaseOffsetValue))
        return;

    phaseOffsetValue = juce::jlimit (0.0f, 0.9999f, x);
    phaseOffset.setTargetValue (phaseOffsetValue);
}

void StereoLfoPhasor::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = floorRate (spec.sampleRate);
    inverseRate = 1.0f / sampleRate;
    const auto rate = static_cast<double> (sampleRate);
    increment.reset (rate, static_cast<double> (rampSeconds));
    stereoOffset.reset (rate, static_cast<double> (0.01f));
    phaseOffset.reset (rate, static_cast<double> (0.01f));
    resyncPending = true;
    samplesPerBeat = sampleRate * 60.0f / bpm;
    phase = 0.0f;
    std::fill (std::begin (lanePhase), std::end (lanePhase), 0.0f);
    std::fill (std::begin (laneIncrement), std::end (laneIncrement), 0.0f);
}

void StereoLfoPhasor::reset() noexcept
{
    snap (increment);
    snap (stereoOffset);
    snap (phaseOffset);
    phase = 0.0f;
    std::fill (std::begin (lanePhase), std::end (lanePhase), 0.0f);
    std::fill (std::begin (laneIncrement), std::end (laneIncrement), 0.0f);
}

void StereoLfoPhasor::render (const juce::dsp::AudioBlock<float>& block, int n) noexcept
{
    n = clampLength (block, n);
    if (n == 0)
        return;

    float* ch0 = block.getChannelPointer (0);
    bool near = renderFreeRunning (ch0, n, increment, phase, lanePhase, laneIncrement);

    if (phaseOffset.isSmoothing() || phaseOffset.getTargetValue() > 0.0f)
        near = addOffset (ch0, ch0, n, phaseOffset, near);

    if (block.getNumChannels() == 2)
    {
        float* ch1 = block.getChannelPointer (1);
        if (juce::approximatelyEqual (stereoOffset.getTargetValue(), 0.0f))
            std::memcpy (ch1, ch0, sizeof (float) * static_cast<size_t> (n));
        else
            addOffset (ch1, ch0, n, stereoOffset, near);
    }

    phase -= std::floor (phase);
}

//==============================================================================
void SmoothPhasor::setRate (float hz) noexcept
{
    increment.setTargetValue (std::abs (hz) * inverseRate);
}

void SmoothPhasor::setBpm (float value) noexcept
{
    bpm = floorBpm (value);
    samplesPerBeat = sampleRate * 60.0f / bpm;
}

void SmoothPhasor::setOffset (float x) noexcept
{
    if (! juce::approximatelyEqual (x, offset))
        offset = juce::jlimit (0.0f, 0.9999f, x);
}

void SmoothPhasor::setOneShot (float value) noexcept
{
    oneShot = value > 0.5f;
}

void SmoothPhasor::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = floorRate (spec.sampleRate);
    inverseRate = 1.0f / sampleRate;
    increment.reset (static_cast<double> (sampleRate), static_cast<double> (0.005f));
    phase = 0.0f;
    finished = false;
    resyncPending = true;
    samplesPerBeat = sampleRate * 60.0f / bpm;
    std::fill (std::begin (lanePhase), std::end (lanePhase), 0.0f);
    std::fill (std::begin (laneIncrement), std::end (laneIncrement), 0.0f);
}

void SmoothPhasor::reset() noexcept
{
    std::fill (std::begin (lanePhase), std::end (lanePhase), 0.0f);
    std::fill (std::begin (laneIncrement), std::end (laneIncrement), 0.0f);
    phase = 0.0f;
    snap (increment);
    finished = false;
}

void SmoothPhasor::render (const juce::dsp::AudioBlock<float>& block, int n) noexcept
{
    n = clampLength (block, n);
    if (n == 0)
        return;

    float* out = block.getChannelPointer (0);

    if (! oneShot)
    {
        const bool near = renderFreeRunning (out, n, increment, phase, lanePhase, laneIncrement);
        const float d = offset;
        if (d > 0.0f && near && d < 1.0f)
            for (int i = 0; i < n; ++i)
                out[i] = wrapNear (out[i] + d);
        else if (d > 0.0f)
            for (int i = 0; i < n; ++i)
                out[i] = wrapUnit (out[i] + d);
        return;
    }

    if (increment.isSmoothing())
    {
        float p = phase;
        increment.forEach (n, [&] (int i, float inc)
        {
            p = juce::jmin (p + inc, oneShotLimit);
            out[i] = p;
        });
        phase = p;
        return;
    }

    const float c = increment.getTargetValue();
    alignas (16) float inc[4] = { c, c * 2.0f, c * 3.0f, c * 4.0f };
    alignas (16) float lanes[4] = { lanePhase[0], lanePhase[1], lanePhase[2], lanePhase[3] };

    int i = 0;
#if defined(__SSE2__)
    {
        // The same, four lanes in one register: jmin (x, limit) is limit < x ? limit : x,
        // which is minps with the limit first.
        const __m128 steps = _mm_load_ps (inc), limit = _mm_load_ps (laneLimit);
        __m128 p = _mm_set1_ps (phase), v = _mm_load_ps (lanes);
        for (; i + 4 <= n; i += 4)
        {
            v = _mm_min_ps (limit, _mm_add_ps (p, steps));
            _mm_storeu_ps (out + i, v);
            p = _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3));
        }
        _mm_store_ps (lanes, v);
        phase = _mm_cvtss_f32 (p);
    }
#else
    for (; i + 4 <= n; i += 4)
    {
        for (int k = 0; k < 4; ++k)
            lanes[k] = juce::jmin (phase + inc[k], laneLimit[k]);
        for (int k = 0; k < 4; ++k)
            out[i + k] = lanes[k];
        phase = lanes[3];
    }
#endif

    for (; i < n; ++i)
    {
        phase = juce::jmin (phase + c, oneShotLimit);
        out[i] = phase;
    }

    std::memcpy (lanePhase, lanes, sizeof (lanes));
    std::memcpy (laneIncrement, inc, sizeof (inc));

    if (phase >= oneShotLimit)
        finished = true;
    phase = juce::jmin (phase, oneShotLimit);
}

//==============================================================================
namespace
{
// Folds a phase back into 0..1 (1.0 itself stays). One step covers every
// increment below a cycle per sample; anything larger is wrapped in one go
// rather than by repeated subtraction, which would never end for huge values.
inline float foldPhase (float x) noexcept
{
    if (x > 1.0f)
    {
        x -= 1.0f;
        if (x > 1.0f)
            x -= std::floor (x);
    }
    else if (x < 0.0f)
    {
        x += 1.0f;
        if (x < 0.0f)
            x -= std::floor (x);
    }
    return x;
}
} // namespace

void PhaseRamp::prepare (double sampleRate, int magnitudeRampSteps) noexcept
{
    inverseRate = 1.0f / floorRate (sampleRate);
    magnitude.reset (juce::jmax (0, magnitudeRampSteps));
    increment = std::abs (frequency) * inverseRate;
}

void PhaseRamp::reset() noexcept
{
    phase = 0.0f;
    snap (magnitude);
}

void PhaseRamp::setFrequency (float hz) noexcept
{
    frequency = hz;
    negative = hz < 0.0f;
    const float m = std::abs (hz);
    magnitude.setTargetValue (m);
    increment = m * inverseRate;
}

void PhaseRamp::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    if (block.getNumChannels() == 0)
        return;

    const int n = static_cast<int> (block.getNumSamples());
    float* out = block.getChannelPointer (0);
    const float s = negative ? -1.0f : 1.0f;

    if (magnitude.isSmoothing())
    {
        float p = phase;
        const float r = inverseRate;
        magnitude.forEach (n, [&] (int i, float m)
        {
            out[i] = p;
            p = foldPhase (p + m * r * s);
        });
        phase = p;
    }
    else
    {
        const float step = s * increment;
        for (int i = 0; i < n; ++i)
        {
            out[i] = phase;
            phase = foldPhase (phase + step);
        }
    }

    if (block.getNumChannels() > 1)
        std::memcpy (block.getChannelPointer (1), out, sizeof (float) * static_cast<size_t> (n));
}
