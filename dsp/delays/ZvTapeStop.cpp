// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/delays/ZvTapeStop.h"

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/FastExp.h"

#include <algorithm>
#include <cmath>

// Slows a signal to standstill by feeding it into a delay line and letting the delay grow. prepare
// must run first, as process returns at once without it; startStop then rewinds the progress ramp
// and turns the mixer fully wet. Each piece in process turns progress into one curve shared by the
// channels, which drives the delay, the fade and, through the lagging followers, the low-pass
// cutoff. When the first follower has come to rest and the trigger is up, release returns the
// mixer to dry.
ZvTapeStop::ZvTapeStop()
{
    stopTimeCurve.initialise ([] (float x) { return fastExpCurve20 (x) * 3.995f + 0.005f; }, 0.0f, 1.0f, 128);
    cutoffCurve.initialise ([] (float x) { return 20000.0f - 20000.0f * x; }, 0.0f, 1.0f, 128);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::balanced);
    for (auto& f : filterPerChannel)
        f.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    progress.setCurrentAndTargetValue (0.0f);
}

float ZvTapeStop::maxStopSecondsAt (float bpm) noexcept
{
    const float tempo = std::isfinite (bpm) && bpm > 0.0f ? bpm : 120.0f;
    // 720 / tempo is twelve beats in seconds: 240 bpm gives 3, 120 gives 6 and is cut to 5, 400
    // gives 1.8 and is raised to 2.
    return juce::jlimit (2.0f, longestStopSeconds, 720.0f / tempo);
}

void ZvTapeStop::setMaxStopSeconds (float s) noexcept
{
    maxStopTime = juce::jlimit (0.005f, longestStopSeconds, std::isfinite (s) ? s : longestStopSeconds);
}

void ZvTapeStop::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    mixer.prepare (own);
    dryStore.setSize (numChannels, maxBlock, false, true, false);
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
    const juce::dsp::ProcessSpec mono { spec.sampleRate, (juce::uint32) maxBlock, 1 };
    for (auto& f : filterPerChannel)
    {
        f.prepare (mono);
        f.setCutoffFrequency (dspcore::safeCutoff (20000.0f, spec.sampleRate));
    }
    // Sized here, on the message thread, for the slowest tempo: a tempo change later only
    // moves the limit, never the memory.
    tape.prepare (own);
    // The delay reaches at most half the stop length, 120000 samples for 5 s at 48 kHz, well
    // inside this size.
    tape.setMaximumDelayInSamples ((int) (longestStopSeconds * sampleRate) + 512);
    curveBlock.setSize (1, maxBlock, false, true, false);
    prepared = true;
    reset();
}

void ZvTapeStop::reset()
{
    tape.reset();
    mixer.reset();
    progress.reset (juce::jmax (1, (int) std::floor (0.5 * (double) sampleRate)));
    progress.setCurrentAndTargetValue (progress.getTargetValue());
    for (auto& f : filterPerChannel)
        f.reset();
    stopping = false;
    mixer.setWetMixProportion (0.0f);
    mixer.update();
    mixer.reset();
}

void ZvTapeStop::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

void ZvTapeStop::muteWet() noexcept
{
    mixer.setWetMixProportion (0.0f);
    mixer.update();
}

void ZvTapeStop::startStop (float seconds) noexcept
{
    stopTime = juce::jlimit (0.005f, juce::jmax (0.005f, maxStopTime), std::isfinite (seconds) ? seconds : 0.1f);
    stopping = true;
    progress.reset (juce::jmax (1, (int) std::floor (stopTime * sampleRate)));
    progress.setCurrentAndTargetValue (0.0f);
    progress.setTargetValue (1.0f);
    exponent = 2.0f;
    tape.setDelay (0.0f);
    for (auto& f : followers)
    {
        // The curve is never negative, so -1 makes the first next() see a new aim and start its
        // countdown; atRest cannot then end the stop early.
        f.target = -1.0f;
        f.countdown = 0;
    }
    mixer.setWetMixProportion (1.0f);
    mixer.update();
    for (size_t ch = 0; ch < filterPerChannel.size(); ++ch)
    {
        cutoffs[ch] = dspcore::safeCutoff (20000.0f, sampleRate);
        filterPerChannel[ch].setCutoffFrequency (cutoffs[ch]);
    }
}

void ZvTapeStop::release() noexcept
{
    stopping = false;
    mixer.setWetMixProportion (0.0f);
    mixer.update();
}

void ZvTapeStop::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block)
    {
        const int n = (int) block.getNumSamples();
        mixer.pushDrySamples (block);

        float* curve = curveBlock.getWritePointer (0);
        const float e = exponent;
        if (progress.isSmoothing())
            progress.forEach (n, [curve, e] (int k, float p) { curve[k] = std::pow (p, e); });
        else
            std::fill (curve, curve + n, std::pow (progress.getTargetValue(), e)); // at rest: one value

        // With p² as the curve, the delay is t² / 2T and the read speed 1 - t / T. For 1 s at 48
        // kHz, halfway gives p² = 0.25, a delay of 6000 samples and half speed; the end gives
        // 24000 and standstill.
        const float delayScale = stopTime * sampleRate * 0.5f;
        for (int ch = 0; ch < (int) block.getNumChannels(); ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            auto& follower = followers[(size_t) ch];
            auto& filter = filterPerChannel[(size_t) ch];
            for (int k = 0; k < n; ++k)
            {
                // The curve passes 0.9 at about 95 % of the stop time; 0.95 gives half level. The
                // fade is applied before and after the tape, so both what enters and what leaves
                // goes silent.
                const float fade = curve[k] <= 0.9f ? 1.0f : 1.0f - (curve[k] - 0.9f) / 0.1f;
                // While the curve moves, each new value renews the countdown, with a 4000th of the
                // gap as the step; once the curve settles, 4000 samples reach it exactly.
                const float f = follower.next (curve[k]);
                if ((k & 31) == 0)
                {
                    cutoffs[(size_t) ch] = dspcore::safeCutoff (cutoffCurve.processSample (f), sampleRate);
                    filter.setCutoffFrequency (cutoffs[(size_t) ch]);
                }
                tape.pushSample (ch, fade * x[k]);
                const float y = tape.popSample (ch, curve[k] * delayScale);
                x[k] = fade * filter.processSample (0, y);
            }
            filter.snapToZero();
        }

        if (stopping && followers[0].atRest() && ! triggerHeld)
            release();
        mixer.mixWetSamples (block);
    });
}
