// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/BranchFree.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

BlockDryWetMixer::BlockDryWetMixer (int maximumWetLatencyInSamples)
    : dryDelayLine (juce::jmax (0, maximumWetLatencyInSamples)),
      maximumWetLatency (juce::jmax (0, maximumWetLatencyInSamples))
{
    dryDelayLine.setDelay (0.0f);
    update();
    reset();
}

void BlockDryWetMixer::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    dryDelayLine.prepare (spec);
    delayChannels = spec.numChannels;
    update();
    reset();
}

void BlockDryWetMixer::setDryBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    // Stored positions refer to the old storage: against a shorter block they would
    // read past its end, so a new block starts with an empty ring.
    if (block != lentBlock)
        readPosition = storedCount = 0;

    lentBlock = block;
}

void BlockDryWetMixer::setWetMixProportion (float newWetMixProportion) noexcept
{
    // A NaN would otherwise pass the clamp and poison both gains for the whole ramp.
    const float m = std::isfinite (newWetMixProportion) ? juce::jlimit (0.0f, 1.0f, newWetMixProportion) : 1.0f;
    // Owners set the proportion every block: the gain targets only move with it.
    if (m == mix)
        return;
    mix = m;
    update();
}

void BlockDryWetMixer::setMixingRule (MixingRule newRule) noexcept
{
    rule = newRule;
    update();
}

namespace
{
// The delay line floors the delay to an int: a NaN, which passes any clamp, must never reach it.
float clampedLatency (float samples, int maximum) noexcept
{
    return std::isnan (samples) ? 0.0f : juce::jlimit (0.0f, (float) maximum, samples);
}

// (position + count) % capacity where both lie in 0..capacity, without a division, which
// would be the dearest step of a steady block.
std::uint64_t advanced (std::uint64_t position, std::uint64_t count, std::uint64_t capacity) noexcept
{
    const auto sum = position + count;
    return sum >= capacity ? sum - capacity : sum;
}

// A steady block's mix of n samples: wet x wetGain + dry x dryGain (wet + dry x dryGain at a
// wet gain of 1), four at a time where SSE is there, each lane with the scalar loop's two
// products and sum. The buffers never overlap (the dry store is the mixer's own).
void mixSteady (float* wet, const float* dry, size_t n, float wetGain, float dryGain) noexcept
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 dg = _mm_set1_ps (dryGain);
    if (wetGain != 1.0f)
    {
        const __m128 wg = _mm_set1_ps (wetGain);
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps (wet + i, _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (wet + i), wg),
                                                _mm_mul_ps (_mm_loadu_ps (dry + i), dg)));
    }
    else
    {
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps (wet + i, _mm_add_ps (_mm_loadu_ps (wet + i), _mm_mul_ps (_mm_loadu_ps (dry + i), dg)));
    }
#endif
    if (wetGain != 1.0f)
        for (; i < n; ++i)
            wet[i] = wet[i] * wetGain + dry[i] * dryGain;
    else
        for (; i < n; ++i)
            wet[i] += dry[i] * dryGain;
}

int rampSteps (double seconds, double rate) noexcept
{
    // floor (seconds x rate) steps, as SmoothedValue::reset (rate, seconds) counts them,
    // but a rate that is not a positive finite number gives no ramp instead of an
    // undefined conversion.
    const double exactSteps = seconds * rate;
    return (std::isfinite (exactSteps) && exactSteps > 0.0) ? (int) std::min (std::floor (exactSteps), (double) INT_MAX) : 0;
}
} // namespace

void BlockDryWetMixer::setWetLatency (float wetLatencyInSamples) noexcept
{
    const float delay = clampedLatency (wetLatencyInSamples, maximumWetLatency);
    // At zero latency the line is skipped; it starts again from silence when a latency
    // returns (latency changes happen while the owner is faded out).
    if (delay > 0.0f && ! delayActive && ! delayAlwaysFed)
        dryDelayLine.reset();
    delayActive = delay > 0.0f;
    dryDelayLine.setDelay (delay);
}

void BlockDryWetMixer::glideWetLatency (float wetLatencyInSamples) noexcept
{
    if (! delayAlwaysFed)
    {
        setWetLatency (wetLatencyInSamples);
        return;
    }
    const float delay = clampedLatency (wetLatencyInSamples, maximumWetLatency);
    delayActive = delay > 0.0f;
    dryDelayLine.glideTo (delay, rampSteps (rampLength, sampleRate));
}

void BlockDryWetMixer::update() noexcept
{
    constexpr double halfPi = 0.5 * juce::MathConstants<double>::pi;
    float dryValue, wetValue;

    switch (rule)
    {
        case MixingRule::linear:
            dryValue = 1.0f - mix;
            wetValue = mix;
            break;

        case MixingRule::balanced:
            dryValue = 2.0f * juce::jmin (0.5f, 1.0f - mix);
            wetValue = 2.0f * juce::jmin (0.5f, mix);
            break;

        case MixingRule::sin3dB:
            dryValue = (float) std::sin (halfPi * (1.0 - mix));
            wetValue = (float) std::sin (halfPi * mix);
            break;

        case MixingRule::sin4p5dB:
            dryValue = (float) std::pow (std::sin (halfPi * (1.0 - mix)), 1.5);
            wetValue = (float) std::pow (std::sin (halfPi * mix), 1.5);
            break;

        case MixingRule::sin6dB:
            dryValue = (float) std::pow (std::sin (halfPi * (1.0 - mix)), 2.0);
            wetValue = (float) std::pow (std::sin (halfPi * mix), 2.0);
            break;

        case MixingRule::squareRoot3dB:
            dryValue = std::sqrt (1.0f - mix);
            wetValue = std::sqrt (mix);
            break;

        case MixingRule::squareRoot4p5dB:
            dryValue = (float) std::pow (std::sqrt (1.0 - mix), 1.5);
            wetValue = (float) std::pow (std::sqrt ((double) mix), 1.5);
            break;

        default:
            dryValue = juce::jmin (0.5f, 1.0f - mix);
            wetValue = juce::jmin (0.5f, mix);
            break;
    }

    dryVolume.setTargetValue (dryValue);
    wetVolume.setTargetValue (wetValue);
}

void BlockDryWetMixer::reset() noexcept
{
    const int steps = rampSteps (rampLength, sampleRate);
    dryVolume.reset (steps);
    wetVolume.reset (steps);
    dryDelayLine.settle();
    readPosition = storedCount = 0;
}

void BlockDryWetMixer::pushDrySamples (juce::dsp::AudioBlock<const float> drySamples) noexcept
{
    const auto capacity = (std::uint64_t) lentBlock.getNumSamples();
    if (capacity == 0)
        return;

    const auto n = std::min (capacity - storedCount, (std::uint64_t) drySamples.getNumSamples());
    if (n == 0)
        return;

    const auto writePosition = advanced (readPosition, storedCount, capacity);
    const auto first = std::min (n, capacity - writePosition);
    const auto second = n - first;

    const auto ringChannels = lentBlock.getNumChannels();
    const auto channels = std::min (ringChannels, drySamples.getNumChannels());
    // The delay line only knows the channels it was prepared for; any others are
    // copied undelayed rather than indexing past its state.
    const auto delayed = maximumWetLatency > 0 && (delayActive || delayAlwaysFed) ? std::min (channels, delayChannels)
                                                                                  : size_t { 0 };

    const auto storePart = [&] (size_t inputOffset, size_t ringOffset, size_t length)
    {
        if (length == 0)
            return;

        if (delayed > 0)
        {
            auto ring = lentBlock.getSubsetChannelBlock (0, delayed).getSubBlock (ringOffset, length);
            const auto input = drySamples.getSubsetChannelBlock (0, delayed).getSubBlock (inputOffset, length);
            dryDelayLine.process (input, ring);

            // The interpolating line keeps a sample that is no number in its state for
            // good: when one comes out, the line starts again from silence.
            bool bad = false;
            for (size_t ch = 0; ch < delayed; ++ch)
                bad = branchfree::zeroNonFinite (ring.getChannelPointer (ch), length) || bad;
            if (bad)
                dryDelayLine.reset();
        }

        for (size_t ch = delayed; ch < channels; ++ch)
            juce::FloatVectorOperations::copy (lentBlock.getChannelPointer (ch) + ringOffset,
                                               drySamples.getChannelPointer (ch) + inputOffset,
                                               (int) length);

        // The store is shared: channels this input lacks must not hand another
        // mixer's samples to the mix.
        for (size_t ch = channels; ch < ringChannels; ++ch)
            juce::FloatVectorOperations::clear (lentBlock.getChannelPointer (ch) + ringOffset, (int) length);
    };

    storePart (0, (size_t) writePosition, (size_t) first);
    storePart ((size_t) first, 0, (size_t) second);
    storedCount += n;
}

bool BlockDryWetMixer::mixSteadyBlock (juce::dsp::AudioBlock<float>& wetSamples) noexcept
{
    // Both gains steady and a dry sample stored for every wet one (the usual block): the
    // wet gain and the dry sum in one pass, each sample wet x gain + dry x gain, as the two
    // passes below give it.
    const auto capacity = (std::uint64_t) lentBlock.getNumSamples();
    const auto length = (std::uint64_t) wetSamples.getNumSamples();
    if (wetVolume.isSmoothing() || dryVolume.isSmoothing() || capacity == 0 || length == 0 || storedCount < length
        || lentBlock.getNumChannels() < wetSamples.getNumChannels())
        return false;

    const float wetGain = wetVolume.getTargetValue(), dryGain = dryVolume.getTargetValue();
    const auto first = std::min (length, capacity - readPosition);
    for (size_t ch = 0; ch < wetSamples.getNumChannels(); ++ch)
    {
        float* wet = wetSamples.getChannelPointer (ch);
        const float* ring = lentBlock.getChannelPointer (ch);
        mixSteady (wet, ring + readPosition, (size_t) first, wetGain, dryGain);
        if (first < length)
            mixSteady (wet + first, ring, (size_t) (length - first), wetGain, dryGain);
    }
    storedCount -= length;
    readPosition = advanced (readPosition, length, capacity);
    return true;
}

void BlockDryWetMixer::mixWetSamples (juce::dsp::AudioBlock<float> wetSamples) noexcept
{
    if (mixSteadyBlock (wetSamples))
        return;
    if (wetVolume.isSmoothing())
    {
        wetVolume.forEachChannel (wetSamples.getNumChannels(), (int) wetSamples.getNumSamples(), [&] (size_t ch)
        {
            float* x = wetSamples.getChannelPointer (ch);
            return [x] (int i, float gain) { x[i] *= gain; };
        });
    }
    else if (wetVolume.getTargetValue() != 1.0f)
    {
        wetSamples.multiplyBy (wetVolume.getTargetValue());
    }

    const auto capacity = (std::uint64_t) lentBlock.getNumSamples();
    if (capacity == 0)
        return;

    const auto n = std::min (storedCount, (std::uint64_t) wetSamples.getNumSamples());
    if (n == 0)
        return;

    const auto first = std::min (n, capacity - readPosition);
    const auto second = n - first;
    const auto channels = std::min (lentBlock.getNumChannels(), wetSamples.getNumChannels());

    // One dry gain per frame, advanced once per stored sample even without channels.
    const auto addPart = [&] (size_t ringOffset, size_t wetOffset, size_t length)
    {
        if (! dryVolume.isSmoothing())
        {
            const float gain = dryVolume.getTargetValue();
            for (size_t ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::addWithMultiply (wetSamples.getChannelPointer (ch) + wetOffset,
                                                              lentBlock.getChannelPointer (ch) + ringOffset,
                                                              gain,
                                                              (int) length);
            return;
        }

        dryVolume.forEachChannel (channels, (int) length, [&] (size_t ch)
        {
            float* wet = wetSamples.getChannelPointer (ch) + wetOffset;
            const float* dry = lentBlock.getChannelPointer (ch) + ringOffset;
            return [wet, dry] (int i, float gain) { wet[i] += dry[i] * gain; };
        });
    };

    addPart ((size_t) readPosition, 0, (size_t) first);
    addPart (0, (size_t) first, (size_t) second);

    storedCount -= n;
    readPosition = advanced (readPosition, n, capacity);
}
