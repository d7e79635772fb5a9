// Lowers an effect's wet signal while the effect's own input is loud. Owned by effects
// (delays, reverbs) that duck their wet part: per block they set the sensitivity and the
// release, compute the gain from their dry input, and apply it to their wet block.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

class ZvDucker_Engine
{
public:
    ZvDucker_Engine();

    // Allocates the gain buffer for spec.maximumBlockSize samples; attack 100 ms, release 500 ms.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    // The ducker only computes and applies gains; the owner's audio passes elsewhere.
    void process (const juce::dsp::ProcessContextReplacing<float>&) noexcept {}

    // x in 0..1: sensitivity 10 x^1.3.
    void setSensitivity (float x) noexcept;
    // x in 0..1: release 20.1 .. 1500 ms on an exponential curve (142 ms at 0.5).
    void setRelease (float x) noexcept;

    // Fills the gain buffer from the owner's dry input (at most the prepared block size).
    void computeGain (const juce::dsp::AudioBlock<const float>& input) noexcept;
    void computeGain (const juce::dsp::AudioBlock<float>& input) noexcept
    {
        computeGain (juce::dsp::AudioBlock<const float> (input));
    }
    // Scales every channel of the block by the last computed gains.
    void applyGain (juce::dsp::AudioBlock<float>& block) const noexcept;

    float getSensitivity() const noexcept { return sensitivity; }
    double getReleaseMs() const noexcept { return releaseMs; }
    const float* getGain() const noexcept { return gain.data(); }
    int getGainSize() const noexcept { return (int) gain.size(); }

    static double releaseTimeMs (float x) noexcept;

private:
    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    float sensitivity = 0.0f;
    double releaseMs = 500.0;
    juce::dsp::BallisticsFilter<float> ballistics;
    CurveTable<float> sensitivityCurve;
    std::vector<float> gain;
};
