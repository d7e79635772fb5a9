// Tape stop: once started, the signal runs through a delay whose length grows with the
// square of the stop's progress, so the read position slows linearly from normal speed
// to standstill within the stop time; a low-pass follows the slowdown down and the last
// tenth fades to silence. Released, the dry signal returns at once through the mixer.
// The tape line is sized once, in prepare, for the longest stop any tempo allows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/BlockDryWetMixer.h"
#include "dsp/blocks/FastDelayLine.h"
#include "dsp/blocks/LinearRamp.h"
#include "dsp/blocks/TptOnePole.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZvTapeStop : public juce::dsp::ProcessorBase
{
public:
    static constexpr float longestStopSeconds = 5.0f; // the longest stop at any tempo
    static constexpr int followerSteps = 4000;

    ZvTapeStop();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    // The limit of a synced stop at this tempo: clamp (720 / bpm, 2, 5) s.
    static float maxStopSecondsAt (float bpm) noexcept;
    // Free stop time of a knob value: 5 ms .. 4 s.
    float freeStopSeconds (float x) const noexcept { return stopTimeCurve (x); }

    void setMaxStopSeconds (float s) noexcept;
    float getMaxStopSeconds() const noexcept { return maxStopTime; }

    // Starts a stop of this length (clamped to 5 ms .. the limit); the output is the tape only.
    void startStop (float seconds) noexcept;
    // Back to the dry signal (the tape path runs on unheard).
    void release() noexcept;
    // The trigger is held this block (a finished stop only goes idle once it is released).
    void setTriggerHeld (bool held) noexcept { triggerHeld = held; }
    void muteWet() noexcept;
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) noexcept;

    bool isStopping() const noexcept { return stopping; }
    float getStopSeconds() const noexcept { return stopTime; }
    float getWetProportion() const noexcept { return mixer.getWetMixProportion(); }
    float getCutoff (int ch) const noexcept { return cutoffs[(size_t) juce::jlimit (0, 1, ch)]; }

private:
    struct Follower
    {
        float current = 0.0f, target = -1.0f, step = 0.0f;
        int countdown = 0;

        float next (float aim) noexcept
        {
            if (aim != target)
            {
                target = aim;
                countdown = followerSteps;
                step = (target - current) / (float) followerSteps;
            }
            if (countdown > 0)
            {
                current = --countdown == 0 ? target : current + step;
            }
            return current;
        }
        bool atRest() const noexcept { return countdown <= 0; }
    };

    juce::dsp::LookupTableTransform<float> stopTimeCurve, cutoffCurve;
    FastDelayLine tape;
    std::array<TptOnePole, 2> filterPerChannel; // one low-pass per channel
    std::array<float, 2> cutoffs { 20000.0f, 20000.0f };
    std::array<Follower, 2> followers;
    LinearRamp progress;
    juce::AudioBuffer<float> curveBlock;
    BlockDryWetMixer mixer { 512 };
    juce::AudioBuffer<float> dryStore;
    float exponent = 1.5f;
    float stopTime = 0.1f;
    float maxStopTime = longestStopSeconds;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    int maxBlock = 0;
    bool stopping = false, triggerHeld = false;
    bool prepared = false;
};
