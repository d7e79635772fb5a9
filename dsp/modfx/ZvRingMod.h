// Ring modulator core on a quadrature pair: the input's two all-pass branches (about
// 90 degrees apart) times the sine and cosine of a 1 Hz .. 10 kHz carrier give both
// sidebands, the sum frequency at twice the weight of the difference. The right
// channel may run on its own carrier up to 500 Hz away. The dry blend is the owner's.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/CoreCommon.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/filters/QuadratureSplitter.h"
#include "dsp/tables/CurveTable.h"

#include <juce_dsp/juce_dsp.h>

class ZvRingMod : public juce::dsp::ProcessorBase
{
public:
    ZvRingMod();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // Normalised frequency knob (0..1), reached one ramp step per block.
    void setFrequency (float v) noexcept;
    // Right-carrier offset in Hz, reached one ramp step per block.
    void setOffset (float hz) noexcept;

    // (7500^x - 1) / 7499 x 10000 + 1 Hz.
    float frequencyFor (float v) const noexcept { return frequencyCurve (v); }
    // The offset knob's curve in Hz: 0 around the centre, about -/+500 Hz at the ends.
    float offsetFor (float v) const noexcept { return offsetCurve (v); }
    float getLeftFrequency() const noexcept { return left.frequency; }
    float getRightFrequency() const noexcept { return right.frequency; }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    CurveTable<float> frequencyCurve, offsetCurve;
    Ramp frequencyRamp, offsetRamp;
    PhaseRamp left, right;
    QuadratureSplitter splitter;
    juce::AudioBuffer<float> carriers, branchA, branchB;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    bool prepared = false;
};
