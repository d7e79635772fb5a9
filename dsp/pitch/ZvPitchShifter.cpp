// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/pitch/ZvPitchShifter.h"

#include "dsp/blocks/CoreCommon.h"

// Runs a signal through one grain shifter and blends the result with the dry signal kept from
// before the shift. prepare must come first: process and setDryBlock do nothing until it has sized
// the parts, and audio then goes through in pieces no longer than the prepared block.
ZvPitchShifter::ZvPitchShifter()
{
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    mixer.setWetMixProportion (1.0f);
}

void ZvPitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };
    shifter.prepare (own);
    mixer.prepare (own);
    dryStore.setSize (numChannels, maxBlock, false, false, true);
    // Each prepare points the mixer back at dryStore, so a shared dry block has to be handed over
    // again afterwards.
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
    mixer.update();
    prepared = true;
    reset();
}

void ZvPitchShifter::reset()
{
    shifter.reset();
    mixer.reset();
}

void ZvPitchShifter::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

void ZvPitchShifter::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;
    dspcore::processInPieces (context, numChannels, maxBlock,
                              [this] (juce::dsp::AudioBlock<float> block)
                              {
                                  // The dry copy is taken first because the shifter overwrites the
                                  // block in place.
                                  mixer.pushDrySamples (block);
                                  shifter.process (juce::dsp::ProcessContextReplacing<float> (block));
                                  mixer.mixWetSamples (block);
                              });
}
