// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DryProc.h"
#include "core/EngineMain.h"

#include <cmath>

namespace
{
constexpr double powerRampSeconds = 0.05;
}

DryProc::DryProc (MasterData* data) : masterData (data)
{
    EngineMain::initialiseCrossoverCurve (crossoverCurve);
    wetVolume.setCurrentAndTargetValue (1.0f);
    dryVolume.setCurrentAndTargetValue (0.0f);
}

void DryProc::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    bandSplitter.prepare (spec);
    rawStorage.setSize (2, (int) juce::jmax (1u, spec.maximumBlockSize));
    rawStorage.clear();
    rawCopy = juce::dsp::AudioBlock<float> (rawStorage);
    reset();
    // Like the wet path: a mode change later starts the splitter afresh, the first
    // blocks glide from where the splitter stands.
    lastMode = masterData->activeBandMode;
}

void DryProc::reset()
{
    bandSplitter.reset();
    // floor (0.05 x rate) steps, the power crossfade's length; a reset lands on the target.
    const auto steps = (int) std::floor (powerRampSeconds * spec.sampleRate);
    wetVolume.reset (steps);
    dryVolume.reset (steps);
}

void DryProc::processDry (juce::dsp::AudioBlock<float> block)
{
    const int n = (int) block.getNumSamples();
    const float wet = masterData->masterPower ? 1.0f : 0.0f;
    wetVolume.setTargetValue (wet);
    dryVolume.setTargetValue (1.0f - wet);
    const bool fading = wetVolume.isSmoothing() || dryVolume.isSmoothing();
    const bool splitOnly = ! fading && wet == 1.0f; // the raw copy is not heard

    auto curve = [this] (float x) { return EngineMain::crossoverHz (crossoverCurve, x); };
    const int mode = masterData->activeBandMode;
    // States left from an earlier stretch in this mode would not fit the signal now.
    if (mode != lastMode)
        bandSplitter.resetAt (curve (masterData->crossoverLow),
                              curve (mode == 1 ? masterData->crossoverTwoBand : masterData->crossoverHigh));
    lastMode = mode;
    if (mode != 1 && mode != 2)
    {
        // One band: the split path is the raw copy, the crossfade between the two is
        // the copy itself (up to the rounding of wet x g + dry x (1 - g)).
        if (fading)
            crossfade (block, block);
        return;
    }

    // The bands of the split add up to the input through the splitter's all-passes:
    // the dry path needs only that sum, never the bands.
    if (rawCopy.getNumSamples() < (size_t) n)
        return; // not prepared for a block this long: the processor never sends one
    auto raw = rawCopy.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), rawCopy.getNumChannels()))
                   .getSubBlock (0, (size_t) n);
    if (! splitOnly)
        raw.copyFrom (block);
    if (mode == 2)
        bandSplitter.allPassSum3 (block, curve (masterData->crossoverLow), curve (masterData->crossoverHigh), n,
                                  EngineMain::splitMakeUp);
    else
        bandSplitter.allPassSum2 (block, curve (masterData->crossoverTwoBand), n, EngineMain::splitMakeUp);

    if (! splitOnly)
        crossfade (block, raw);
}

void DryProc::resumeFrom (const BandSplitter& wetSplitter)
{
    const int mode = masterData->activeBandMode;
    bandSplitter.takeSumStatesFrom (wetSplitter, mode == 2);
    lastMode = mode;
}

void DryProc::crossfade (const juce::dsp::AudioBlock<float>& split, const juce::dsp::AudioBlock<const float>& raw)
{
    // split x wet gain + raw x dry gain, one gain pair per frame.
    const auto channels = juce::jmin (split.getNumChannels(), raw.getNumChannels());
    for (size_t i = 0; i < split.getNumSamples(); ++i)
    {
        const float w = wetVolume.getNextValue(), d = dryVolume.getNextValue();
        for (size_t ch = 0; ch < channels; ++ch)
        {
            float* y = split.getChannelPointer (ch) + i;
            *y = *y * w + raw.getChannelPointer (ch)[i] * d;
        }
    }
}
