// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dynamics/ZvEnvShaper.h"

#include "dsp/blocks/CoreCommon.h"

#include <cmath>

// Adds or removes punch and sustain in place. setAttack and setSustain each bend one coefficient
// of a follower pair away from neutral, and processChunk runs both pairs on one detector signal,
// so left and right get the same shaping. The pair differences scale a smoothed copy that is added
// to each channel. Follower and smoothing state carries over between chunks, and prepare has to
// size the detector buffer before process runs.
void ZvEnvShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jlimit (1, 2, (int) spec.numChannels);
    maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    work.setSize (2, maxBlock, false, true, true);
    dryWet.prepare (spec);
    reset();
}

void ZvEnvShaper::reset()
{
    work.clear();
    e1 = e2 = e3 = e4 = 0.0f;
    smooth.fill (0.0f);
    dryWet.reset();
}

void ZvEnvShaper::setAttack (float x) noexcept
{
    x = std::isfinite (x) ? juce::jlimit (0.00001f, 0.999999f, x) : 0.5f;
    // Both halves meet at 0.5. Above it a2 slows, down to about 10^-4 at 1, so e1 leads e2 and
    // onsets are boosted; below it a1 slows and the difference turns negative.
    const float a = x >= 0.5f ? x : 0.005f + 0.99f * x;
    // At 0.5 exactly both coefficients are the neutral one, so the two followers agree.
    a1 = a < 0.5f ? std::pow (10.0f, 5.0f * a - 4.0f) : neutralAttack;
    a2 = a > 0.5f ? std::pow (10.0f, 1.0f - 5.0f * a) : neutralAttack;
}

void ZvEnvShaper::setSustain (float y) noexcept
{
    y = std::isfinite (y) ? juce::jlimit (0.00001f, 0.999999f, y) : 0.5f;
    const float s = y >= 0.5f ? y : 0.01f + 0.98f * y;
    // Below 0.5 e3 falls faster than e4 and tails are cut; above 0.5 e4 falls faster and tails are
    // lifted.
    r3 = s < 0.5f ? 1.0f - std::pow (10.0f, -3.15f - 2.7f * s) : neutralRelease;
    r4 = s > 0.5f ? 1.0f - std::pow (10.0f, 2.7f * s - 5.85f) : neutralRelease;
}

void ZvEnvShaper::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    dspcore::processInPieces (context, numChannels, maxBlock, [this] (juce::dsp::AudioBlock<float> b) { processChunk (b); });
}

void ZvEnvShaper::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) block.getNumChannels();
    dryWet.push (block);

    float* det = work.getWritePointer (0);
    const float* l = block.getChannelPointer (0);
    if (channels > 1)
        juce::FloatVectorOperations::add (det, l, block.getChannelPointer (1), n);
    else
        std::copy (l, l + n, det);

    for (int i = 0; i < n; ++i)
    {
        // The followers are not rectified: they rise on positive values only.
        const float d = std::isfinite (det[i]) ? det[i] : 0.0f;
        e1 = e1 < d ? e1 + (d - e1) * a1 : e1 * releaseCoef;
        e2 = e2 < d ? e2 + (d - e2) * a2 : e2 * releaseCoef;
        e3 = e3 < d ? e3 + (d - e3) * sustainAttack : e3 * r3;
        e4 = e4 < d ? e4 + (d - e4) * sustainAttack : e4 * r4;
        // With both amounts at 0.5 each pair runs identically, so shape is 0 and only the 1.1 gain
        // below remains.
        const float shape = (e1 - e2) + (e3 - e4);
        for (int ch = 0; ch < channels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            auto& s = smooth[(size_t) ch];
            s = 0.982f * x[i] + 0.018f * s;
            x[i] += shape * s;
        }
    }
    // Once e1 has died away, or a follower is no longer finite, all state restarts from zero.
    if (e1 < 0.0000000001f || ! std::isfinite (e1 + e2 + e3 + e4))
    {
        e1 = e2 = e3 = e4 = 0.0f;
        smooth.fill (0.0f);
    }
    for (auto& s : smooth)
        if (! std::isfinite (s))
            s = 0.0f;

    block.multiplyBy (1.1f);
    dryWet.mix (block);
}
