// Utility chain: stereo width, then a balanced pan, then the level.
// Width c: L' = e (L + R) - g (R - L), R' = e (L + R) + g (R - L) with e = 1 / max (c + 1, 2),
// g = c e: c = 0 mono, 1 unchanged, 2 twice the side at a lower mid level. The width
// ramp steps once per 64 samples. Width and pan need two channels; a mono block gets
// the level alone.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_dsp/juce_dsp.h>

class ZvStereoWidth : public juce::dsp::ProcessorBase
{
public:
    static constexpr int stepInterval = 64;

    // Starts at the unchanged image, so a unit at its defaults never glides in.
    ZvStereoWidth() { width.setCurrentAndTargetValue (1.0f); }

    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        sampleRate = spec.sampleRate;
        reset();
    }
    void reset() override { width.reset ((int) std::floor (0.001 * sampleRate)); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setWidth (float c) noexcept { width.setTargetValue (std::isfinite (c) ? juce::jlimit (0.0f, 2.0f, c) : 1.0f); }
    float getWidth() const noexcept { return width.getCurrentValue(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> width;
    double sampleRate = 44100.0;
};

class ZvUtility : public juce::dsp::ProcessorBase
{
public:
    ZvUtility();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void setGain (float linear) noexcept;      // 30 ms ramp
    void setPan (float pan) noexcept;          // -1 .. 1, balanced rule
    void setWidth (float c) noexcept { width.setWidth (c); }

    const ZvStereoWidth& getWidthStage() const noexcept { return width; }

private:
    ZvStereoWidth width;
    juce::dsp::Panner<float> panner;
    juce::dsp::Gain<float> gain;
};
