// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvSmpTremolo.h"

#include <cmath>

namespace
{
// A non-finite target would spoil a ramp's step and every value after it, so the setters swap it
// for a fallback.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
} // namespace

ZvSmpTremolo::ZvSmpTremolo()
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // The quarter-cycle shift turns the sine into a cosine: phase 0.25 gives 0.5 x 0 + 0.5 = 0.5.
    curve.initialise ([] (float p) { return 0.5f * std::sin (twoPi * (p + 0.25f)) + 0.5f; }, 0.0f, 1.0f, 256);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    rateRamp.setCurrentAndTargetValue (0.5f);
    depthRamp.setCurrentAndTargetValue (0.1f);
    mixer.setWetMixProportion (0.1f);
}

void ZvSmpTremolo::setRate (float hz, bool tempoMode) noexcept
{
    rateRamp.setTargetValue (finiteOr (hz, 0.0f));
    phasor.synced = tempoMode;
}

// The depth ramp moves here and not in process(), so its speed depends on how often the owner
// calls. At 44.1 kHz it has 220 steps: going from 0.1 to 0.54 takes 220 calls of 0.002 each. Only
// the mixer's value is clamped; the ramp keeps the target as given.
void ZvSmpTremolo::setDepth (float d) noexcept
{
    depthRamp.setTargetValue (finiteOr (d, 0.0f));
    depthRamp.getNextValue();
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, depthRamp.getCurrentValue()));
}

void ZvSmpTremolo::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jmax (1, (int) spec.numChannels);
    maxBlock = (int) spec.maximumBlockSize;

    phasor.prepare (spec);
    phasor.increment.reset ((int) std::floor (0.005 * spec.sampleRate));

    const juce::dsp::ProcessSpec own { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) numChannels };
    mixer.prepare (own);
    dryStore.setSize (numChannels, juce::jmax (1, maxBlock), false, false, true);
    // The block only points into dryStore, so it has to be handed over again after any resize of
    // that buffer.
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
    modBuffer.setSize (1, juce::jmax (1, maxBlock), false, true, true);
    modBuffer.clear();

    prepared = true;
    reset();
}

void ZvSmpTremolo::reset()
{
    mixer.reset();
    modBuffer.clear();
    // Resetting a ramp also snaps it to its target, so the getCurrentValue() calls below return
    // the last rate and depth that were set.
    rateRamp.reset (juce::jmax (1, (int) std::floor (0.0005 * (double) sampleRate)));
    depthRamp.reset (juce::jmax (1, (int) std::floor (0.005 * (double) sampleRate)));
    // Everything at its target: the phasor runs at the snapped rate from phase 0.
    phasor.setRate (rateRamp.getCurrentValue());
    phasor.reset();
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, depthRamp.getCurrentValue()));
    mixer.reset();
}

void ZvSmpTremolo::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Returning before the ramp step leaves the audio untouched and holds both rate and phase
    // where they were.
    if (context.isBypassed || ! prepared)
        return;

    // One ramp step per block: a new rate arrives over a few blocks, not at once.
    phasor.setRate (rateRamp.getNextValue());

    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        // The dry copy has to be taken first, because the multiply below overwrites the block in
        // place.
        mixer.pushDrySamples (block);

        juce::dsp::AudioBlock<float> mod (modBuffer);
        phasor.render (mod, n);
        float* m = modBuffer.getWritePointer (0);
        // modBuffer holds phases up to this point and gains after it.
        curve.process (m, m, (size_t) n);

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), m, n);

        mixer.mixWetSamples (block);
    });
}
