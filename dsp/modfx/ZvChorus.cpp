// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvChorus.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace modfx
{
// Runs a block through a high- and a low-pass, a modulated delay line with negative feedback and a
// dry/wet mixer. Most setters store a cleaned value that updateParameters moves into ramps, which
// process then uses up; prepare has to come first, as process returns at once without it. The LFO
// is rendered into modBuffer, shaped, scaled by depth and turned into a delay time there. With
// SSE2, stereo blocks whose base delay and feedback are steady take one loop over filters and
// lines; other blocks are filtered first and then handled channel by channel.
float chorusRateHz (float v) noexcept
{
    // The exponential keeps much of the range slow: v = 0.5 gives (8 - 1) / 63 * 2.9 + 0.1, about
    // 0.42 Hz.
    return (std::pow (64.0f, v) - 1.0f) / 63.0f * 2.9f + 0.1f;
}

} // namespace modfx

namespace
{
// A setting that is no number would reach the delay line's index arithmetic.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

// The result is a multiple of four and at least 4: 0 gives 4, 5 gives 8 and 512 stays 512.
int roundUpToFour (int n) noexcept { return (juce::jmax (1, n) + 3) & ~3; }
} // namespace

ZvChorus::ZvChorus()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;
    // Raised sine starting at its minimum; a peaked curve with a flat start.
    shapes[0].initialise ([] (float p) { return 0.5f * std::sin (twoPi * (p - 0.25f)) + 0.5f; }, 0.0f, 1.0f);
    // Both curves go from 0 at p = 0 to 1 at p = 0.5 and back. At p = 0.25 the sine stands at 0.5,
    // this one only at about 0.29.
    shapes[1].initialise ([] (float p) { return 1.0f - std::abs (std::sin (pi * (p + 0.5f))); }, 0.0f, 1.0f);

    phasor.rampSeconds = 0.04f;
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
}

void ZvChorus::setRate (float hz) noexcept
{
    rate = finiteOr (hz, 0.1f);
    updateParameters();
}

void ZvChorus::setDelay (float ms) noexcept { baseDelayMs = juce::jlimit (1.0f, 100.0f, finiteOr (ms, 1.0f)); }

void ZvChorus::setDepth (float x) noexcept
{
    // Maps 0..1 to 0.01..0.99, so this setter leaves a trace of sweep even at 0.
    depth = 0.98f * juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f)) + 0.01f;
    updateParameters();
}

void ZvChorus::setFeedback (float x) noexcept
{
    const float v = juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f));
    // Squaring gives finer steps at the low end: 0.5 becomes 0.225. The ceiling of 0.9 keeps the
    // loop gain below 1, which matters because nothing in this loop saturates.
    feedbackGain = 0.9f * v * v;
    updateParameters();
}

void ZvChorus::setStereo (float x) noexcept
{
    // Goes straight to the phasor and needs no updateParameters. Full width is 0.5 of a cycle,
    // which puts the two channels in opposite phase.
    phasor.stereoOffset.setTargetValue (0.5f * juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f)));
}

void ZvChorus::setMix (float x) noexcept
{
    // The setter ends at an even mix, 1 giving 0.5. An owner that writes wetProportion itself can
    // reach 1, since updateParameters clamps to the wider range.
    wetProportion = juce::jlimit (0.0f, 0.5f, 0.5f * finiteOr (x, 0.0f));
    updateParameters();
}

void ZvChorus::setShape (int index) noexcept { shape = juce::jlimit (0, (int) shapes.size() - 1, index); }

void ZvChorus::setHighPass (float x) noexcept
{
    // The curve's own value is kept and applyCutoffs limits it on the way to the filter, so the
    // getter reports the unlimited cutoff.
    hpCutoff = sharedTable->curve (modfx::hpCutoffCurveIndex) (x);
    applyCutoffs();
}

void ZvChorus::setLowPass (float x) noexcept
{
    lpCutoff = sharedTable->curve (modfx::lpCutoffCurveIndex) (x);
    applyCutoffs();
}

void ZvChorus::applyCutoffs() noexcept
{
    highPass.setCutoffFrequency (dspcore::safeCutoff (hpCutoff, sampleRate));
    lowPass.setCutoffFrequency (dspcore::safeCutoff (lpCutoff, sampleRate));
}

void ZvChorus::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // prepare installs the core's own store again, so a shared block has to be handed over after
    // each prepare.
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

// Clamps and checks again what the setters have limited already, because an owner can write the
// public fields directly.
void ZvChorus::updateParameters() noexcept
{
    phasor.setRate (finiteOr (rate, 0.1f));
    depthRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (depth, 0.0f)) * 0.99999f);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, finiteOr (wetProportion, 0.0f)));
    const float delayMs = juce::jlimit (1.0f, 100.0f, finiteOr (baseDelayMs, 1.0f));
    const float fb = juce::jlimit (0.0f, 0.9f, finiteOr (feedbackGain, 0.0f));
    for (size_t ch = 0; ch < 2; ++ch)
    {
        baseDelayRamp[ch].setTargetValue (delayMs);
        feedbackRamp[ch].setTargetValue (fb);
    }
}

void ZvChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    samplesPerMs = sampleRate / 1000.0f;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    phasor.rampSeconds = 0.04f;
    phasor.prepare (spec);
    phasor.increment.reset ((int) std::floor (0.04 * spec.sampleRate));

    const juce::dsp::ProcessSpec own { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };
    highPass.prepare (own);
    lowPass.prepare (own);
    // Each prepare puts the cutoffs back to 20 Hz and 20 kHz, so an owner has to send its filter
    // settings again afterwards.
    hpCutoff = 20.0f;
    lpCutoff = 20000.0f;
    applyCutoffs();

    delayLine.prepare (own);
    mixer.prepare (own);
    // Resizing can move the memory, so the mixer is given its block only after this.
    dryStore.setSize (numChannels, juce::jmax (1, maxBlock), false, false, true);
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));

    const int modLength = roundUpToFour (maxBlock);
    // Two rows even for mono, because the phasor renders into a stereo block.
    if (modBuffer.getNumSamples() != modLength)
        modBuffer.setSize (2, modLength);

    prepared = true;
    // Targets first, then reset: resetting a SmoothedValue makes it jump to its target, so
    // playback starts at the settings instead of gliding towards them.
    updateParameters();
    reset();
}

void ZvChorus::reset()
{
    feedbackMemory.fill (0.0f);
    delayLine.reset();
    mixer.reset();
    phasor.reset();

    // Ramp length in samples for 50 ms, 2400 at 48 kHz.
    const int steps = (int) std::floor (0.05 * (double) sampleRate);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        baseDelayRamp[ch].reset (steps);
        feedbackRamp[ch].reset (steps);
    }
    depthRamp.reset (steps);

    highPass.reset();
    lowPass.reset();
}

void ZvChorus::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (context.isBypassed || ! prepared)
        return;

    auto& whole = context.getOutputBlock();
    // The dry store and modBuffer were sized in prepare, so length and channel count are held to
    // what they can take.
    const int n = juce::jmin ((int) whole.getNumSamples(), maxBlock);
    const int channels = juce::jmin ((int) whole.getNumChannels(), numChannels);
    if (n <= 0 || channels <= 0)
        return;

    auto block = whole.getSubsetChannelBlock (0, (size_t) channels).getSubBlock (0, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> own (block);

    // Filters and lines overwrite the block in place, so the dry signal has to be taken before
    // them.
    mixer.pushDrySamples (block);

    // Depth is left out of this test because its ramp is already worked into modBuffer before the
    // line loops start.
    bool steady = true;
    for (int ch = 0; ch < channels; ++ch)
        steady = steady && ! baseDelayRamp[(size_t) ch].isSmoothing() && ! feedbackRamp[(size_t) ch].isSmoothing();
#if defined(__SSE2__)
    // Two steady channels run the filters and both lines in one pass, where the filters'
    // latency-bound recursions overlap the lines' work.
    const bool together = steady && channels == 2;
#else
    const bool together = false;
#endif
    // The combined loop filters for itself; running the cascade here as well would filter the
    // block twice.
    if (! together)
        TptOnePole::processCascade (highPass, lowPass, own);

    juce::dsp::AudioBlock<float> mod (modBuffer);
    phasor.render (mod, n);

    const auto& curve = shapes[(size_t) shape];
    for (int ch = 0; ch < channels; ++ch)
    {
        float* m = modBuffer.getWritePointer (ch);
        curve.process (m, m, (size_t) n);
    }

    // One ramp serves both channels, so it advances once per sample outside the channel loop. A
    // step per channel would finish it in half the time.
    if (depthRamp.isSmoothing())
        for (int i = 0; i < n; ++i)
        {
            const float d = depthRamp.getNextValue();
            for (int ch = 0; ch < channels; ++ch)
                modBuffer.getWritePointer (ch)[i] *= d;
        }
    else
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::multiply (modBuffer.getWritePointer (ch), depthRamp.getTargetValue(), n);

    const float perMs = samplesPerMs;
    // One sample through a channel's line: the echo subtracted at its input.
    const auto line = [] (FastDelayLine::Ring& ring, float& memory, float in, float delay, float feedback) noexcept
    {
        // memory holds the previous output already scaled by the feedback, so the echo enters one
        // sample late. With the later gain of 1.1 the wet signal comes to 1.265 y + 0.165 in.
        ring.push (in - memory);
        const float y = ring.pop (delay);
        memory = y * feedback;
        return 1.15f * y + 0.15f * in;
    };
#if defined(__SSE2__)
    // A steady channel's delays in samples, four at a time, in place of its sweep (the
    // per-sample step's clamps: max (c, v) and min (c, v) in this operand order pick as
    // jmax (v, c) and jmin (v, c) do, a NaN included).
    const auto steadyDelays = [&] (int ch) noexcept
    {
        // Overwrites the sweep with delays in samples, so it may run only once per channel and
        // block. A sweep value of 0.5 over a 7 ms base gives 9.5 ms, or 456 samples at 48 kHz.
        float* delays = modBuffer.getWritePointer (ch);
        const float base = baseDelayRamp[(size_t) ch].getTargetValue();
        // A 100 ms base with full depth comes to about 104.95 ms, some 5037 samples at 48 kHz, so
        // this limit can take effect at ordinary rates.
        const float top = (float) maxDelaySamples;
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 ms = _mm_max_ps (_mm_set1_ps (1.0f),
                                          _mm_add_ps (_mm_mul_ps (_mm_set1_ps (sweepMs), _mm_loadu_ps (delays + i)), _mm_set1_ps (base)));
            _mm_storeu_ps (delays + i, _mm_min_ps (_mm_set1_ps (top), _mm_mul_ps (ms, _mm_set1_ps (perMs))));
        }
        for (; i < n; ++i)
            delays[i] = juce::jmin (juce::jmax (sweepMs * delays[i] + base, 1.0f) * perMs, top);
        return delays;
    };
    if (together)
    {
        const float* d0 = steadyDelays (0);
        const float* d1 = steadyDelays (1);
        float* x0 = block.getChannelPointer (0);
        float* x1 = block.getChannelPointer (1);
        auto ring0 = delayLine.ring (0), ring1 = delayLine.ring (1);
        float memory0 = feedbackMemory[0], memory1 = feedbackMemory[1];
        const float fb0 = feedbackRamp[0].getTargetValue(), fb1 = feedbackRamp[1].getTargetValue();
        // Each filtered pair goes straight into the two lines. The base delay and feedback ramps
        // are not written back afterwards, because a steady ramp has nothing to advance.
        TptOnePole::processCascade (highPass, lowPass, x0, x1, n, [&] (int i, float left, float right)
        {
            x0[i] = line (ring0, memory0, left, d0[i], fb0);
            x1[i] = line (ring1, memory1, right, d1[i], fb1);
        });
        delayLine.commit (0, ring0);
        delayLine.commit (1, ring1);
        feedbackMemory[0] = dspcore::flushTiny (memory0);
        feedbackMemory[1] = dspcore::flushTiny (memory1);
    }
    else
#endif
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* m = modBuffer.getReadPointer (ch);
            float* x = block.getChannelPointer ((size_t) ch);
            // Ramps, ring and echo in locals for the loop.
            auto baseRamp = baseDelayRamp[(size_t) ch];
            auto fbRamp = feedbackRamp[(size_t) ch];
            auto ring = delayLine.ring (ch);
            float memory = feedbackMemory[(size_t) ch];

            const auto step = [&] (int i, float base, float feedback)
            {
                const float delayMs = juce::jmax (sweepMs * m[i] + base, 1.0f);
                // Past about 200 kHz the longest delays exceed the line; clamp here as the line would.
                const float delay = juce::jmin (delayMs * perMs, (float) maxDelaySamples);
                x[i] = line (ring, memory, x[i], delay, feedback);
            };
            if (baseRamp.isSmoothing() || fbRamp.isSmoothing())
                for (int i = 0; i < n; ++i)
                {
                    const float base = baseRamp.getNextValue();
                    step (i, base, fbRamp.getNextValue());
                }
            else
            {
                // Steady ramps: the same values without two ramp steps per sample.
                const float feedback = fbRamp.getTargetValue();
#if defined(__SSE2__)
                const float* delays = steadyDelays (ch);
                for (int i = 0; i < n; ++i)
                    x[i] = line (ring, memory, x[i], delays[i], feedback);
#else
                for (int i = 0; i < n; ++i)
                    step (i, baseRamp.getTargetValue(), feedback);
#endif
            }

            // Hands back what the loop kept in locals; otherwise the next block would start from
            // the old ring, ramps and echo.
            delayLine.commit (ch, ring);
            baseDelayRamp[(size_t) ch] = baseRamp;
            feedbackRamp[(size_t) ch] = fbRamp;
            feedbackMemory[(size_t) ch] = dspcore::flushTiny (memory);
        }

    block.multiplyBy (1.1f);
    mixer.mixWetSamples (block);

    // Rounds denormal filter states to zero, so that a decaying tail does not slow later blocks.
    highPass.snapToZero();
    lowPass.snapToZero();
}
