// The modulated delay: the echo engine with an LFO that either lengthens the delay
// times by up to 6 ms (a chorus on the echoes) or dips the wet level (a tremolo on the
// echoes), with a sine or a peaked shape and a stereo phase offset.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "dsp/delays/ZvDelayCore.h"
#include "dsp/tables/CurveTable.h"

class ZvModDelay : public ZvDelayCore
{
public:
    enum Target
    {
        time = 0,
        amplitude = 1
    };
    static constexpr int numShapes = 2;
    static constexpr float maxModSeconds = 0.006f;

    ZvModDelay();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // 0 sine, 1 peaked; other values are held at the nearest.
    void setShape (int index) noexcept { shapeIndex = juce::jlimit (0, numShapes - 1, index); }
    // 0 time, 1 amplitude; any other value leaves the echoes unmodulated.
    void setTarget (int t) noexcept { target = t; }
    void setRate (float hz) noexcept;
    void setDepth (float x) noexcept;
    // 0..1: the right channel's LFO runs 0 .. half a cycle behind the left.
    void setStereo (float x) noexcept;

    float getMaxModSamples() const noexcept { return maxModSamples; }
    const StereoLfoPhasor& getPhasor() const noexcept { return phasor; }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    void renderShape (int n) noexcept;

    std::array<CurveTable<float>, numShapes> shapes;
    StereoLfoPhasor phasor;
    juce::AudioBuffer<float> modBuffer; // LFO of each channel, then the depth ramp
    Ramp depthRamp, stereoRamp;
    int shapeIndex = 0;
    int target = time;
    float maxModSamples = 0.0f;
};
