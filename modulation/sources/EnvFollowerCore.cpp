// SPDX-License-Identifier: GPL-3.0-or-later
#include "modulation/sources/EnvFollowerCore.h"

#include "dsp/blocks/FastExp.h"
#include "modulation/sources/SourceCycle.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Turns a block of input audio into a control signal, one value per sample. The process() call
// builds a mono signal in work, filters it if asked, smooths its square into rmsState, and renders
// the root into out through either the rise/fall follower or the triggered envelope. Filter, RMS,
// follower and envelope states carry over between blocks, so blocks have to arrive in order. The
// prepare() call must come first, because it sizes the buffers that cap the block length and hands
// the sample rate to each stage.
constexpr float denormalFloor = 1.0e-8f;

// Called on recursive states once a block's loop is done. A state decaying towards zero would
// otherwise sink into denormal numbers, which many processors handle slowly.
void flushTiny (float& s) noexcept
{
    if (s > -denormalFloor && s < denormalFloor)
        s = 0.0f;
}

// The square root of a mean square, which is never negative: the instruction alone, without
// the check for a negative argument that std::sqrt keeps for errno in the loop.
inline float rootOfMean (float x) noexcept
{
#if defined(__SSE2__) && defined(__GNUC__)
    // The one instruction on the register as it is: building a vector for the intrinsic
    // costs two moves through an integer register per sample.
    float r;
    asm ("sqrtss %1, %0" : "=x"(r) : "x"(x));
    return r;
#elif defined(__SSE2__)
    return _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (x)));
#else
    return std::sqrt (x);
#endif
}

// The finite test is needed besides the maximum: a NaN compares false with 1000 and would pass
// through juce::jmax unchanged.
float safeRate (double sampleRate) noexcept
{
    const float sr = (float) sampleRate;
    return std::isfinite (sr) ? juce::jmax (sr, 1000.0f) : 1000.0f;
}
} // namespace

//==============================================================================
void EnvfInputFilter::prepare (double rate) noexcept
{
    sampleRate = safeRate (rate);
    // At 44100 Hz the 22000 Hz cap applies (0.499 x 44100 is about 22006); at 32000 Hz the limit
    // is 15968 Hz.
    limit = juce::jmin (0.499f * sampleRate, 22000.0f);
    reset();
    updateCoefficients();
}

void EnvfInputFilter::setCutoff (float hz) noexcept
{
    cutoff = juce::jlimit (1.0f, limit, std::isfinite (hz) ? hz : 1000.0f);
    updateCoefficients();
}

// The three weights add up to 1 and at most two neighbours are non-zero: m = 0.25 gives half
// low-pass and half band-pass, m = 0.75 half band-pass and half high-pass.
void EnvfInputFilter::setResponse (float m) noexcept
{
    if (m <= 0.0f)
        wLP = 1.0f, wBP = 0.0f, wHP = 0.0f;
    else if (m < 0.5f)
        wLP = 1.0f - 2.0f * m, wBP = 2.0f * m, wHP = 0.0f;
    else if (m == 0.5f)
        wLP = 0.0f, wBP = 1.0f, wHP = 0.0f;
    else if (m < 1.0f)
        wLP = 0.0f, wBP = 1.0f - 2.0f * (m - 0.5f), wHP = 2.0f * (m - 0.5f);
    else
        wLP = 0.0f, wBP = 0.0f, wHP = 1.0f;
}

void EnvfInputFilter::updateCoefficients() noexcept
{
    // The tangent prewarps the cutoff for the trapezoidal integrators, and h is the divisor that
    // solves their feedback loop in one step. A cutoff of 1000 Hz at 44100 Hz gives g of about
    // 0.0714 and h of about 0.904. Both must be refreshed whenever cutoff or sampleRate changes.
    g = std::tan (juce::MathConstants<float>::pi * cutoff / sampleRate);
    h = 1.0f / (1.0f + r2 * g + g * g);
}

void EnvfInputFilter::process (float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The high-pass value is solved from the input and both old states as if the filter were
        // linear; tanh is applied only afterwards, to the band-pass value. Each state is updated
        // after its old value has been used, so these lines cannot be reordered.
        const float hp = (x[i] - (g + r2) * s1 - s2) * h;
        const float v = std::tanh (g * hp + s1);
        s1 = g * hp + v;
        const float lp = g * v + s2;
        s2 = g * v + lp;
        x[i] = wLP * lp + wBP * v + wHP * hp;
    }
    flushTiny (s1);
    flushTiny (s2);
}

//==============================================================================
float RiseFallFollower::coefficient (float seconds) const noexcept
{
    // The time is counted in samples and held to at least one, so a time of zero cannot divide by
    // zero. For 0.01 s at 44100 Hz that is 441 samples and y is about -0.00227. The result is the
    // share of the distance to the input that follow() keeps per sample.
    const float y = -1.0023935f / juce::jmax (seconds * sampleRate, 1.0f);
    return rationalExp (y);
}

void RiseFallFollower::process (float* x, int n) noexcept
{
    if (inputGain != 1.0f)
        juce::FloatVectorOperations::multiply (x, inputGain, n);
    juce::FloatVectorOperations::abs (x, x, n);
    // A local copy: the stores to x cannot change it, so it stays in registers.
    RiseFallFollower f = *this;
    for (int i = 0; i < n; ++i)
        x[i] = f.follow (x[i]);
    // Only state changes inside follow(), so it is the only field to copy back.
    state = f.state;
    flushTiny (state);
}

//==============================================================================
void AtkHoldRelEnvelope::updateCoefficients() noexcept
{
    const double sr = sampleRate;
    // With this curve the attack aims at 1 + k and passes 1 after attackSamples steps from 0. For
    // k = 1 the target is 2 and the distance to it halves in that time, which lands on 1. A
    // smaller k bends the curve more.
    const double curve = std::log (((double) k + 1.0) / (double) k);

    const double attackSamples = (double) attackTime * sr;
    attackCoefficient = attackSamples > 0.0 ? (float) std::exp (-curve / attackSamples) : 0.0f;
    attackOffset = (1.0f - attackCoefficient) * (k + 1.0f);

    const double decaySamples = (double) decayTime * sr;
    decayCoefficient = decaySamples > 0.0 ? (float) std::exp (-curve / decaySamples) : 0.0f;
    // The mirror image of the attack: decay aims at -k, so a fall from 1 crosses 0 after
    // decaySamples steps.
    decayOffset = -k * (1.0f - decayCoefficient);

    // Release is a straight line, losing 1 over releaseTime. The value -1 is a marker for an
    // instant release, not a step size.
    releaseStep = releaseTime > 0.0f ? (float) (1.0 / ((double) releaseTime * sr)) : -1.0f;

    // A stage that has become instantaneous moves on at once.
    switch (stage)
    {
        case attack:
            if (attackCoefficient <= 0.0f)
                stage = holdCounter >= 1 ? hold : (decayCoefficient > 0.0f ? decay : release);
            break;
        case hold:
            if (holdCounter <= 0)
                stage = decay;
            break;
        case decay:
            if (decayCoefficient <= 0.0f || sustainLevel >= value)
                stage = release;
            break;
        case toRelease: stage = release; break;
        case release:
            // The marker for an instant release ends the envelope here, before step() could
            // subtract a negative step and raise the value.
            if (releaseStep <= 0.0f)
            {
                stage = idle;
                value = 0.0f;
            }
            break;
        default: break;
    }
}

void AtkHoldRelEnvelope::trigger() noexcept
{
    // The value is left alone when there is an attack, so a retrigger climbs from the present
    // level without a jump. Without an attack it is set to 1 directly.
    if (attackCoefficient > 0.0f)
        stage = attack;
    else if (holdCounter <= 0)
    {
        value = 1.0f;
        stage = decayCoefficient > 0.0f ? decay : toRelease;
    }
    else
    {
        stage = hold;
        value = 1.0f;
    }
    const double samples = (double) holdTime * sampleRate;
    // The upper limit keeps the conversion to int in range. A hold of 0.5 s at 48000 Hz counts
    // 24000 samples.
    holdCounter = std::isfinite (samples) ? (int) juce::jlimit (0.0, 1.0e9, samples) : 0;
}

float AtkHoldRelEnvelope::step() noexcept
{
    switch (stage)
    {
        case attack:
            value = attackCoefficient * value + attackOffset;
            // The curve's target lies only k above 1, which for a tiny k rounds to 1 itself, so
            // the stage ends slightly early and snaps to 1.
            if (value >= 0.9999f)
            {
                value = 1.0f;
                stage = holdCounter > 0 ? hold : (decayCoefficient > 0.0f ? decay : release);
            }
            break;
        case decay:
            value = decayCoefficient * value + decayOffset;
            // With the decay time of 0 that process() sets, the line above yields -k, so this
            // stage puts out one sample at sustainLevel and hands over to release.
            if (value - 0.00011f <= 0.0f)
            {
                value = sustainLevel;
                stage = release;
            }
            break;
        case hold:
            if (--holdCounter <= 0)
                stage = decay;
            break;
        case toRelease: stage = release; break;
        case release:
            value -= releaseStep;
            if (value <= 0.0f)
            {
                value = 0.0f;
                stage = idle;
            }
            break;
        default: return 0.0f;
    }
    return value;
}

//==============================================================================
EnvFollowerCore::EnvFollowerCore()
    : sharedTable (getSharedTable()), rmsCoefficient (1.0f - std::exp (-1.0f / 1000.0f))
{
}

void EnvFollowerCore::prepare (double sampleRate, int maxBlock)
{
    sampleRateF = safeRate (sampleRate);
    inputFilter.prepare (sampleRateF);
    follower.sampleRate = sampleRateF;
    envelope.sampleRate = sampleRateF;
    // Both buffers are sized here and process() limits n to them, so rendering does not allocate.
    work.assign ((size_t) juce::jmax (maxBlock, 1), 0.0f);
    out.assign (work.size(), 0.0f);
    reset();
}

void EnvFollowerCore::reset() noexcept
{
    std::fill (work.begin(), work.end(), 0.0f);
    std::fill (out.begin(), out.end(), 0.0f);
    follower.state = 0.0f;
    envelope.value = 0.0f;
    envelope.stage = AtkHoldRelEnvelope::idle;
    level = 0.0f;
    rmsState = 0.0f;
    inputFilter.reset();
}

float EnvFollowerCore::display() const noexcept
{
    const float v = dynamicMode ? envelope.value : follower.state;
    return juce::jlimit (0.0f, zvsrc::knobHigh, std::isfinite (v) ? v : 0.0f);
}

float EnvFollowerCore::process (const EnvfParams& params, const Sums& sums, const float* main0, const float* main1,
                                const float* side, int sideLength, int n) noexcept
{
    n = juce::jlimit (0, (int) out.size(), n);
    if (n == 0)
        return 0.0f;

    float* o = out.data();
    // Leaving here keeps the filter, RMS and envelope states as they are; they resume from there
    // when the unit is switched on again.
    if (! params.on)
    {
        std::fill (o, o + n, 0.0f);
        return 0.0f;
    }

    // 1. Detection signal. Unfiltered and followed, the main input's sum goes straight on to
    // the weighted square the running RMS adds (c x x), in the same pass.
    float* w = work.data();
    // About 0.001, an average over roughly 1000 samples whatever the sample rate.
    const float c = rmsCoefficient;
    bool squared = false;
    if (params.sidechain)
    {
        // Limiting to 0..n means a negative length copies nothing and a longer side-chain block
        // cannot overrun w.
        const int m = side != nullptr ? juce::jlimit (0, n, sideLength) : 0;
        if (m > 0)
            std::copy (side, side + m, w);
        std::fill (w + m, w + n, 0.0f);
    }
    else if (main0 == nullptr)
        std::fill (w, w + n, 0.0f);
    else if (main1 == nullptr)
        std::copy (main0, main0 + n, w);
    else if (params.filterType <= 0 && ! params.dynamic)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = (main0[i] + main1[i]) * 0.707f;
            w[i] = c * x * x;
        }
        squared = true;
    }
    else
    {
        // The sum and its scaling in one pass (the same two roundings).
        for (int i = 0; i < n; ++i)
            w[i] = (main0[i] + main1[i]) * 0.707f;
    }

    // 2. Filter with the settings of the previous block.
    const int type = params.filterType;
    if (type > 0)
    {
        inputFilter.process (w, n);
        if (gainOfFilter != 1.0f)
            juce::FloatVectorOperations::multiply (w, gainOfFilter, n);
    }

    // 3. Knobs; the filter settings take effect from the next block.
    const float inGain = zvsrc::clampKnob (params.inGain.value + sums.inGain);
    // Set back to 1 for each block, so the band-pass gain does not linger after a change of type.
    gainOfFilter = 1.0f;
    if (type == 1)
        inputFilter.setResponse (0.0f);
    else if (type == 2)
    {
        inputFilter.setResponse (0.5f);
        gainOfFilter = 2.2f;
    }
    else if (type == 3)
        inputFilter.setResponse (1.0f);
    {
        float y = params.freq.value + sums.freq;
        y = juce::jlimit (0.0f, zvsrc::knobHigh, std::isnan (y) ? 0.0f : y);
        // The knob moves the cutoff exponentially from 20 Hz to 22000 Hz: y = 0.5 gives about 663
        // Hz. This also runs with the filter off, so the cutoff is current when it is switched on.
        inputFilter.setCutoff (std::exp ((std::log (22000.0f) - std::log (20.0f)) * y + std::log (20.0f)));
    }
    const float rise = zvsrc::clampKnob (params.rise.value + sums.rise);
    const float fall = zvsrc::clampKnob (params.fall.value + sums.fall);
    detectorThreshold = zvsrc::clampKnob (params.thresh.value + sums.thresh);
    // The floor keeps k above zero, which the logarithm in updateCoefficients() divides by.
    envelope.k = juce::jmax (fastExpCurve20 (0.75f) * 1.9999f + 0.0001f, 1.0e-8f);

    // 4. Running RMS: ms = c x x + (1 - c) ms, the first term given (q) or made from x.
    float ms = rmsState;
    const auto rmsOf = [&ms, c] (float q) noexcept
    {
        ms = q + (1.0f - c) * ms;
        return rootOfMean (ms);
    };
    const auto rmsStep = [&rmsOf, c] (float x) noexcept { return rmsOf (c * x * x); };

    // The knob spans -24 to +24 dB: 0 gives about 0.063, and 0.5 gives exactly 1, which lets the
    // loops below skip the multiplication.
    const float gain = std::pow (10.0f, (inGain * 48.0f - 24.0f) / 20.0f);
    dynamicMode = params.dynamic;

    if (! dynamicMode)
    {
        // 5. Follow with rise and fall times; the RMS, the gain and the follower in one pass
        // (a local follower stays in registers while o is stored to).
        follower.setRiseTime (sharedTable->curve (3).processSample (rise));
        follower.setFallTime (sharedTable->curve (5).processSample (fall));
        follower.inputGain = gain;
        RiseFallFollower f = follower;
        // rms: rmsOf where w holds the squares already, else rmsStep.
        const auto followAll = [&] (const auto& rms) noexcept
        {
            if (gain != 1.0f)
                for (int i = 0; i < n; ++i)
                    o[i] = f.follow (std::abs (rms (w[i]) * gain));
            else
                for (int i = 0; i < n; ++i)
                    o[i] = f.follow (std::abs (rms (w[i])));
        };
        if (squared)
            followAll (rmsOf);
        else
            followAll (rmsStep);
        follower.state = f.state;
        flushTiny (follower.state);
        flushTiny (ms);
        rmsState = ms;
    }
    else
    {
        for (int i = 0; i < n; ++i)
            w[i] = rmsStep (w[i]);
        flushTiny (ms);
        rmsState = ms;

        // 6. Attack and release follow Rise, the hold follows Fall.
        envelope.holdTime = fastExpCurve20 (fall);
        envelope.attackTime = sharedTable->curve (4).processSample (rise);
        envelope.decayTime = 0.0f;
        envelope.sustainLevel = 1.0f;
        envelope.releaseTime = sharedTable->curve (6).processSample (rise);
        // Must follow the new times and precede trigger(), which picks its stage from the attack
        // and decay coefficients.
        envelope.updateCoefficients();

        if (gain != 1.0f)
            juce::FloatVectorOperations::multiply (w, gain, n);
        level = juce::FloatVectorOperations::findMaximum (w, n);
        // The level is judged once per block, so a trigger acts from the block's first sample.
        // Each further loud block triggers again and refills the hold count.
        if (level >= detectorThreshold)
            envelope.trigger();
        for (int i = 0; i < n; ++i)
            o[i] = envelope.step();
    }

    return o[juce::jmin (n - 1, 35)];
}
