// Pieces the distortion and lo-fi cores share: the shared cutoff curves they read, the
// high-pass and low-pass pair their sliders set, and the drive steps taken once per
// group of four oversampled samples.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/TptOnePole.h"
#include "dsp/tables/SharedTable.h"

#include <juce_dsp/juce_dsp.h>

namespace distortion
{
// Curves of the shared table.
constexpr int hpCutoffCurve = 25;      // 20 .. 1000 Hz
constexpr int hpCutoffCurve1500 = 28;  // 20 .. 1500 Hz
constexpr int foldLpCutoffCurve = 31;  // 500 .. 21000 Hz
constexpr int lpCutoffCurve21000 = 35; // 100 .. 21000 Hz

// A first-order high-pass then low-pass at the host rate whose slider values glide one
// step per block over floor (0.0004 fs) blocks; cutoffs stay below half the rate.
class SliderFilters
{
public:
    SliderFilters (int hpCurveIndex, int lpCurveIndex) : hpCurve (hpCurveIndex), lpCurve (lpCurveIndex)
    {
        highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
        lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        rate = spec.sampleRate;
        highPass.prepare (spec);
        lowPass.prepare (spec);
        reset();
    }

    void reset() noexcept
    {
        const int steps = (int) std::floor (0.0004 * rate);
        hpRamp.reset (steps);
        lpRamp.reset (steps);
        highPass.reset();
        lowPass.reset();
        apply();
    }

    // Once per block: the sliders' values (0..1) as targets, one step, new cutoffs.
    void update (float hpSlider, float lpSlider) noexcept
    {
        hpRamp.setTargetValue (std::isfinite (hpSlider) ? juce::jlimit (0.0f, 1.0f, hpSlider) : 0.0f);
        lpRamp.setTargetValue (std::isfinite (lpSlider) ? juce::jlimit (0.0f, 1.0f, lpSlider) : 1.0f);
        hpRamp.getNextValue();
        lpRamp.getNextValue();
        apply();
    }

    void process (juce::dsp::AudioBlock<float> block) noexcept
    {
        juce::dsp::ProcessContextReplacing<float> context (block);
        TptOnePole::processCascade (highPass, lowPass, context);
    }

    float getHighPassHz() const noexcept { return hpHz; }
    float getLowPassHz() const noexcept { return lpHz; }

private:
    void apply() noexcept
    {
        hpHz = dspcore::safeCutoff (table->curve (hpCurve) (hpRamp.getCurrentValue()), rate);
        lpHz = dspcore::safeCutoff (table->curve (lpCurve) (lpRamp.getCurrentValue()), rate);
        highPass.setCutoffFrequency (hpHz);
        lowPass.setCutoffFrequency (lpHz);
    }

    SharedTablePtr table;
    const int hpCurve, lpCurve;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> hpRamp { 0.1f }, lpRamp { 0.99f };
    TptOnePole highPass, lowPass;
    double rate = 44100.0;
    float hpHz = 20.0f, lpHz = 20000.0f;
};

// f (i, value) for each of n samples, value taken from ramp once per group of four
// samples and once per sample for the last one to three.
template <typename Ramp, typename F>
void withRampPerFour (Ramp& ramp, int n, F&& f) noexcept
{
    const int whole = n & ~3;
    int i = 0;
    for (; i < whole; i += 4)
    {
        const float v = ramp.getNextValue();
        f (i, v);
        f (i + 1, v);
        f (i + 2, v);
        f (i + 3, v);
    }
    for (; i < n; ++i)
        f (i, ramp.getNextValue());
}

} // namespace distortion
