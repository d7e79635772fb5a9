// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DryProc.h"
#include "core/EngineMain.h"

#include <cmath>

DryProc::DryProc (MasterData* data) : masterData (data)
{
    EngineMain::initialiseCrossoverCurve (crossoverCurve);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetMixProportion (1.0f);
}

void DryProc::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    bandSplitter.prepare (spec);
    mixer.prepare (spec);
    mixer.setWetLatency (0.0f);
    // Like the wet path: a mode change later starts the splitter afresh, the first
    // blocks glide from where the splitter stands.
    lastMode = masterData->activeBandMode;
}

void DryProc::reset()
{
    bandSplitter.reset();
    mixer.reset();
}

void DryProc::processDry (juce::dsp::AudioBlock<float> block)
{
    const int n = (int) block.getNumSamples();
    const auto channels = block.getNumChannels();
    mixer.setWetMixProportion (masterData->masterPower ? 1.0f : 0.0f);
    mixer.pushDrySamples (block);

    auto band = [&] (int slot)
    {
        const auto& s = masterData->scratch[(size_t) slot];
        return s.getSubsetChannelBlock (0, juce::jmin (channels, s.getNumChannels())).getSubBlock (0, (size_t) n);
    };
    auto curve = [this] (float x) { return EngineMain::crossoverHz (crossoverCurve, x); };
    juce::dsp::ProcessContextReplacing<float> context (block);

    const int mode = masterData->activeBandMode;
    // States left from an earlier stretch in this mode would not fit the signal now.
    if (mode != lastMode)
        bandSplitter.resetAt (curve (masterData->crossoverLow),
                              curve (mode == 1 ? masterData->crossoverTwoBand : masterData->crossoverHigh));
    lastMode = mode;
    if (mode == 2)
    {
        auto s1 = band (7), s2 = band (8), s3 = band (9);
        bandSplitter.split3 (context, s3, s2, s1, curve (masterData->crossoverLow), curve (masterData->crossoverHigh), n);
        block.replaceWithSumOf (s1, s2);
        block.add (s3);
        block.multiplyBy (EngineMain::splitMakeUp);
    }
    else if (mode == 1)
    {
        auto s1 = band (7), s3 = band (9);
        bandSplitter.split2 (context, s3, s1, curve (masterData->crossoverTwoBand), n);
        block.replaceWithSumOf (s1, s3);
        block.multiplyBy (EngineMain::splitMakeUp);
    }

    mixer.mixWetSamples (block);
}
