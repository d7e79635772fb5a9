// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dynamics/ZvTrigEnv.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/FastExp.h"

#include <cmath>

// Generates a one-shot level curve and multiplies the audio by it. fire loads the times, has the
// coefficients computed and then picks the starting stage; step advances the level by one sample
// and calls nextStage when a segment ends. processChunk stores these levels for a chunk and
// applies them to every channel, then the output gain and the mix follow. Computing coefficients
// can itself move the stage on, which is why fire sets the stage afterwards.
void TrigEnvelope::updateCoefficients() noexcept
{
    const double r = juce::jmax (0.00000001, (double) ratio);
    // Makes each curve arrive on time. With r = 1, k is ln 2: the attack aims at 2 and has covered
    // half the way, which is 1, after na samples. The decay from 1 aims at -1 and likewise reaches
    // 0 after nd samples.
    const double k = std::log ((r + 1.0) / r);

    const double na = (double) attackTime * sampleRate;
    attackCoef = na > 0.0 ? (float) std::exp (-k / na) : 0.0f;
    attackBase = (float) ((1.0 - attackCoef) * (r + 1.0));

    const double nd = (double) decayTime * sampleRate;
    decayCoef = nd > 0.0 ? (float) std::exp (-k / nd) : 0.0f;
    decayBase = (float) (-r * (1.0 - decayCoef));

    releaseStep = releaseTime > 0.0f ? (float) (sustainLevel / (releaseTime * sampleRate)) : -1.0f;

    // A running stage whose new length is zero is left at once; one call moves on by one stage at
    // most.
    const bool nothingToDo = (stage == attackStage && attackCoef <= 0.0f) || (stage == holdStage && holdCounter <= 0)
                          || (stage == decayStage && (decayCoef <= 0.0f || level <= sustainLevel))
                          || (stage == releaseStage && releaseStep <= 0.0f);
    if (nothingToDo)
        nextStage();
}

void TrigEnvelope::nextStage() noexcept
{
    switch (stage)
    {
        case attackStage:
            // Removes the overshoot of the last attack step.
            level = 1.0f;
            stage = holdCounter >= 1 ? holdStage : (decayCoef > 0.0f ? decayStage : releaseStage);
            break;
        case holdStage:   stage = decayStage; break;
        case decayStage:
            level = sustainLevel;
            stage = releaseStage;
            break;
        case sustainStage: stage = releaseStage; break;
        case releaseStage:
            level = 0.0f;
            stage = idle;
            break;
        default: break;
    }
}

void TrigEnvelope::release() noexcept
{
    if (stage == idle)
        return;
    if (releaseTime > 0.0f)
    {
        stage = releaseStage;
        // Derived from the present level, so the fade takes the full release time wherever it
        // starts.
        releaseStep = (float) (level / (releaseTime * sampleRate));
    }
    else
    {
        level = 0.0f;
        stage = idle;
    }
}

float TrigEnvelope::step() noexcept
{
    switch (stage)
    {
        case attackStage:
            level = attackCoef * level + attackBase;
            if (level >= 1.0f)
                nextStage();
            break;
        case holdStage:
            // Counts down before testing, so a counter of 3 holds for three samples.
            if (--holdCounter <= 0)
                nextStage();
            break;
        case decayStage:
            level = decayCoef * level + decayBase;
            // Ends the decay slightly above zero; nextStage then sets the exact sustain level.
            if (level - 0.00011f <= 0.0f)
                nextStage();
            break;
        case sustainStage: level = sustainLevel; break;
        case releaseStage:
            level -= releaseStep;
            if (level <= 0.0f || releaseStep <= 0.0f)
                nextStage();
            break;
        default: return 0.0f;
    }
    return level;
}

void ZvTrigEnv::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    dryWet.prepare (spec);
    // Must precede reset(), which converts the hold time to samples at this rate.
    envelope.setSampleRate (spec.sampleRate);
    outputGain.reset (spec.sampleRate, 0.01);
    levels.assign ((size_t) maxBlock, 0.0f);
    reset();
}

void ZvTrigEnv::reset()
{
    // The mix keeps its proportion: a wet part of 0 here would let the dry signal
    // through the mixer's ramp on the first blocks, before any trigger.
    dryWet.reset();
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    std::fill (levels.begin(), levels.end(), 0.0f);
    envelope.holdCounter = (int) std::floor ((double) resetHold * envelope.sampleRate);
    envelope.attackTime = 0.0f;
    envelope.decayTime = 0.2f;
    envelope.sustainLevel = 0.0f;
    envelope.releaseTime = 0.05f;
    envelope.updateCoefficients();
    // Has to come last: with sustain 0 the coefficients give a release step of 0, which would end
    // the fade at once. This call replaces it with a step from the current level, for a 50 ms
    // fade.
    envelope.release();
}

void ZvTrigEnv::setShape (float shape) noexcept
{
    const float f = std::isfinite (shape) ? juce::jlimit (0.0000001f, 0.9999999f, shape) : 0.5f;
    // Changes the ratio only. A running envelope keeps its curve until fire or reset computes
    // coefficients again.
    envelope.ratio = 1.9999f * fastExpCurve20 (1.0f - f) + 0.0001f;
}

void ZvTrigEnv::fire (float attackSeconds, float holdSeconds, float decaySeconds) noexcept
{
    auto& e = envelope;
    // Rounds down, so a hold shorter than one sample becomes 0 and the hold stage is skipped.
    e.holdCounter = (int) std::floor ((double) holdSeconds * e.sampleRate);
    e.attackTime = attackSeconds;
    e.decayTime = decaySeconds;
    e.sustainLevel = 0.0f;
    e.releaseTime = 0.005f;
    e.updateCoefficients();
    if (e.attackCoef > 0.0f)
    {
        e.stage = TrigEnvelope::attackStage;
    }
    else
    {
        // Without an attack the level jumps straight to full, and the first stage with any length
        // follows.
        e.level = 1.0f;
        if (e.holdCounter < 1)
            e.stage = e.decayCoef > 0.0f ? TrigEnvelope::decayStage : TrigEnvelope::releaseStage;
        else
            e.stage = TrigEnvelope::holdStage;
    }
}

void ZvTrigEnv::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvTrigEnv::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    const int n = (int) block.getNumSamples();
    dryWet.push (block);
    // The envelope advances once per sample, not per channel, so the levels are stored first and
    // shared by the channels.
    for (int i = 0; i < n; ++i)
        levels[(size_t) i] = juce::jmax (envelope.step(), 0.0f);
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), levels.data(), n);
    applyGainRamp (outputGain, block);
    dryWet.mix (block);
}
