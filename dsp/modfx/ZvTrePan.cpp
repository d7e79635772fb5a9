// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvTrePan.h"

#include <cmath>

namespace
{
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
// Using floor wraps negative values upwards too: -0.25 becomes 0.75.
float frac (float x) noexcept { return x - std::floor (x); }
} // namespace

ZvTrePan::ZvTrePan()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float lastStep = 126.0f / 127.0f;
    waves[0].initialise ([] (float p) { return std::sin (twoPi * p); }, 0.0f, 1.0f, 256);
    // The waves do not start alike: at phase 0 the triangle is at -1 and peaks at 0.5, while the
    // sine is at 0.
    waves[1].initialise ([] (float p) { return 1.0f - 4.0f * std::abs (p - 0.5f); }, 0.0f, 1.0f, 256);
    // A falling saw whose jump sits at phase 1/127 instead of at the wrap: both ends of the table
    // are about -0.984, so the cycle joins without a step.
    waves[2].initialise ([] (float p) { return 1.0f - 2.0f * frac (p + lastStep); }, 0.0f, 1.0f, 256);
    // The mirror image of the wave above: it rises to 1 at phase 126/127, then drops.
    waves[3].initialise ([] (float p) { return 1.0f - 2.0f * frac (1.0f - p + lastStep); }, 0.0f, 1.0f, 256);
    // Lifts the middle of the knob: 0.5 becomes about 0.59.
    depthCurve.initialise ([] (float w) { return std::pow (w, 0.75f); }, 0.0f, 1.0f);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    rateRamp.setCurrentAndTargetValue (0.5f);
    wetGain.setGainLinear (1.0f);
}

void ZvTrePan::setRate (float hz) noexcept { rateRamp.setTargetValue (finiteOr (hz, 0.05f)); }

void ZvTrePan::setDepth (float w) noexcept
{
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, depthCurve (finiteOr (w, 0.0f))));
}

// Stored without a range check; process() holds it inside 0..0.99 when it is used.
void ZvTrePan::setShape (float s) noexcept { shaping = finiteOr (s, 0.0f); }

void ZvTrePan::setStartPhase (float cycles) noexcept
{
    phasor.setPhaseOffset (juce::jlimit (0.0f, 0.9999f, finiteOr (cycles, 0.0f)));
}

void ZvTrePan::setOffset (float cycles) noexcept { offsetRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (cycles, 0.0f))); }

void ZvTrePan::setGain (float linear) noexcept { wetGain.setGainLinear (juce::jmax (0.0f, finiteOr (linear, 1.0f))); }

void ZvTrePan::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    // Two is the limit because modBuffer has one modulation channel for each side.
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    modBuffer.setSize (2, juce::jmax (1, maxBlock), false, true, true);
    phasor.prepare (spec);
    const juce::dsp::ProcessSpec own { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };
    mixer.prepare (own);
    dryStore.setSize (numChannels, juce::jmax (1, maxBlock), false, false, true);
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
    wetGain.prepare (own);
    wetGain.setRampDurationSeconds (0.02);

    prepared = true;
    reset();
}

void ZvTrePan::reset()
{
    mixer.reset();
    phasor.reset();
    wetGain.reset();
    modBuffer.clear();
    // The counts are process() calls, not samples: 44 for the rate and 4 for the offset at 44.1
    // kHz. The reset snaps both ramps to their targets, so values set earlier survive.
    rateRamp.reset ((int) std::floor (0.001 * (double) sampleRate));
    offsetRamp.reset ((int) std::floor (0.0001 * (double) sampleRate));
}

void ZvTrePan::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared || context.isBypassed)
        return;

    // Rate and left/right offset: one ramp step per block.
    phasor.setRate (std::abs (rateRamp.getNextValue()));
    const float offset = offsetRamp.getNextValue();
    // The same offset value is captured by the lambda below, so all pieces of one call agree on
    // whether the sides differ.
    phasor.stereoOffset.setTargetValue (offset);

    dspcore::processInPieces (context, numChannels, maxBlock, [this, offset] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        const int channels = (int) block.getNumChannels();
        mixer.pushDrySamples (block);

        juce::dsp::AudioBlock<float> mod (modBuffer);
        phasor.render (mod, n);

        // The cap keeps b at 0.01 or more; at s = 1 a wave value of 0 would give 0 / 0.
        const float s = juce::jlimit (0.0f, 0.99f, shaping);
        // With s = 0.5, a = 0.75, b = 0.5 and c = 1, so a wave value of 0.5 becomes 0.375 / 1 +
        // 0.5 = 0.875 instead of the unshaped 0.75. Values of -1 and 1 still land on 0 and 1 for
        // any s.
        const float a = 0.5f * (1.0f + s), b = 1.0f - s, c = 2.0f * s;
        // Without a second channel or an offset, one modulation curve is worked out and shared.
        const bool own = channels == 2 && offset != 0.0f;
        const auto& curve = waves[(size_t) wave];
        for (int ch = 0; ch < (own ? 2 : 1); ++ch)
        {
            float* m = modBuffer.getWritePointer (ch);
            curve.process (m, m, (size_t) n);
            // x (1 + s) / (1 - s + 2 s |x|), taken from -1..1 to 0..1.
            for (int i = 0; i < n; ++i)
                m[i] = a * m[i] / (b + c * std::abs (m[i])) + 0.5f;
        }

        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::multiply (block.getChannelPointer ((size_t) ch),
                                                   modBuffer.getReadPointer (own ? ch : 0), n);

        juce::dsp::ProcessContextReplacing<float> ctx (block);
        // Comes after the dry copy and before the blend, so the gain touches the wet part only.
        wetGain.process (ctx);
        mixer.mixWetSamples (block);
    });
}
