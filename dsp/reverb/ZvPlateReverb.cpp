// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/reverb/ZvPlateReverb.h"

#include "dsp/blocks/CoreCommon.h"

#include <cmath>

namespace
{
// Processes audio in place in pieces: the ducker gain and the dry copy are taken from the
// untouched input, the chain then turns the block wet, and ducking and the dry/wet mix finish it.
// The chain is stereo throughout, so one-channel input goes through a two-channel work buffer.
// Setters replace non-finite values with a fallback before use, except the tremolo ones, which
// pass theirs straight on. Until prepare has run, process leaves the block as it came.
float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }
constexpr int highPassCurve = 29; // 20 .. 1300 Hz
constexpr int lowPassCurve = 36;  // 300 .. 20000 Hz
} // namespace

ZvPlateReverb::ZvPlateReverb (Extra e) : extra (e)
{
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    hpPosition.setCurrentAndTargetValue (0.1f);
    lpPosition.setCurrentAndTargetValue (0.99f);
    // Nothing else in this class writes the chorus fields set below, so they hold until a caller
    // changes them through getChorus.
    gain.setGainLinear (1.0f);

    // The modulated reverb's chorus: no feedback, half a cycle apart, half wet.
    chorus.feedbackGain = 0.0f;
    chorus.updateParameters();
    chorus.setStereo (1.0f);
    chorus.updateParameters();
    chorus.wetProportion = 0.5f;
    chorus.updateParameters();
    chorus.rate = 3.0f;
    chorus.updateParameters();
    chorus.depth = 0.696f;
    chorus.updateParameters();
}

void ZvPlateReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    const juce::dsp::ProcessSpec stereo { spec.sampleRate, (juce::uint32) maxBlock, 2 };
    const juce::dsp::ProcessSpec own { spec.sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    highPass.prepare (stereo);
    lowPass.prepare (stereo);
    diffuser.prepare (stereo);
    // Prepared only for the kind of reverb that runs it; runChain and reset test the same value,
    // so they skip an unprepared chorus.
    if (extra == Extra::chorus)
        chorus.prepare (stereo);
    tank.prepare (stereo);
    gain.prepare (stereo);
    gain.setRampDurationSeconds (0.01);
    if (extra == Extra::tremolo)
        tremolo.prepare (stereo);
    // The ducker and mixer see the caller's block rather than the stereo copy, so they take its
    // real channel count.
    ducker.prepare (own);

    mixer.prepare (own);
    dryStore.setSize (numChannels, maxBlock, false, true, false);
    // The block only points into dryStore, so it is made after the resize. It also replaces a
    // store given through setDryBlock, which must be given again after each prepare.
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));
    monoWork.setSize (2, maxBlock, false, true, false);

    prepared = true;
    reset();
}

void ZvPlateReverb::reset()
{
    // Counted in setter calls, as each call takes one step: at 44100 Hz, 17.64 floors to 17 calls
    // for a full glide. It depends on sampleRate, so prepare stores that first.
    const int steps = juce::jmax (1, (int) std::floor (0.0004 * (double) sampleRate));
    for (auto* r : { &hpPosition, &lpPosition })
    {
        r->reset (steps);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
    highPass.reset();
    lowPass.reset();
    diffuser.reset();
    if (extra == Extra::chorus)
        chorus.reset();
    tank.reset();
    gain.reset();
    if (extra == Extra::tremolo)
        tremolo.reset();
    mixer.reset();
    ducker.reset();
}

void ZvPlateReverb::setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (prepared && (int) block.getNumChannels() >= numChannels && (int) block.getNumSamples() >= maxBlock)
        mixer.setDryBlock (block);
}

void ZvPlateReverb::setHighPass (float x) noexcept
{
    hpPosition.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (x, 0.0f)));
    // Advances the glide by one step, so a single call does not reach a new target; the setter has
    // to be called again each block. Repeating the same target does not restart the ramp.
    const float cutoff = sharedTable->curve (highPassCurve) (hpPosition.getNextValue());
    highPassHz = plate::safeCutoff (cutoff, sampleRate);
    highPass.setCutoffFrequency (highPassHz);
}

void ZvPlateReverb::setLowPass (float x) noexcept
{
    // A non-finite position opens the filter fully, as the 0 in setHighPass does at the other end.
    lpPosition.setTargetValue (juce::jlimit (0.0f, 1.0f, finiteOr (x, 1.0f)));
    const float cutoff = sharedTable->curve (lowPassCurve) (lpPosition.getNextValue());
    lowPassHz = plate::safeCutoff (cutoff, sampleRate); // at most 0.495 of the rate
    lowPass.setCutoffFrequency (lowPassHz);
}

void ZvPlateReverb::setWetProportion (float w) noexcept
{
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, finiteOr (w, 0.0f)));
    mixer.update();
}

void ZvPlateReverb::setGainDecibels (float dB) noexcept
{
    dB = finiteOr (dB, 0.0f);
    // -20 dB gives 0.1; -100 dB and below give exact silence instead of a tiny gain.
    gain.setGainLinear (dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f));
}

void ZvPlateReverb::setDucking (float s, float r) noexcept
{
    // Only stored here; process hands both values to the ducker while sensitivity is above 0.
    sensitivity = juce::jlimit (0.0f, 1.0f, finiteOr (s, 0.0f));
    release = juce::jlimit (0.0f, 1.0f, finiteOr (r, 0.5f));
}

void ZvPlateReverb::setTremolo (float rateHz, float depth) noexcept
{
    tremolo.setRate (rateHz, false);
    tremolo.setDepth (depth);
}

void ZvPlateReverb::runChain (juce::dsp::AudioBlock<float> stereo) noexcept
{
    juce::dsp::ProcessContextReplacing<float> context (stereo);
    const bool tremoloFirst = extra == Extra::tremolo && tremoloPosition == 0;
    const bool tremoloLast = extra == Extra::tremolo && tremoloPosition == 1;
    if (tremoloFirst)
        tremolo.process (context);
    diffuser.process (context, highPass, lowPass);
    if (extra == Extra::chorus)
        chorus.process (context);
    tank.process (context);
    gain.process (context);
    if (tremoloLast)
        tremolo.process (context);
}

void ZvPlateReverb::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! prepared)
        return;
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> block)
    {
        const bool ducking = sensitivity > 0.0f;
        if (ducking)
            ducker.computeGain (block);
        // Must come before runChain, which overwrites the block with the wet signal.
        mixer.pushDrySamples (block);

        if (block.getNumChannels() >= 2)
            runChain (block);
        else
        {
            // The tank wants two channels: a mono input runs on a stereo copy, summed back.
            const int n = (int) block.getNumSamples();
            // monoWork holds maxBlock samples, so a piece may not be longer than that.
            juce::dsp::AudioBlock<float> work = juce::dsp::AudioBlock<float> (monoWork).getSubBlock (0, (size_t) n);
            work.getSingleChannelBlock (0).copyFrom (block);
            work.getSingleChannelBlock (1).copyFrom (block);
            runChain (work);
            float* out = block.getChannelPointer (0);
            // Averaging keeps the level of equal channels: 0.6 and 0.2 give 0.4.
            for (int i = 0; i < n; ++i)
                out[i] = 0.5f * (work.getSample (0, i) + work.getSample (1, i));
        }

        if (ducking)
        {
            ducker.setSensitivity (sensitivity);
            ducker.setRelease (release);
            ducker.applyGain (block);
            duckingActive = true;
        }
        else if (duckingActive)
        {
            ducker.reset();
            duckingActive = false;
        }
        mixer.mixWetSamples (block);
    });
}
