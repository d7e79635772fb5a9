// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvFlanger.h"

#include "dsp/blocks/FastTanh.h"
#include "dsp/blocks/CoreCommon.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Sweeps a short delay with a shaped LFO and feeds the filtered, saturated result back into the
// line. The owner writes the public settings and calls updateParameters, which sets ramp targets;
// process then passes pieces to processChunk. There modBuffer holds first the LFO phase, then the
// scaled sweep and last the delay in samples, so the order of those loops matters. The per-channel
// loop keeps ramp, ring and filters in locals and commits them at its end.
constexpr float twoPi = 6.2831853071795864f;

} // namespace

ZvFlanger::ZvFlanger()
{
    shapeTables[0].initialise ([] (float p) { return 0.5f * std::sin (twoPi * (p + 0.75f)) + 0.5f; }, 0.0f, 1.0f);
    // The exponent below 1 bulges the triangle upwards: p = 0.25 gives 0.5 to the power 0.7, about
    // 0.62, while the ends stay at 0 and the middle at 1.
    shapeTables[1].initialise ([] (float p) { return std::pow (1.0f - std::abs (2.0f * p - 1.0f), 0.7f); }, 0.0f, 1.0f);
    feedbackTable.initialise (
        [] (float x)
        {
            // Makes the control bipolar: 0 gives -0.95, 0.5 exactly 0, 0.75 about 0.58 and 1 gives
            // 0.95. The sign is taken out because a fractional power of a negative number is not a
            // real number.
            const float b = 2.0f * x - 1.0f;
            const float s = b > 0.0f ? 1.0f : (b < 0.0f ? -1.0f : 0.0f);
            return s * std::pow (std::abs (b), 0.7f) * 0.95f;
        },
        0.0f, 1.0f);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::squareRoot3dB);
}

void ZvFlanger::setHighPass (float hz) noexcept
{
    // The TPT coefficient takes tan (pi f / fs), which blows up towards Nyquist.
    highPassHz = dspcore::safeCutoff (hz, sampleRate);
    highPass.setCutoffFrequency (highPassHz);
}

void ZvFlanger::setLowPass (float hz) noexcept
{
    lowPassHz = dspcore::safeCutoff (hz, sampleRate);
    lowPass.setCutoffFrequency (lowPassHz);
}

void ZvFlanger::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Set before the cutoffs, which are limited against this rate.
    sampleRate = spec.sampleRate;
    samplesPerMs = (float) (sampleRate / 1000.0);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);
    const juce::dsp::ProcessSpec own { sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    phasor.prepare (own);

    highPass.prepare (own);
    lowPass.prepare (own);
    // Each prepare restores these two cutoffs, so an owner's own filter settings have to be sent
    // again afterwards.
    setHighPass (100.0f);
    setLowPass (14000.0f);

    delay.prepare (own);
    // Room for 0.3 s, 14400 samples at 48 kHz, and at least 64 samples.
    delay.setMaximumDelayInSamples (juce::jmax (64, (int) (0.3 * sampleRate)));

    mixer.prepare (own);
    modBuffer.setSize (maxChannels, maxBlock);

    // Has to precede reset, which makes the ramps jump to the targets set here.
    updateParameters();
    reset();
}

void ZvFlanger::reset()
{
    feedbackMemory.fill (0.0f);
    delay.reset();
    mixer.reset();
    phasor.reset();
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        baseDelayRamp[(size_t) ch].reset ((double) std::floor (0.055 * sampleRate), 1.0);
        feedbackRamp[(size_t) ch].reset ((double) std::floor (0.05 * sampleRate), 1.0);
    }
    depthRamp.reset ((double) std::floor (0.05 * sampleRate), 1.0);
    stereoRamp.reset ((double) std::floor (0.0001 * sampleRate), 1.0);
    highPass.reset();
    lowPass.reset();
}

void ZvFlanger::updateParameters() noexcept
{
    // The increment is in cycles per sample, so 1 Hz at 48 kHz is 1/48000. A negative rate runs
    // like a positive one.
    phasor.increment.setTargetValue (std::abs (rate) / (float) sampleRate);
    stereoRamp.setTargetValue (stereoTarget);
    // This ramp moves one step per call of updateParameters, not per sample; at 48 kHz it has four
    // steps.
    phasor.stereoOffset.setTargetValue (stereoRamp.getNextValue());
    depthRamp.setTargetValue (depth);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, wet));
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        baseDelayRamp[(size_t) ch].setTargetValue (baseDelayMs);
        feedbackRamp[(size_t) ch].setTargetValue (feedback);
    }
}

void ZvFlanger::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The chunk limits are passed along because modBuffer and the mixer are prepared for just that
    // many samples and channels.
    if (! dspcore::processInPieces (context, numChannels, maxBlock, [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); }))
        return;

    for (auto& m : feedbackMemory)
        m = dspcore::flushTiny (m);
    highPass.snapToZero();
    lowPass.snapToZero();
}

void ZvFlanger::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();

    // Taken before the loops below overwrite the block with the wet signal.
    mixer.pushDrySamples (block);

    juce::dsp::AudioBlock<float> mod (modBuffer);
    mod = mod.getSubBlock (0, (size_t) n);
    phasor.render (mod, n);

    const auto& curve = shapeTables[(size_t) juce::jlimit (0, numShapes - 1, shape)];
    // Ramps, ring and filter states in locals for the loops.
    float* m0 = modBuffer.getWritePointer (0);
    float* m1 = modBuffer.getWritePointer (1);
    // This local hides the depth setting; it is the ramp that leads there. One step per sample
    // serves both channels.
    auto depth = depthRamp;
    for (int i = 0; i < n; ++i)
    {
        const float d = depth.getNextValue();
        m0[i] = curve (m0[i]) * d;
        m1[i] = curve (m1[i]) * d;
    }
    depthRamp = depth;

    const float perMs = samplesPerMs;
    for (int ch = 0; ch < channels; ++ch)
    {
        float* m = modBuffer.getWritePointer (ch);
        auto baseRamp = baseDelayRamp[(size_t) ch];
        int i = 0;
#if defined(__SSE2__)
        // A steady base delay: four at a time, max (1, v) picking as jmax (v, 1) does.
        if (! baseRamp.isSmoothing())
            for (const __m128 base = _mm_set1_ps (baseRamp.getTargetValue()); i + 4 <= n; i += 4)
            {
                // The 1 ms floor applies before the conversion to samples. A sweep value of 0.25
                // over a 2 ms base gives 3.375 ms, or 162 samples at 48 kHz.
                const __m128 ms = _mm_max_ps (_mm_set1_ps (1.0f), _mm_add_ps (_mm_mul_ps (_mm_set1_ps (sweepMs), _mm_loadu_ps (m + i)), base));
                _mm_storeu_ps (m + i, _mm_mul_ps (ms, _mm_set1_ps (perMs)));
            }
#endif
        // Does the whole block while the base delay is moving, otherwise just the samples left
        // over from the groups of four.
        for (; i < n; ++i)
            m[i] = juce::jmax (sweepMs * m[i] + baseRamp.getNextValue(), 1.0f) * perMs;
        baseDelayRamp[(size_t) ch] = baseRamp;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = block.getChannelPointer ((size_t) ch);
        const float* d = modBuffer.getReadPointer (ch);
        auto fbRamp = feedbackRamp[(size_t) ch];
        auto ring = delay.ring (ch);
        auto hp = highPass.channel (ch), lp = lowPass.channel (ch);
        float memory = feedbackMemory[(size_t) ch];
        for (int i = 0; i < n; ++i)
        {
            // The feedback was computed from the previous sample, so it enters the line one sample
            // late.
            ring.push (data[i] + memory);
            float y = ring.pop (d[i] + extraReadDelay);
            // Filtering inside the loop means that each pass round the feedback path is filtered
            // again, not just the output.
            y = hp.step (y);
            y = lp.step (y);
            data[i] = y;
            // The saturation comes after the loop gain and limits what returns to the line, while
            // the output above stays unsaturated.
            memory = fastTanh (fbRamp.getNextValue() * y);
        }
        delay.commit (ch, ring);
        highPass.commit (ch, hp);
        lowPass.commit (ch, lp);
        feedbackRamp[(size_t) ch] = fbRamp;
        feedbackMemory[(size_t) ch] = memory;
    }

    mixer.mixWetSamples (block);
}
