// Overdrive / distortion / saturation at twice the rate, then output gain, a three-band
// tone section (low peak, mid peak, high shelf) and a dry/wet mix whose dry path waits
// out the oversampler.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BiquadDesign.h"
#include "dsp/blocks/DryWetStage.h"
#include "dsp/blocks/Oversampler2x.h"
#include "dsp/blocks/TptOnePole.h"
#include "dsp/tables/CurveTable.h"

#include <array>

class ZvOdDist : public juce::dsp::ProcessorBase
{
public:
    ZvOdDist();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // 0 overdrive, 1 distortion, 2 saturation; anything else leaves the signal unshaped.
    void setMode (int m) noexcept { mode = m; }
    // Drive 0..1, reached over floor (0.003 fs) steps.
    void setDrive (float d) noexcept;
    void setOutputGain (float linear) noexcept { outputGain.setTargetValue (std::isfinite (linear) ? linear : 1.0f); }
    // Tone sliders 0..1 (-10 .. +10 dB), gliding one step per block; the filters are
    // designed again while they glide, and on the first block after a refresh.
    void setTone (float low, float mid, float high) noexcept;
    void refreshTone() noexcept { toneRefresh = true; }
    void setMix (float wet) noexcept { dryWet.setWet (wet); }
    void muteWet() noexcept
    {
        dryWet.setWet (0.0f);
        toneRefresh = true;
    }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept { dryWet.setDryBlock (block); }

    int getLatencySamples() const noexcept { return oversampler.latencySamples(); }
    int getOversamplingFactor() const noexcept { return oversampler.factor(); }
    float getFilterRate() const noexcept { return filterRate; }
    float getDrive() const noexcept { return drive; }
    const biquad::StereoFilter& getToneFilter (int i) const noexcept { return tone[(size_t) i]; }

    // One oversampled sample of mode 0 or 2 at drive d.
    float shapeSample (int m, float x, float d) const noexcept;

private:
    // Overdrive at drive d: sin (g x) / norm.
    struct SineDrive
    {
        float g, norm;
    };
    SineDrive sineDrive (float d) const noexcept;

    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
    void distort (juce::dsp::AudioBlock<float> up) noexcept;

    Oversampler2x oversampler;
    CurveTable<float> squareCurve;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> driveRamps;
    TptOnePole highPass, lowPass;
    juce::AudioBuffer<float> scratch;
    juce::SmoothedValue<float> outputGain { 1.0f };
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 3> toneRamps;
    std::array<biquad::StereoFilter, 3> tone;
    DryWetStage dryWet { BlockDryWetMixer::MixingRule::squareRoot3dB };
    double hostRate = 44100.0;
    float sampleRate = 44100.0f, filterRate = 88200.0f;
    float drive = 0.0f;
    int mode = 0;
    bool toneRefresh = true;
    int numChannels = 2, maxBlock = 0;
};
