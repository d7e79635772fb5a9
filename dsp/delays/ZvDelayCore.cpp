// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvDelayCore.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int highPassCurve = 26; // 20 .. 1200 Hz
constexpr int lowPassCurve = 32;  // 500 .. 20000 Hz
constexpr int mixCurve = 16;      // x^1.8
constexpr double smootherHz = 0.6;
constexpr double rampSeconds = 0.001;

float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

// G = g / (1 + g), g = tan (pi fc / fs), of the topology-preserving one-pole.
float onePoleCoefficient (double hz, double rate) noexcept
{
    const double g = std::tan (juce::MathConstants<double>::pi * hz / rate);
    return (float) (g / (1.0 + g));
}
} // namespace

ZvDelayCore::ZvDelayCore()
{
    line.enableGrowth();
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    mixer.setWetMixProportion (0.3f);
    feedbackRamp.setCurrentAndTargetValue (0.3f);
    highPassRamp.setCurrentAndTargetValue (0.0f);
    lowPassRamp.setCurrentAndTargetValue (0.8f);
}

void ZvDelayCore::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    // The line is sized for 120 BPM and grows up to the longest synced time at the slowest
    // tempo; 128 samples of head-room as the reads are held 16 below the length the tempo
    // allows.
    const int longest = juce::jmax ((int) std::lround ((double) sampleRate * (double) delaytime::longestSeconds), 2048);
    const int at120 = juce::jmax ((int) std::lround ((double) sampleRate * (double) delaytime::maxSecondsAt (120.0f)), 2048);
    line.prepare (numChannels, juce::jmin (longest, at120 + at120 / 4) + 128, longest + 128);
    reverse.prepare (own);

    timeBlock.setSize (maxChannels, maxBlock, false, false, true);
    timeBlock.clear();
    readWhole.assign ((size_t) maxChannels * (size_t) maxBlock, 0);
    readFrac.setSize (maxChannels, maxBlock, false, true, true);
    loopScratch.setSize (3, maxBlock + 1, false, true, true);
    smootherCoefficient = onePoleCoefficient (smootherHz, spec.sampleRate);

    mixer.prepare (own);
    dryStore.setSize (numChannels, maxBlock, false, false, true);
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
    mixer.setWetMixProportion (0.3f);

    ducker.prepare (own);
    outputGain.prepare (own);
    outputGain.setRampDurationSeconds (0.01);

    highPassHz = 20.0f;
    lowPassHz = 12000.0f;
    hpCoefficient = onePoleCoefficient (dspcore::safeCutoff (highPassHz, spec.sampleRate), spec.sampleRate);
    lpCoefficient = onePoleCoefficient (dspcore::safeCutoff (lowPassHz, spec.sampleRate), spec.sampleRate);
    appliedCutoffs = { -1.0f, -1.0f };
    duckerAtRest = false;

    const int steps = (int) std::floor (rampSeconds * spec.sampleRate);
    for (auto* r : { &feedbackRamp, &highPassRamp, &lowPassRamp })
    {
        r->reset (steps);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }

    tempoSet = 0.0f; // worked out again at this rate
    setTempo (120.0f);
    prepared = true;
    reset();
}

void ZvDelayCore::reset()
{
    line.reset();
    mixer.reset();
    reverse.reset();
    reverseActive = false;
    outputGain.reset();
    ducker.reset();
    feedbackSample.fill (0.0f);
    hpState.fill (0.0f);
    lpState.fill (0.0f);
    timeBlock.clear();
    smootherState[0] = sampleRate * timeLeft;
    smootherState[1] = sampleRate * timeRight;
    // The next block's times are taken as they are, not glided to.
    timeSnap = true;
}

void ZvDelayCore::setTempo (float bpm) noexcept
{
    // Set every block; the line is looked at before each block anyway (updateLine).
    if (bpm == tempoSet)
        return;
    tempoSet = bpm;
    maxTimeSeconds = delaytime::maxSecondsAt (bpm);
    const int n = juce::jmax ((int) std::lround ((double) sampleRate * (double) maxTimeSeconds), 2048);
    reachSamples = n - 16;
    updateLine();
}

void ZvDelayCore::updateLine() noexcept
{
    if (prepared)
        line.reserve (reachSamples, offline);
    maxDelaySamples = (float) juce::jmin (reachSamples, line.getMaximumDelay());
}

void ZvDelayCore::setTimes (float leftSeconds, float rightSeconds, bool snap) noexcept
{
    timeLeft = juce::jlimit (0.0f, maxTimeSeconds, finiteOr (leftSeconds, 0.0f));
    timeRight = juce::jlimit (0.0f, maxTimeSeconds, finiteOr (rightSeconds, 0.0f));
    timeSnap = timeSnap || snap;
}

void ZvDelayCore::setFeedback (float x) noexcept
{
    feedbackRamp.setTargetValue (juce::jlimit (0.00001f, 1.0f, finiteOr (x, 0.0f)));
}

void ZvDelayCore::setFilters (float highPass, float lowPass) noexcept
{
    const float hp = juce::jlimit (0.00001f, 0.999999f, finiteOr (highPass, 0.0f));
    const float lp = juce::jlimit (0.00001f, 0.999999f, finiteOr (lowPass, 1.0f));
    // Set every block: where both knobs stand at the cutoffs in force, nothing moves.
    // (The coefficients are for the ramps' cutoffs once a first call since prepare applied them.)
    if (appliedCutoffs[0] >= 0.0f && hp == highPassRamp.getTargetValue() && lp == lowPassRamp.getTargetValue()
        && ! highPassRamp.isSmoothing() && ! lowPassRamp.isSmoothing())
        return;
    highPassRamp.setTargetValue (hp);
    lowPassRamp.setTargetValue (lp);
    highPassHz = sharedTable->curve (highPassCurve) (juce::jlimit (0.00001f, 0.999999f, highPassRamp.getNextValue()));
    lowPassHz = sharedTable->curve (lowPassCurve) (juce::jlimit (0.00001f, 0.999999f, lowPassRamp.getNextValue()));
    applyCutoffs();
}

void ZvDelayCore::applyCutoffs() noexcept
{
    // Set once a block: worked out again only where a cutoff moved.
    if (highPassHz == appliedCutoffs[0] && lowPassHz == appliedCutoffs[1])
        return;
    const double rate = (double) sampleRate;
    hpCoefficient = onePoleCoefficient (dspcore::safeCutoff (highPassHz, rate), rate);
    lpCoefficient = onePoleCoefficient (dspcore::safeCutoff (lowPassHz, rate), rate);
    appliedCutoffs = { highPassHz, lowPassHz };
}

void ZvDelayCore::setMix (float x) noexcept
{
    const float v = juce::jlimit (0.000001f, 0.9999999f, finiteOr (x, 0.0f));
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, sharedTable->curve (mixCurve) (v)));
}

void ZvDelayCore::setGain (float x) noexcept
{
    const float v = juce::jlimit (0.000001f, 1.0f, finiteOr (x, 0.5f));
    // Set every block: the power of ten only where the knob moved (the same target again
    // leaves the ramp as it is).
    if (v == gainKnob)
        return;
    gainKnob = v;
    outputGain.setGainDecibels (24.0f * v - 12.0f);
}

void ZvDelayCore::setDucking (float amount, float release) noexcept
{
    duckingActive = std::isfinite (amount) && amount > 0.0f;
    if (! duckingActive)
        return;
    ducker.setSensitivity (juce::jlimit (0.0f, 1.0f, amount));
    ducker.setRelease (std::isfinite (release) ? juce::jlimit (0.0f, 1.0f, release) : 0.5f);
}

void ZvDelayCore::muteWet() noexcept { mixer.setWetMixProportion (0.0f); }

void ZvDelayCore::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

void ZvDelayCore::smoothTimes (int n) noexcept
{
    const float targets[maxChannels] = { sampleRate * timeLeft, sampleRate * timeRight };
    for (int c = 0; c < maxChannels; ++c)
    {
        float* t = timeBlock.getWritePointer (c);
        const float target = targets[c];
        if (timeSnap)
        {
            smootherState[(size_t) c] = target;
            juce::FloatVectorOperations::fill (t, target, n);
            continue;
        }
        // One-pole low-pass at 0.6 Hz: a changed time glides, like a tape's speed.
        float s = smootherState[(size_t) c];
        const float g = smootherCoefficient;
        {
            // Settled (a step leaves the state as it was): every step of the block gives
            // the same value.
            const float v = (target - s) * g;
            const float y = s + v;
            if (y + v == s)
            {
                juce::FloatVectorOperations::fill (t, y, n);
                continue;
            }
        }
        for (int i = 0; i < n; ++i)
        {
            const float v = (target - s) * g;
            const float y = s + v;
            s = y + v;
            t[i] = y;
        }
        smootherState[(size_t) c] = s;
    }
    timeSnap = false;
}

void ZvDelayCore::placeReads (int n, int channels) noexcept
{
    // What DelayRing::read does with the time, over the block at once (it vectorises).
    const float maxDelay = maxDelaySamples;
    const float lineMax = (float) line.getMaximumDelay();
    for (int c = 0; c < channels; ++c)
    {
        const float* t = timeBlock.getReadPointer (c);
        int* whole = readWhole.data() + (size_t) c * (size_t) maxBlock;
        float* frac = readFrac.getWritePointer (c);
        // The delays lie in 0 .. lineMax, so the whole parts of the least and the most are
        // the least and the most whole part.
        float least = lineMax, most = 0.0f;
        int i = 0;
#if defined(__SSE2__)
        // Four at a time, with the very tests of the loop below (min and max give their
        // second operand for a NaN or a tie).
        const __m128 maxV = _mm_set1_ps (maxDelay), lineV = _mm_set1_ps (lineMax), zero = _mm_setzero_ps();
        __m128 leastV = lineV, mostV = zero;
        for (; i + 4 <= n; i += 4)
        {
            __m128 d = _mm_min_ps (maxV, _mm_loadu_ps (t + i));
            d = _mm_and_ps (_mm_cmpge_ps (d, zero), d);
            d = _mm_min_ps (d, lineV);
            const __m128i w = _mm_cvttps_epi32 (d);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (whole + i), w);
            _mm_storeu_ps (frac + i, _mm_sub_ps (d, _mm_cvtepi32_ps (w)));
            leastV = _mm_min_ps (leastV, d);
            mostV = _mm_max_ps (mostV, d);
        }
        alignas (16) float lanes[8];
        _mm_store_ps (lanes, leastV);
        _mm_store_ps (lanes + 4, mostV);
        for (int k = 0; k < 4; ++k)
        {
            least = juce::jmin (least, lanes[k]);
            most = juce::jmax (most, lanes[4 + k]);
        }
#endif
        for (; i < n; ++i)
        {
            float d = juce::jmin (t[i], maxDelay);
            d = d >= 0.0f ? d : 0.0f;
            d = d > lineMax ? lineMax : d;
            const int w = (int) d;
            whole[i] = w;
            frac[i] = d - (float) w;
            least = juce::jmin (least, d);
            most = juce::jmax (most, d);
        }
        furthest[(size_t) c] = (int) most;
        // Bounds of i - whole over the block, a little wide where the delay moves.
        farthestRead[(size_t) c] = -(int) most;
        nearestRead[(size_t) c] = n - 1 - (int) least;
    }
}

float ZvDelayCore::pushFed (DelayRing::Cursor& ring, float* x, const float* low, float memory, float fb, int n,
                            bool wetOut) noexcept
{
    float* m = loopScratch.getWritePointer (2);
    m[0] = memory;
    int i = 0;
#if defined(__SSE2__)
    const __m128 fbV = _mm_set1_ps (fb);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (m + 1 + i, delaytime::saturate (_mm_mul_ps (_mm_loadu_ps (low + i), fbV)));
#endif
    for (; i < n; ++i)
        m[1 + i] = delaytime::saturate (low[i] * fb);
    float* to = ring.take (n);
    i = 0;
#if defined(__SSE2__)
    // bounded () four at a time: |v| < 1e6 keeps v, anything else (a NaN too) gives 0.
    const __m128 limit = _mm_set1_ps (1.0e6f), magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_add_ps (_mm_loadu_ps (x + i), _mm_loadu_ps (m + i));
        _mm_storeu_ps (to + i, _mm_and_ps (_mm_cmplt_ps (_mm_and_ps (v, magnitude), limit), v));
        if (wetOut)
            _mm_storeu_ps (x + i, _mm_loadu_ps (low + i));
    }
#endif
    for (; i < n; ++i)
    {
        to[i] = bounded (x[i] + m[i]);
        if (wetOut)
            x[i] = low[i];
    }
    return m[n];
}

void ZvDelayCore::endBlock (juce::dsp::AudioBlock<float> block) noexcept
{
    // juce's Gain works out a gain per sample even while it holds still; then its every
    // sample is the target: one multiply by it, or none at unity, gives the same values.
    if (outputGain.isSmoothing())
        outputGain.process (juce::dsp::ProcessContextReplacing<float> (block));
    else if (const float g = outputGain.getGainLinear(); g != 1.0f)
        block.multiplyBy (g);
    if (duckingActive)
    {
        ducker.applyGain (block);
        duckerAtRest = false;
    }
    else if (! duckerAtRest)
    {
        ducker.reset();
        duckerAtRest = true;
    }
    mixer.mixWetSamples (block);
}

void ZvDelayCore::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;
    processWith (
        context, [] (juce::dsp::AudioBlock<float>&, int) noexcept {}, &passStep,
        [] (juce::dsp::AudioBlock<float>&, int) noexcept {});
}
