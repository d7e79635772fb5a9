// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvBbpFlanger.h"
#include "dsp/blocks/CoreCommon.h"

#include <cmath>

ZvBbpFlanger::ZvBbpFlanger()
{
    windowTable.initialise ([] (float p) { return 1.0f - std::abs (2.0f * p - 1.0f); }, 0.0f, 1.0f);
    feedbackTable.initialise (
        [] (float x)
        {
            const float s = x < 0.5f ? -1.0f : 1.0f;
            return s * (std::pow (std::abs (2.0f * x - 1.0f), 0.6f) * 0.85f + 0.1f);
        },
        0.0f, 1.0f);
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::squareRoot3dB);
}

void ZvBbpFlanger::setRate (float hz, bool sync) noexcept
{
    rate = hz;
    synced = sync;
    updateParameters();
}

void ZvBbpFlanger::setDepth (float x) noexcept
{
    depth = 0.95f * x + 0.05f;
    updateParameters();
}

void ZvBbpFlanger::setFeedback (float x) noexcept
{
    feedback = feedbackTable (x);
    updateParameters();
}

void ZvBbpFlanger::setStereo (float x) noexcept { stereoTarget = 0.5f * x; }

void ZvBbpFlanger::setGain (float x) noexcept
{
    const float dB = 24.0f * x - 12.0f;
    gain.setGainLinear (dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f));
}

void ZvBbpFlanger::setMix (float x) noexcept
{
    wet = x;
    updateParameters();
}

void ZvBbpFlanger::setDirection (int d) noexcept { direction = d; }

void ZvBbpFlanger::setHighPass (float hz) noexcept
{
    highPass.setCutoffFrequency (dspcore::safeCutoff (hz, sampleRate));
}

void ZvBbpFlanger::setLowPass (float hz) noexcept
{
    lowPass.setCutoffFrequency (dspcore::safeCutoff (hz, sampleRate));
}

void ZvBbpFlanger::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    samplesPerMs = (float) (sampleRate / 1000.0);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);
    const juce::dsp::ProcessSpec own { sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    phasor.prepare (own);
    highPass.prepare (own);
    lowPass.prepare (own);
    setHighPass (180.0f);
    setLowPass (12000.0f);
    gain.prepare (own);
    gain.setRampDurationSeconds (0.04);
    mixer.prepare (own);

    for (auto& v : voices)
    {
        v.line.prepare (own);
        v.line.setMaximumDelayInSamples (juce::jmax (64, (int) (0.1 * sampleRate)));
        v.phase.setSize (maxChannels, maxBlock);
        v.window.setSize (maxChannels, maxBlock);
        v.depthRamp.reset ((double) std::floor (0.05 * sampleRate), 1.0);
        v.depthRamp.setCurrentAndTargetValue (v.depthRamp.getTargetValue());
    }

    updateParameters();
    reset();
}

void ZvBbpFlanger::reset()
{
    for (auto& v : voices)
    {
        v.line.reset();
        v.memory.fill (0.0f);
        v.phase.clear();
        v.window.clear();
        v.depthRamp.setCurrentAndTargetValue (v.depthRamp.getTargetValue());
    }
    mixer.reset();
    stereoRamp.reset ((double) std::floor (0.0001 * sampleRate), 1.0);
    for (auto& r : feedbackRamp)
        r.reset ((double) std::floor (0.05 * sampleRate), 1.0);
    highPass.reset();
    lowPass.reset();
    gain.reset();
}

void ZvBbpFlanger::updateParameters() noexcept
{
    for (auto& v : voices)
        v.depthRamp.setTargetValue (depth);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, wet));
    phasor.increment.setTargetValue (std::abs (rate) / (float) sampleRate);
    stereoRamp.setTargetValue (stereoTarget);
    phasor.stereoOffset.setTargetValue (stereoRamp.getNextValue());
    for (auto& r : feedbackRamp)
        r.setTargetValue (feedback);
}

void ZvBbpFlanger::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! dspcore::processInPieces (context, numChannels, maxBlock, [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); }))
        return;

    for (auto& v : voices)
        for (auto& m : v.memory)
            m = dspcore::flushTiny (m);
    highPass.snapToZero();
    lowPass.snapToZero();
}

void ZvBbpFlanger::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();

    mixer.pushDrySamples (block);

    auto& a = voices[0];
    juce::dsp::AudioBlock<float> phases (a.phase);
    phasor.render (phases.getSubBlock (0, (size_t) n), n);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        float* pa = a.phase.getWritePointer (ch);
        float* pb = voices[1].phase.getWritePointer (ch);
        float* pc = voices[2].phase.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            // Direction 0 runs the sweep downwards.
            const float p = direction == 0 ? 1.0f - pa[i] : pa[i];
            pa[i] = p;
            float q = p + 2.0f / 3.0f;
            pb[i] = q - std::floor (q);
            q = p + 1.0f / 3.0f;
            pc[i] = q - std::floor (q);
        }
    }

    for (auto& v : voices)
    {
        for (int ch = 0; ch < maxChannels; ++ch)
            windowTable.process (v.phase.getReadPointer (ch), v.window.getWritePointer (ch), (size_t) n);

        float* p0 = v.phase.getWritePointer (0);
        float* p1 = v.phase.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            const float d = v.depthRamp.getNextValue();
            p0[i] = juce::jmax (sweepMs * p0[i] * d, 0.0f) * samplesPerMs;
            p1[i] = juce::jmax (sweepMs * p1[i] * d, 0.0f) * samplesPerMs;
        }
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = block.getChannelPointer ((size_t) ch);
        auto& fbRamp = feedbackRamp[(size_t) ch];
        const float* d[numVoices];
        const float* w[numVoices];
        for (int k = 0; k < numVoices; ++k)
        {
            d[k] = voices[(size_t) k].phase.getReadPointer (ch);
            w[k] = voices[(size_t) k].window.getReadPointer (ch);
        }

        for (int i = 0; i < n; ++i)
        {
            const float x = data[i];
            float y[numVoices];
            float out = 0.0f;
            for (int k = 0; k < numVoices; ++k)
            {
                auto& v = voices[(size_t) k];
                v.line.pushSample (ch, x + v.memory[(size_t) ch]);
                y[k] = v.line.popSample (ch, d[k][i]);
                out += y[k] * w[k][i];
            }
            data[i] = out;
            const float g = fbRamp.getNextValue();
            for (int k = 0; k < numVoices; ++k)
                voices[(size_t) k].memory[(size_t) ch] = std::tanh (y[k] * g);
        }
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = block.getChannelPointer ((size_t) ch);
        for (int i = 0; i < n; ++i)
            data[i] = lowPass.processSample (ch, highPass.processSample (ch, data[i]));
    }
    auto wetBlock = block;
    gain.process (juce::dsp::ProcessContextReplacing<float> (wetBlock));

    mixer.mixWetSamples (block);
}
