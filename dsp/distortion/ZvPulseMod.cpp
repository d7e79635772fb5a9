// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/distortion/ZvPulseMod.h"

#include <cmath>

// Multiplies the signal by a looping staircase of gains at the oversampled rate, then applies
// gain, filters and mix at the host's rate. setPulse turns the settings into a phase increment, a
// cycle length in steps and seven gains, which chop reads for each sample while carrying the phase
// from block to block. The increment uses the sample rate and oversampling factor known when
// setPulse runs, so setPulse has to be called again after prepare changes either.
ZvPulseMod::ZvPulseMod()
{
    dcBlocker.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    setPulse (0.5f, 0.5f, 0.8f);
}

// A larger x means a shorter period: 69 / 127 gives 440 Hz, about 2.27 ms, while 0.5 gives about
// 3.12 ms.
float ZvPulseMod::notePeriodMs (float x) noexcept
{
    return 1000.0f / (440.0f * std::pow (2.0f, (127.0f * x - 69.0f) / 12.0f));
}

void ZvPulseMod::setPulse (float step, float held, float amount) noexcept
{
    const float l = notePeriodMs (std::isfinite (step) ? juce::jlimit (0.000001f, 0.9999999f, step) : 0.5f);
    const float o = notePeriodMs (std::isfinite (held) ? juce::jlimit (0.00001f, 1.0f, held) : 0.5f);
    const float a = std::isfinite (amount) ? juce::jlimit (0.00001f, 0.9999999f, amount) : 0.8f;
    // The cycle is measured in step lengths: six steps plus the held part. With both inputs at
    // 0.5, l and o are about 3.12 ms, so steps is 7, cycleMs about 10.9 and the staircase repeats
    // at about 91.5 Hz.
    steps = o / l + 6.0f;
    cycleMs = 0.5f * (6.0f * l + o);
    // The cycle keeps its length in time whatever the oversampling factor.
    increment = (double) std::abs (1000.0f / (6.0f * l + o)) * 2.0 / ((double) sampleRate * oversampler.factor());
    for (size_t k = 0; k < stepGains.size(); ++k)
        stepGains[k] = std::pow (4.1f, (float) k) * a * 0.001f;
}

void ZvPulseMod::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = juce::jmax (8000.0f, (float) spec.sampleRate);
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    oversampler.prepare (own);
    dcRate = sampleRate * (float) oversampler.factor();
    dcBlocker.prepare ({ (double) dcRate, (juce::uint32) (maxBlock * oversampler.factor()), (juce::uint32) numChannels });
    dcBlocker.setCutoffFrequency (20.0f);
    gains.assign ((size_t) (maxBlock * oversampler.factor()), 0.0f);
    filters.prepare (own);
    outputGain.reset (spec.sampleRate, 0.01);
    dryWet.prepare (own);
    dryWet.setDryDelay ((float) oversampler.latencySamples());
    reset();
}

void ZvPulseMod::reset()
{
    oversampler.reset();
    dcBlocker.reset();
    phase = 0.0;
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    filters.reset();
    dryWet.reset();
}

void ZvPulseMod::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvPulseMod::chop (juce::dsp::AudioBlock<float> up) noexcept
{
    const size_t channels = up.getNumChannels(), n = juce::jmin (up.getNumSamples(), gains.size());
    for (size_t ch = 0; ch < channels; ++ch)
    {
        float* x = up.getChannelPointer (ch);
        if (rectifier == 1)
            for (size_t i = 0; i < n; ++i)
                x[i] = juce::jlimit (0.0f, 1.0f, x[i]);
        else if (rectifier == 2)
            for (size_t i = 0; i < n; ++i)
                x[i] = std::abs (x[i]);
    }
    // Rectifying leaves no negative samples and so adds an offset; it is removed before the
    // staircase can turn it into pulses of its own.
    dcBlocker.process (juce::dsp::ProcessContextReplacing<float> (up));

    // The staircase's gain for each sample first, then each channel through it. The phase
    // and the step are never negative: a cast to an integer is their floor.
    const double inc = increment;
    const float t = steps;
    double p = phase;
    float* g = gains.data();
    for (size_t i = 0; i < n; ++i)
    {
        p += inc;
        p -= (double) (juce::int64) p;
        // Rounds to the nearest step. With t = 7, phase 0.3 gives 2.1 and step 2, while phase 0.9
        // gives 6.3, limited to 6. Step 0 therefore lasts half a step length, and step 6 runs from
        // 5.5 to the end of the cycle.
        const int k = (int) (juce::jlimit (0.0f, 6.0f, (float) p * t) + 0.5f);
        g[i] = stepGains[(size_t) juce::jlimit (0, 6, k)];
    }
    phase = p;
    for (size_t ch = 0; ch < channels; ++ch)
    {
        float* x = up.getChannelPointer (ch);
        for (size_t i = 0; i < n; ++i)
            x[i] = juce::jlimit (-1.0f, 1.0f, g[i] * x[i]);
    }
}

void ZvPulseMod::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    dryWet.push (block);
    oversampler.process (block, [this] (juce::dsp::AudioBlock<float> up) { chop (up); });
    applyGainRamp (outputGain, block);
    filters.process (block);
    dryWet.mix (block);
}
