// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dynamics/ZvDucker.h"

#include <cmath>

// Derives a falling gain from the level of one signal and applies it to another. computeGain fills
// the gain buffer from its input, and applyGain multiplies a block by that buffer, so computeGain
// must come first with an input of the same length. Until then the buffer holds ones and the block
// passes unchanged. prepare sets the release to 500 ms, so setRelease has to follow it.
ZvDucker_Engine::ZvDucker_Engine()
{
    sensitivityCurve.initialise ([] (float v) { return std::pow (v, 1.3f); }, 0.0f, 1.0f);
    ballistics.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::RMS);
}

void ZvDucker_Engine::prepare (const juce::dsp::ProcessSpec& s)
{
    spec = s;
    ballistics.prepare ({ s.sampleRate, s.maximumBlockSize, 1 });
    ballistics.setAttackTime (100.0f);
    releaseMs = 500.0;
    ballistics.setReleaseTime ((float) releaseMs);
    gain.assign ((size_t) s.maximumBlockSize, 1.0f);
    reset();
}

void ZvDucker_Engine::reset() noexcept
{
    ballistics.reset();
    std::fill (gain.begin(), gain.end(), 1.0f);
}

void ZvDucker_Engine::setSensitivity (float x) noexcept
{
    sensitivity = 10.0f * sensitivityCurve (x);
}

double ZvDucker_Engine::releaseTimeMs (float x) noexcept
{
    const double v = std::isfinite (x) ? juce::jlimit (0.0, 1.0, (double) x) : 0.5;
    // Exponential sweep: 0 gives 20.1 ms, 0.5 about 142 ms and 1 gives 1500 ms.
    return 20.1 + 1479.9 * (std::pow (124.0, v) - 1.0) / 123.0;
}

void ZvDucker_Engine::setRelease (float x) noexcept
{
    releaseMs = releaseTimeMs (x);
    ballistics.setReleaseTime ((float) releaseMs);
}

void ZvDucker_Engine::computeGain (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto n = juce::jmin (input.getNumSamples(), gain.size());
    if (n == 0)
        return;
    float* g = gain.data();

    if (input.getNumChannels() >= 2)
    {
        const float* l = input.getChannelPointer (0);
        const float* r = input.getChannelPointer (1);
        for (size_t i = 0; i < n; ++i)
            g[i] = (l[i] + r[i]) * 0.707f;
    }
    else if (input.getNumChannels() == 1)
    {
        std::copy (input.getChannelPointer (0), input.getChannelPointer (0) + n, g);
    }
    else
    {
        std::fill (g, g + n, 0.0f);
    }

    for (size_t i = 0; i < n; ++i)
    {
        // A sample that is no number would stick in the detector for good.
        const float x = std::isfinite (g[i]) ? std::abs (g[i]) : 0.0f;
        const float level = ballistics.processSample (0, x) * sensitivity;
        // A detected level of 0.05 at sensitivity 4 gives 0.2 and a gain of 0.8; from 0.25 upwards
        // the gain is 0.
        g[i] = 1.0f - juce::jlimit (0.0f, 1.0f, level);
    }
    ballistics.snapToZero();
}

void ZvDucker_Engine::applyGain (juce::dsp::AudioBlock<float>& block) const noexcept
{
    // Samples beyond the prepared block size are left at their own level.
    const auto n = juce::jmin (block.getNumSamples(), gain.size());
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), gain.data(), (int) n);
}
