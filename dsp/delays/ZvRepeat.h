// Triggered buffer repeat: while the trigger is held, a slice of the input of a set
// length is recorded (forwards, or for the reverse unit from the end of the buffer
// towards its start, so the forward loop plays it backwards) and then looped at a set
// speed through a window that fades every pass in and out, a low- and a high-pass, a
// pan and a volume stage. A crossfade switches between the live input and the loop; a
// second mixer blends the result with the dry signal. The capture is sized once, in
// prepare, for the longest slice any tempo allows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/Phasors.h"
#include "dsp/blocks/TptOnePole.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvRepeat : public juce::dsp::ProcessorBase
{
public:
    static constexpr float longestSliceSeconds = 5.0f; // the longest slice at any tempo
    static constexpr int minimumLength = 1024;
    static constexpr int fadeInLength = 128;

    explicit ZvRepeat (bool reversed = false);

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // The longest slice at this tempo: clamp (720 / bpm, 2, 5) s.
    static float maxSliceSecondsAt (float bpm) noexcept;
    void setMaxSliceSeconds (float s) noexcept;
    float getMaxSliceSeconds() const noexcept { return maxDuration; }
    // Slice length of a free duration knob: 5 ms .. 1 s.
    float freeDuration (float x) const noexcept { return durationCurve.processSample (x); }
    // Speed factor of the speed knob: 0.25 .. 1 .. 4.
    static float speedFactor (float s) noexcept;

    // ---- per block, before process
    // The trigger of this block; a rising trigger (not armed) starts a capture of d seconds.
    void setTrigger (bool on, float durationSeconds) noexcept;
    void setSpeed (float factor) noexcept;
    void setCutoffs (float lowPassPosition, float highPassPosition) noexcept;
    void setVolume (float linearGain) noexcept { volume.setGainLinear (linearGain); }
    void setPan (float p) noexcept { panner.setPan (p); }
    void setMix (float w) noexcept
    {
        mix.setWetMixProportion (w);
        mix.update();
    }
    void muteWet() noexcept { setMix (0.0f); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    bool isArmed() const noexcept { return armed; }
    bool isPlaying() const noexcept { return playing; }
    int getLengthSamples() const noexcept { return lengthSamples; }
    int getCapacity() const noexcept { return capture.getNumSamples(); }
    float getLowPassHz() const noexcept { return lowPassHz; }
    float getHighPassHz() const noexcept { return highPassHz; }
    const juce::AudioBuffer<float>& getCapture() const noexcept { return capture; }

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    void runBlock (juce::dsp::AudioBlock<float> block) noexcept;
    void record (const juce::dsp::AudioBlock<float>& block, int c) noexcept;

    const bool reversed;
    juce::dsp::LookupTableTransform<float> durationCurve, loopWindow;
    std::array<float, fadeInLength> fadeIn {};
    BasicPhasor phasor;
    juce::AudioBuffer<float> phaseBlock, capture, mixDry;
    TptOnePole lowPass, highPass;
    Ramp lowPassRamp, highPassRamp;
    juce::dsp::Panner<float> panner;
    juce::dsp::Gain<float> volume;
    BlockDryWetMixer crossfade { 512 };
    juce::AudioBuffer<float> crossfadeDry;
    BlockDryWetMixer mix { 0 }; // the Mix knob, no latency
    float lowPassHz = 50.0f, highPassHz = 20.0f;
    float maxDuration = longestSliceSeconds;
    float inverseDuration = 1.0f;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    int lengthSamples = minimumLength, remaining = 0, written = 0;
    bool armed = false, playing = false, triggerOn = false;
    bool prepared = false;
};
