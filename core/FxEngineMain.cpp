// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FxEngineMain.h"
#include "core/EngineMain.h"

namespace
{
constexpr float laneRampSeconds = 0.03f;
constexpr float bandGainRampSeconds = 0.04f;

void applyRamp (juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>& ramp)
{
    const auto channels = block.getNumChannels();
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const float g = ramp.getNextValue();
        for (size_t ch = 0; ch < channels; ++ch)
            block.getChannelPointer (ch)[i] *= g;
    }
}

int latencyOf (ZvFxEngineBase* const* engines, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += juce::jmax (0, engines[i]->getLatencySamples());
    return sum;
}
} // namespace

FxEngineMain::FxEngineMain (int b, MasterData* data, juce::ValueTree& masterTree)
    : band (b), masterData (data), dryWet (EngineMain::maxLatencySamples),
      alignmentDelay (EngineMain::maxLatencySamples + 1), builder (b, masterTree, *data)
{
    dryWet.setMixingRule (0); // linear
    // The dry copy always runs through its delay, so a new latency can be glided to.
    dryWet.setDelayAlwaysFed (true);
    bandGain.setGainLinear (1.0f);
}

void FxEngineMain::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    alignmentDelay.prepare (spec);
    builder.prepareAll (spec);

    dryWet.prepare (spec);
    dryWet.update();
    dryWet.reset();
    dryWet.setDryBlock (masterData->scratch[6]);

    bandGain.prepare (spec);
    bandGain.setRampDurationSeconds (bandGainRampSeconds);

    const int steps = (int) std::floor ((double) laneRampSeconds * spec.sampleRate);
    muteRamp.reset (steps);
    fadeRamp.reset (steps);
    glideSteps = (int) std::floor (BlockDryWetMixer::rampSeconds * spec.sampleRate);
    setAlignmentDelay (alignment, false); // the dry delay follows the chain's latency at this rate
    reset();
}

void FxEngineMain::reset()
{
    for (int i = 0; i < chainSize; ++i)
        chain[(size_t) i]->reset();
    // A muted lane stays silent across a reset.
    muteRamp.setCurrentAndTargetValue (muteRamp.getTargetValue());
    // A swap that was waiting for the fade happens at the next block, not never.
    fadeRamp.setCurrentAndTargetValue (rebuildPending ? 0.0f : 1.0f);
    fadeInHold = 0;
    alignmentDelay.reset();
}

void FxEngineMain::setAlignmentDelay (int samples, bool glide)
{
    alignment = juce::jlimit (0, EngineMain::maxLatencySamples, samples);
    const auto dryLatency = (float) (alignment + getChainLatency());
    if (glide)
    {
        alignmentDelay.glideTo ((float) alignment, glideSteps);
        dryWet.glideWetLatency (dryLatency);
    }
    else
    {
        alignmentDelay.setDelay ((float) alignment);
        dryWet.setWetLatency (dryLatency);
    }
}

int FxEngineMain::getChainLatency() const { return latencyOf (chain.data(), chainSize); }

int FxEngineMain::getLatestChainLatency() const
{
    int sum = 0;
    builder.visitNewest ([&sum] (const FxChainList& list) { sum = latencyOf (list.engines.data(), list.size); });
    return sum;
}

void FxEngineMain::updateBandState()
{
    auto& lanes = masterData->lanes;
    const auto& own = *lanes[(size_t) band];
    bool otherSolo = false;
    for (int i = 0; i < 3; ++i)
        otherSolo = otherSolo || (i != band && lanes[(size_t) i]->solo);
    muted = own.mute || (otherSolo && ! own.solo);
    bypassed = own.bypass;

    const bool allMuted = lanes[0]->mute && lanes[1]->mute && lanes[2]->mute;
    const int mode = wiringMode;
    const int routing = wiringRouting;

    // A silenced lane in series with others passes its input instead of cutting the signal.
    auto passThrough = [this] { muted = false; bypassed = true; };
    if (mode == 0 && routing >= 1 && routing <= 3)
    {
        if (muted && ! allMuted)
            passThrough();
    }
    else if (mode == 1)
    {
        if (band == 1 && muted && ! allMuted)
            passThrough();
        else if (band == 0 && muted && otherSolo && lanes[1]->solo && ! lanes[2]->solo)
            passThrough();
        else if (band == 2 && muted && otherSolo && lanes[1]->solo && ! lanes[0]->solo)
            passThrough();
    }

    dryWet.setWetMixProportion (bypassed ? 0.0f : juce::jlimit (0.0f, 1.0f, (float) own.mix));

    // The knob moves rarely; the power of ten is worth computing only when it does.
    if (const float knob = own.gain; knob != lastGainKnob)
    {
        lastGainKnob = knob;
        const float db = knob * 24.0f - 12.0f;
        bandGain.setGainLinear (db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f);
    }
    muteRamp.setTargetValue (muted ? 0.0f : 1.0f);
}

void FxEngineMain::rebuildFxChain()
{
    if (auto* list = builder.takePending())
    {
        chainSize = list->size;
        std::copy (list->engines.begin(), list->engines.begin() + list->size, chain.begin());
        const bool resetAll = list->resetOnSwap;
        builder.markTaken (list->serial);
        if (resetAll)
            for (int i = 0; i < chainSize; ++i)
                chain[(size_t) i]->reset();
    }
    masterData->lanes[(size_t) band]->reload.store (false);
    rebuildPending = false;
    // A new latent unit gives silence until its line is full: the lane fades in only after
    // the chain's latency, or the fade would start on silence and jump when the signal comes.
    fadeInHold = getChainLatency();
    if (fadeInHold == 0)
        fadeRamp.setTargetValue (1.0f);
}

void FxEngineMain::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateBandState();

    auto& fx = *masterData->lanes[(size_t) band];
    if (fx.orderChanged.exchange (false))
    {
        rebuildPending = true;
        fadeInHold = 0;
        fadeRamp.setTargetValue (1.0f);
        fadeRamp.setTargetValue (0.0f);
    }
    else if (rebuildPending && fadeRamp.getCurrentValue() < 0.001f)
    {
        rebuildFxChain();
        setAlignmentDelay (alignment, false); // silent now: the dry delay takes the new chain's latency at once
        masterData->latencyDirty.store (true);
    }

    auto block = context.getOutputBlock();
    // Fully wet with no ramp and no latency, the mix would return the wet block as it is.
    const bool mixes = ! dryWet.isWetOnly();
    if (mixes)
        dryWet.pushDrySamples (block);
    // Always fed, so a glide to a new alignment finds the signal's past in the line.
    alignmentDelay.process (block, block);
    for (int i = 0; i < chainSize; ++i)
        chain[(size_t) i]->process (context);
    if (mixes)
        dryWet.mixWetSamples (block);
    if (bandGain.isSmoothing() || bandGain.getGainLinear() != 1.0f)
        bandGain.process (context);

    if (muted || muteRamp.isSmoothing())
        applyRamp (block, muteRamp);
    if (rebuildPending || fadeRamp.isSmoothing() || fadeRamp.getTargetValue() < 1.0f)
        applyRamp (block, fadeRamp);
    if (fadeInHold > 0)
    {
        fadeInHold -= (int) block.getNumSamples();
        if (fadeInHold <= 0)
            fadeRamp.setTargetValue (1.0f);
    }

    for (int i = 0; i < chainSize; ++i)
        chain[(size_t) i]->afterLaneProcess();
}
