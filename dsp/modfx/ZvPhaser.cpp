// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/modfx/ZvPhaser.h"

#include "dsp/blocks/FastTanh.h"
#include "dsp/blocks/CoreCommon.h"

#include <cmath>

namespace
{
// Passes the signal through a chain of first-order all-pass stages whose shared cutoff follows an
// LFO; mixing with the dry signal then makes the notches. The sweep is computed only at control
// points, controlInterval samples apart, and counter carries their position from block to block.
// processChunk fills the control buffer for the points that fall inside the block, and the sample
// loops pick up one value whenever their phase is 0. Stereo blocks go through runStereo with SSE2,
// others through the scalar loop, and both share the same stage states.
constexpr float twoPi = 6.2831853071795864f;
constexpr float pi = 3.1415926535897932f;

} // namespace

ZvPhaser::ZvPhaser()
{
    shapeTables[0].initialise ([] (float p) { return 0.5f * std::sin (twoPi * (p + 0.75f)) + 0.5f; }, 0.0f, 1.0f);
    // Starts at 0, peaks at 1 for p = 0.5 and is still low at p = 0.25, about 0.24, where the sine
    // has 0.5.
    shapeTables[1].initialise ([] (float p) { return 1.0f - std::pow (std::abs (std::sin (pi * (p + 0.5f))), 0.8f); },
                               0.0f, 1.0f);
    mixer.setMixingRule (BlockDryWetMixer::MixingRule::squareRoot3dB);
    // Gives each stage a coefficient that matches its initial cutoff.
    for (auto& chain : chains)
        for (auto& s : chain)
            setStageCutoff (s, s.cutoff);
}

void ZvPhaser::setStageCutoff (Stage& s, float hz) const noexcept
{
    // tan (pi f / fs) runs away towards Nyquist; the sweep already stops below it.
    s.cutoff = juce::jlimit (1.0f, nyquistGuard, hz);
    s.G = coefficientFor (s.cutoff);
}

// The trapezoidal one-pole coefficient, between 0 and 1 for cutoffs below Nyquist. A quarter of
// the sample rate gives tan (pi / 4) = 1 and so 0.5. It depends on sampleRate and has to be
// computed anew when that changes.
float ZvPhaser::coefficientFor (float cutoff) const noexcept
{
    const float g = std::tan (pi * cutoff / (float) sampleRate);
    return g / (1.0f + g);
}

float ZvPhaser::cutoffAt (float s) const noexcept
{
    // At low sample rates the guard replaces fMax as the top, so the full range of s stays usable.
    const float top = juce::jmin (nyquistGuard, fMax);
    const float lo = std::log10 (fMin);
    // Interpolates in the logarithm, so equal steps of s are equal musical intervals; s = 0.5
    // gives the geometric mean of fMin and top.
    return std::pow (10.0f, (std::log10 (top) - lo) * juce::jlimit (0.0f, 1.0f, s) + lo);
}

void ZvPhaser::setRate (float hz, bool sync) noexcept
{
    rate = hz;
    synced = sync;
    updateParameters();
}

// Writes the ramp targets directly and needs no updateParameters. The value is not limited here,
// as processChunk clamps the sum of centre and sweep.
void ZvPhaser::setCentre (float x) noexcept
{
    for (auto& r : centreRamp)
        r.setTargetValue (x);
}

void ZvPhaser::setDepth (float x) noexcept
{
    depthSetting = x;
    updateParameters();
}

void ZvPhaser::setFeedback (float x) noexcept
{
    feedbackSetting = x;
    updateParameters();
}

// Only stored; the next updateParameters passes it on. Full width is half an LFO cycle.
void ZvPhaser::setStereo (float x) noexcept { stereoTarget = 0.5f * x; }

void ZvPhaser::setMix (float x) noexcept
{
    wet = x;
    updateParameters();
}

void ZvPhaser::setStages (int count) noexcept { stages = juce::jlimit (minStages, maxStages, count); }

void ZvPhaser::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // Must be set before the stages are recomputed below, since setStageCutoff clamps against it.
    nyquistGuard = 0.49f * (float) sampleRate;
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);
    const juce::dsp::ProcessSpec own { sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels };

    for (auto& chain : chains)
        for (auto& s : chain)
        {
            s.state = 0.0f;
            setStageCutoff (s, s.cutoff);
        }

    mixer.prepare (own);
    dryStore.setSize (numChannels, maxBlock, false, false, true);
    mixer.setDryBlock (juce::dsp::AudioBlock<float> (dryStore));

    for (auto& r : centreRamp)
    {
        r.reset ((double) std::floor (0.03 * sampleRate), 1.0);
        r.setCurrentAndTargetValue (r.getTargetValue());
    }

    // The most control points a block can hold: one of ten intervals and one further sample that
    // starts on a point has eleven.
    controlLength = maxBlock / controlInterval + 1;
    // The phasor advances once per control point, so it is prepared with the control rate instead
    // of the sample rate.
    phasor.prepare ({ sampleRate / controlInterval, (juce::uint32) controlLength, (juce::uint32) maxChannels });
    control.setSize (maxChannels, controlLength);

    // Comes before reset so that the ramps jump to these targets.
    updateParameters();
    reset();
}

void ZvPhaser::reset() noexcept
{
    feedbackMemory.fill (0.0f);
    for (auto& chain : chains)
        for (auto& s : chain)
            s.state = 0.0f;
    phasor.reset();
    mixer.reset();
    for (auto& r : centreRamp)
        r.setCurrentAndTargetValue (r.getTargetValue());
    // Depth and centre ramps advance once per control point and the feedback ramps once per
    // sample, so their step counts stand for different spans of time.
    depthRamp.reset ((double) std::floor (sampleRate * 0.25 * 0.05), 1.0);
    stereoRamp.reset ((double) std::floor (0.0001 * sampleRate), 1.0);
    for (auto& r : feedbackRamp)
        r.reset ((double) std::floor (0.05 * sampleRate), 1.0);
    // Makes the first sample of the next block a control point.
    counter = 0;
}

void ZvPhaser::updateParameters() noexcept
{
    // Cycles per control point, hence the division by the control rate.
    phasor.increment.setTargetValue (std::abs (rate) / (float) (sampleRate / controlInterval));
    stereoRamp.setTargetValue (stereoTarget);
    phasor.stereoOffset.setTargetValue (stereoRamp.getNextValue());
    depthRamp.setTargetValue (0.5f * depthSetting);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, wet));
    // Feedback settings of 0..1 give 0.4..0.975, so some feedback stays even at 0.
    for (auto& r : feedbackRamp)
        r.setTargetValue (0.4f + 0.575f * feedbackSetting);
}

void ZvPhaser::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! dspcore::processInPieces (context, numChannels, maxBlock, [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); }))
        return;

    for (auto& m : feedbackMemory)
        m = dspcore::flushTiny (m);
    // Covers the stages not in use as well, since they keep their last state.
    for (auto& chain : chains)
        for (auto& s : chain)
            s.state = dspcore::flushTiny (s.state);
}

#if defined(__SSE2__)
// Both channels in two lanes of one register, per stage and for the feedback: lane by lane
// the arithmetic of the per-channel loop in processChunk, with the same control points.
void ZvPhaser::runStereo (float* left, float* right, int n, int used) noexcept
{
    float* data[maxChannels] = { left, right };
    // With counter at 0 the first sample is a control point and sets all stages anyway.
    if (counter != 0)
        for (auto& chain : chains)
        {
            // Stages switched in since the last control point join the sweep at once.
            const float hz = chain[0].cutoff;
            for (int k = 1; k < used; ++k)
                if (chain[(size_t) k].cutoff != hz)
                    setStageCutoff (chain[(size_t) k], hz);
        }

    __m128 g[maxStages], z[maxStages];
    for (int k = 0; k < used; ++k)
    {
        // Lane 0 is left and lane 1 right; the upper two lanes stay 0.
        g[k] = _mm_setr_ps (chains[0][(size_t) k].G, chains[1][(size_t) k].G, 0.0f, 0.0f);
        z[k] = _mm_setr_ps (chains[0][(size_t) k].state, chains[1][(size_t) k].state, 0.0f, 0.0f);
    }
    auto fb0 = feedbackRamp[0], fb1 = feedbackRamp[1];
    __m128 memory = _mm_setr_ps (feedbackMemory[0], feedbackMemory[1], 0.0f, 0.0f);
    const float* c[maxChannels] = { control.getReadPointer (0), control.getReadPointer (1) };
    const __m128 two = _mm_set1_ps (2.0f);
    int phase = counter;
    int next = 0;

    for (int i = 0; i < n; ++i)
    {
        if (phase == 0)
        {
            // Every stage of a channel takes the same cutoff: one coefficient for all of them.
            float G[maxChannels];
            for (int ch = 0; ch < maxChannels; ++ch)
            {
                const float hz = juce::jlimit (1.0f, nyquistGuard, c[ch][next]);
                G[ch] = coefficientFor (hz);
                for (int k = 0; k < used; ++k)
                {
                    // Written back to the stages so that the next block can start between control
                    // points with the right coefficient.
                    chains[(size_t) ch][(size_t) k].cutoff = hz;
                    chains[(size_t) ch][(size_t) k].G = G[ch];
                }
            }
            ++next;
            const __m128 both = _mm_setr_ps (G[0], G[1], 0.0f, 0.0f);
            for (int k = 0; k < used; ++k)
                g[k] = both;
        }

        __m128 x = _mm_sub_ps (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f), memory);
        for (int k = 0; k < used; ++k)
        {
            // One all-pass step: low is the low-pass output and 2 * low - x the all-pass. With
            // state 0, G = 0.5 and x = 1, v is 0.5, low 0.5, the new state 1 and the output 0; a
            // second 1 comes out as 1.
            const __m128 v = _mm_mul_ps (_mm_sub_ps (x, z[k]), g[k]);
            const __m128 low = _mm_add_ps (z[k], v);
            z[k] = _mm_add_ps (low, v);
            x = _mm_sub_ps (_mm_mul_ps (two, low), x);
        }
        alignas (16) float out[4];
        _mm_store_ps (out, x);
        data[0][i] = out[0];
        data[1][i] = out[1];
        // Becomes the feedback for the next sample; the output stored above is not saturated.
        memory = fastTanh4 (_mm_mul_ps (_mm_setr_ps (fb0.getNextValue(), fb1.getNextValue(), 0.0f, 0.0f), x));
        phase = (phase + 1) % controlInterval;
    }

    // Later blocks continue from these states, so leaving them in the registers would cause a jump
    // at each block border.
    for (int k = 0; k < used; ++k)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, z[k]);
        chains[0][(size_t) k].state = lanes[0];
        chains[1][(size_t) k].state = lanes[1];
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, memory);
    feedbackMemory[0] = lanes[0];
    feedbackMemory[1] = lanes[1];
    feedbackRamp[0] = fb0;
    feedbackRamp[1] = fb1;
}
#endif

void ZvPhaser::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    const int used = juce::jlimit (minStages, maxStages, stages);

    // Control points: the samples at which the running counter is 0.
    const int first = (controlInterval - counter) % controlInterval;
    // Has to agree with the number of times phase is 0 in the sample loops. With an interval of 8,
    // counter 3 and 20 samples, first is 5 and the points are 5 and 13, so m = 14 / 8 + 1 = 2.
    const int m = first < n ? (n - 1 - first) / controlInterval + 1 : 0;

    // Without a control point in the block, the phasor and the depth and centre ramps stay where
    // they are.
    if (m > 0)
    {
        juce::dsp::AudioBlock<float> ctl (control);
        phasor.render (ctl.getSubBlock (0, (size_t) m), m);
        const auto& curve = shapeTables[(size_t) juce::jlimit (0, numShapes - 1, shape)];
        float* c0 = control.getWritePointer (0);
        float* c1 = control.getWritePointer (1);
        for (int i = 0; i < m; ++i)
        {
            const float d = depthRamp.getNextValue();
            c0[i] = curve (c0[i]) * d;
            c1[i] = curve (c1[i]) * d;
        }
        // cutoffAt with its logarithms taken once per block.
        const float lo = std::log10 (fMin);
        const float span = std::log10 (juce::jmin (nyquistGuard, fMax)) - lo;
        for (int ch = 0; ch < maxChannels; ++ch)
        {
            float* c = control.getWritePointer (ch);
            auto& centre = centreRamp[(size_t) ch];
            // The sum is clamped, so a centre of 0.8 with a sweep value of 0.5 rests at the top of
            // the range instead of passing it.
            for (int i = 0; i < m; ++i)
                c[i] = std::pow (10.0f, span * juce::jlimit (0.0f, 1.0f, centre.getNextValue() + c[i]) + lo);
        }
    }

    // The stages work in place, so the dry signal is taken first.
    mixer.pushDrySamples (block);

#if defined(__SSE2__)
    if (channels == 2)
    {
        runStereo (block.getChannelPointer (0), block.getChannelPointer (1), n, used);
        counter = (counter + n) % controlInterval;
        mixer.mixWetSamples (block);
        return;
    }
#endif

    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = block.getChannelPointer ((size_t) ch);
        const float* c = control.getReadPointer (ch);
        auto& chain = chains[(size_t) ch];
        auto& fbRamp = feedbackRamp[(size_t) ch];
        float memory = feedbackMemory[(size_t) ch];
        // Each channel counts on its own copy, because all channels have to see the same control
        // points; counter itself moves once, after the loop.
        int phase = counter;
        int next = 0;

        for (int i = 0; i < n; ++i)
        {
            if (phase == 0)
            {
                // Every stage takes the same cutoff: one coefficient for all of them.
                const float hz = juce::jlimit (1.0f, nyquistGuard, c[next++]);
                const float G = coefficientFor (hz);
                for (int k = 0; k < used; ++k)
                {
                    chain[(size_t) k].cutoff = hz;
                    chain[(size_t) k].G = G;
                }
            }
            else if (i == 0)
            {
                // Stages switched in since the last control point join the sweep at once.
                const float hz = chain[0].cutoff;
                for (int k = 1; k < used; ++k)
                    if (chain[(size_t) k].cutoff != hz)
                        setStageCutoff (chain[(size_t) k], hz);
            }

            // Feedback is subtracted at the chain's input, and the stage step below must stay the
            // same arithmetic as in runStereo.
            float x = data[i] - memory;
            for (int k = 0; k < used; ++k)
            {
                auto& s = chain[(size_t) k];
                const float v = (x - s.state) * s.G;
                const float low = s.state + v;
                s.state = low + v;
                x = 2.0f * low - x;
            }
            data[i] = x;
            memory = fastTanh (fbRamp.getNextValue() * x);
            phase = (phase + 1) % controlInterval;
        }
        feedbackMemory[(size_t) ch] = memory;
    }

    // Keeps the control grid unbroken across blocks whose length is no multiple of the interval.
    counter = (counter + n) % controlInterval;

    mixer.mixWetSamples (block);
}
