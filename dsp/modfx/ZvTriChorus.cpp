// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvTriChorus.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Guards the stored settings and ramp targets, since clamping alone would let a NaN pass.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

ZvTriChorus::ZvTriChorus()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;
    // Starts at 0 and peaks at 1 half a cycle in.
    shapes[centre].initialise ([] (float p) { return 0.5f * std::sin (twoPi * (p - 0.25f)) + 0.5f; }, 0.0f, 1.0f);
    // Equals 1 - |cos (pi p)|, so it also runs from 0 to a peak at 0.5, but with a sharp tip:
    // phase 0.25 gives about 0.29 where the centre voice has 0.5.
    shapes[left].initialise ([] (float p) { return 1.0f - std::abs (std::sin (pi * (p + 0.5f))); }, 0.0f, 1.0f);
    // A triangle a third of a cycle ahead.
    shapes[right].initialise (
        [] (float p)
        {
            // Phase 0 gives q = 0.667 and an output of about 0.67; the trough falls near phase
            // 0.333 and the peak near 0.833, away from the other two voices' peak.
            const float q = p + 0.666666f;
            return 1.0f - 2.0f * std::abs ((q - std::floor (q)) - 0.5f);
        },
        0.0f,
        1.0f);

    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
}

void ZvTriChorus::setVoiceDepths (float leftDepth, float rightDepth, float centreDepth) noexcept
{
    depths[left] = juce::jlimit (0.0f, 1.0f, finiteOr (leftDepth, 0.0f));
    depths[right] = juce::jlimit (0.0f, 1.0f, finiteOr (rightDepth, 0.0f));
    depths[centre] = juce::jlimit (0.0f, 1.0f, finiteOr (centreDepth, 0.0f));
    updateParameters();
}

void ZvTriChorus::setRate (float hz) noexcept
{
    rate = finiteOr (hz, 0.1f);
    updateParameters();
}

void ZvTriChorus::setMix (float x) noexcept
{
    wetMix = finiteOr (x, 0.0f);
    updateParameters();
}

void ZvTriChorus::setStereo (float x) noexcept { stereoRamp.setTargetValue (finiteOr (x, 0.0f)); }

void ZvTriChorus::setShape (int index) noexcept { shape = juce::jlimit (0, 1, index); }

void ZvTriChorus::setHighPass (float x) noexcept
{
    hpCutoff = sharedTable->curve (modfx::hpCutoffCurveIndex) (x);
    applyCutoffs();
}

void ZvTriChorus::setLowPass (float x) noexcept
{
    lpCutoff = sharedTable->curve (modfx::lpCutoffCurveIndex) (x);
    applyCutoffs();
}

// hpCutoff and lpCutoff keep the curve's own values; only what the filters receive is fitted to
// the sample rate.
void ZvTriChorus::applyCutoffs() noexcept
{
    highPass.setCutoffFrequency (dspcore::safeCutoff (hpCutoff, sampleRate));
    lowPass.setCutoffFrequency (dspcore::safeCutoff (lpCutoff, sampleRate));
}

// Lets the owner supply the dry storage. The block does not own its memory, so that memory must
// outlive its use here. A block that is too small, or one offered before prepare(), is ignored.
// prepare() points the mixer back at dryStore, so call this again after each prepare().
void ZvTriChorus::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && block.getNumChannels() >= 2 && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

// Pushes the stored settings into the phasor, ramps and mixer. Setters call it after changing a
// field, so repeated calls with unchanged fields must stay harmless.
void ZvTriChorus::updateParameters() noexcept
{
    phasor.setRate (finiteOr (rate, 0.1f));
    for (int v = 0; v < numVoices; ++v)
    {
        depthRamp[(size_t) v].setTargetValue (depths[(size_t) v]);
        baseDelayRamp[(size_t) v].setTargetValue (baseDelayMs);
    }
    // The setting is halved: a wetMix of 1 gives a wet proportion of 0.5, and it takes 2 to reach
    // fully wet.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, 0.5f * finiteOr (wetMix, 0.0f)));
}

void ZvTriChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    samplesPerMs = sampleRate / 1000.0f;
    maxBlock = (int) spec.maximumBlockSize;

    phasor.prepare (spec);
    phasor.increment.reset ((int) std::floor (0.005 * (double) phasor.sampleRate));

    // Filters and mixer are set up for two channels whatever the spec says, matching the stereo
    // check in process().
    const juce::dsp::ProcessSpec stereo { spec.sampleRate, spec.maximumBlockSize, 2 };
    highPass.prepare (stereo);
    lowPass.prepare (stereo);
    // The filters go back to wide open here, so cutoffs chosen earlier have to be set again after
    // prepare().
    hpCutoff = 20.0f;
    lpCutoff = 20000.0f;
    applyCutoffs();

    // The delay line has one channel per voice, not per audio channel.
    delayLine.prepare ({ spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numVoices });
    mixer.prepare (stereo);
    dryStore.setSize (2, juce::jmax (1, maxBlock), false, false, true);
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));

    modBuffer.setSize (numVoices, juce::jmax (1, maxBlock), false, false, true);
    monoBuffer.setSize (1, juce::jmax (1, maxBlock), false, true, true);

    // These ramps step once per sample, so 55 ms is 2425 steps at 44.1 kHz.
    const int steps = (int) std::floor (0.055 * spec.sampleRate);
    for (int v = 0; v < numVoices; ++v)
    {
        baseDelayRamp[(size_t) v].reset (steps);
        depthRamp[(size_t) v].reset (steps);
    }

    prepared = true;
    // Targets first, then reset(), which snaps the ramps to them; in the other order the first
    // blocks would glide in from older values.
    updateParameters();
    reset();
}

void ZvTriChorus::reset()
{
    delayLine.reset();
    mixer.reset();
    phasor.reset();
    for (int v = 0; v < numVoices; ++v)
    {
        baseDelayRamp[(size_t) v].setCurrentAndTargetValue (baseDelayRamp[(size_t) v].getTargetValue());
        depthRamp[(size_t) v].setCurrentAndTargetValue (depthRamp[(size_t) v].getTargetValue());
    }
    stereoRamp.reset ((int) std::floor (0.0001 * (double) sampleRate));
    highPass.reset();
    lowPass.reset();
}

void ZvTriChorus::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& whole = context.getOutputBlock();
    if (context.isBypassed || ! prepared || whole.getNumChannels() != 2)
        return;

    // The mono, modulation and dry buffers hold maxBlock samples, so n must not exceed that.
    const int n = juce::jmin ((int) whole.getNumSamples(), maxBlock);
    if (n <= 0)
        return;

    auto block = whole.getSubBlock (0, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> own (block);

    // Taken before the filters, so the dry part of the blend stays unfiltered.
    mixer.pushDrySamples (block);
    TptOnePole::processCascade (highPass, lowPass, own);

    float* l = block.getChannelPointer (0);
    float* r = block.getChannelPointer (1);
    float* mono = monoBuffer.getWritePointer (0);
    // The centre voice's input has to be summed now, because the voice loop overwrites l and r
    // with their delayed signals.
    for (int i = 0; i < n; ++i)
        mono[i] = 0.7f * (l[i] + r[i]);

    juce::dsp::AudioBlock<float> mod (modBuffer);
    phasor.render (mod, n);
    // Each voice bends the phase with its own shape in place, so all copies must be made before
    // the first lookup.
    for (int v = 1; v < numVoices; ++v)
        modBuffer.copyFrom (v, 0, modBuffer, 0, 0, n);

    for (int v = 0; v < numVoices; ++v)
    {
        float* m = modBuffer.getWritePointer (v);
        shapes[(size_t) v].process (m, m, (size_t) n);
        auto& ramp = depthRamp[(size_t) v];
        if (ramp.isSmoothing())
            for (int i = 0; i < n; ++i)
                m[i] *= ramp.getNextValue();
        else
            juce::FloatVectorOperations::multiply (m, ramp.getCurrentValue(), n);
    }

    // The stereo ramp runs with the block; nothing reads it.
    stereoRamp.skip (n);

    // The order has to match the voice indices, since v also selects the shape, depth, ramp, ring
    // and read offset.
    float* io[numVoices] = { mono, l, r };
    for (int v = 0; v < numVoices; ++v)
    {
        const float* m = modBuffer.getReadPointer (v);
        auto baseRamp = baseDelayRamp[(size_t) v]; // ramp and ring in locals for the loop
        auto ring = delayLine.ring (v);
        const float offset = readOffsets[(size_t) v];
        const float perMs = samplesPerMs;
        float* x = io[v];
        const float top = (float) maxDelaySamples;
        if (baseRamp.isSmoothing())
            for (int i = 0; i < n; ++i)
            {
                // Sweep and base add up in ms, are held to at least 1 ms, and only then become
                // samples: at 44.1 kHz a sum of 0.4 ms counts as 44.1 samples before the voice's
                // offset. The outer limit keeps the read inside the delay line.
                const float delay = juce::jlimit (0.0f, top, juce::jmax (sweepMs * m[i] + baseRamp.getNextValue(), 1.0f) * perMs + offset);
                ring.push (x[i]);
                x[i] = ring.pop (delay);
            }
        else
        {
            // A steady base delay: the same values without a ramp step per sample.
            const float base = baseRamp.getTargetValue();
#if defined(__SSE2__)
            // The delays four at a time first: max (c, v) and min (c, v) in this operand
            // order pick as jmax (v, c), jmin (v, c) and jlimit do, a NaN included.
            float* delays = modBuffer.getWritePointer (v);
            // The delays replace the modulation values in modBuffer, which are not needed again in
            // this block.
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                __m128 d = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (sweepMs), _mm_loadu_ps (delays + i)), _mm_set1_ps (base));
                d = _mm_add_ps (_mm_mul_ps (_mm_max_ps (_mm_set1_ps (1.0f), d), _mm_set1_ps (perMs)), _mm_set1_ps (offset));
                _mm_storeu_ps (delays + i, _mm_max_ps (_mm_setzero_ps(), _mm_min_ps (_mm_set1_ps (top), d)));
            }
            // Finishes what the groups of four leave over: with n = 10, samples 8 and 9.
            for (; i < n; ++i)
                delays[i] = juce::jlimit (0.0f, top, juce::jmax (sweepMs * delays[i] + base, 1.0f) * perMs + offset);
            // This part stays one sample at a time because each push changes the ring that the
            // next pop reads.
            for (i = 0; i < n; ++i)
            {
                ring.push (x[i]);
                x[i] = ring.pop (delays[i]);
            }
#else
            for (int i = 0; i < n; ++i)
            {
                const float delay = juce::jlimit (0.0f, top, juce::jmax (sweepMs * m[i] + base, 1.0f) * perMs + offset);
                ring.push (x[i]);
                x[i] = ring.pop (delay);
            }
#endif
        }
        // The loop worked on local copies, so ring and ramp are written back; otherwise the next
        // block would resume from this block's starting state.
        delayLine.commit (v, ring);
        baseDelayRamp[(size_t) v] = baseRamp;
    }

    for (int i = 0; i < n; ++i)
    {
        // mono now holds the delayed centre voice, which goes equally to both sides; 0.71 offsets
        // the level gained by adding two voices.
        l[i] = 0.71f * (l[i] + mono[i]);
        r[i] = 0.71f * (r[i] + mono[i]);
    }

    mixer.mixWetSamples (block);

    highPass.snapToZero();
    lowPass.snapToZero();
}
