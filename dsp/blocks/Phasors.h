// Phase generators shared by the LFO-driven effects and the modulation sources.
// Each writes one 0..1 phase per sample; increments are fractions of a cycle per
// sample behind a linear ramp. While the increment is steady the phase is computed
// four samples at a time; that path gives the same values as stepping sample by
// sample (up to float rounding), and the phase carries on across blocks.
// Fields are public: owners set tempo, sync and ramp state directly.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

using PhasorRamp = LinearRamp;

// Free-running single-channel phase, 0.3 ms increment ramp.
struct BasicPhasor
{
    bool synced = false;
    bool resyncPending = false;
    PhasorRamp increment;
    float sampleRate = 48000.0f;
    float inverseRate = 1.0f / 48000.0f;
    float samplesPerBeat = 24000.0f;
    float bpm = 120.0f;
    float phase = 0.0f;
    float rampSeconds = 0.0003f;
    alignas (16) float lanePhase[4] {};
    alignas (16) float laneIncrement[4] {};

    void setRate (float hz) noexcept;
    void setBpm (float value) noexcept;
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    // Writes n phases into channel 0 of the block.
    void render (const juce::dsp::AudioBlock<float>& block, int n) noexcept;
};

// Two-channel LFO phase: channel 0 is the phase plus a phase offset, channel 1
// channel 0 plus a stereo offset (both in cycles, each behind a 10 ms ramp).
struct StereoLfoPhasor
{
    StereoLfoPhasor() noexcept;

    bool synced = false;
    bool resyncPending = false;
    PhasorRamp increment;
    PhasorRamp stereoOffset;   // target written by the owner
    PhasorRamp phaseOffset;
    float sampleRate = 48000.0f;
    float inverseRate = 1.0f / 48000.0f;
    float samplesPerBeat = 24000.0f;
    float bpm = 120.0f;
    float phase = 0.0f;
    float phaseOffsetValue = 0.0f;
    float stereoTarget = 0.0f;  // a copy some owners keep; render does not read it
    float rampSeconds = 0.01f;  // increment ramp; owners may change it before prepare
    alignas (16) float lanePhase[4] {};
    alignas (16) float laneIncrement[4] {};

    void setRate (float hz) noexcept;
    void setSync (float value) noexcept;
    void setBpm (float value) noexcept;
    void setPhaseOffset (float x) noexcept;
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    // Channel 0 always; channel 1 only when the block has exactly two channels.
    void render (const juce::dsp::AudioBlock<float>& block, int n) noexcept;
};

// Single-channel phase with an optional fixed offset and a one-shot mode in which
// the phase climbs to 0.9999 and holds there. Increment ramp 5 ms by default.
struct SmoothPhasor
{
    static constexpr float oneShotLimit = 0.9999f;

    bool synced = false;
    bool resyncPending = false;
    bool oneShot = false;
    bool finished = false;
    PhasorRamp increment;
    float sampleRate = 48000.0f;
    float inverseRate = 1.0f / 48000.0f;
    float samplesPerBeat = 24000.0f;
    float bpm = 120.0f;
    float phase = 0.0f;
    float offset = 0.0f;
    alignas (16) float lanePhase[4] {};
    alignas (16) float laneIncrement[4] {};
    alignas (16) float laneLimit[4] { oneShotLimit, oneShotLimit, oneShotLimit, oneShotLimit };

    void setRate (float hz) noexcept;
    void setBpm (float value) noexcept;
    void setOffset (float x) noexcept;
    void setOneShot (float value) noexcept;
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void reset() noexcept;
    // Writes n phases into channel 0. The offset applies to free-running mode
    // only; one-shot mode ignores it.
    void render (const juce::dsp::AudioBlock<float>& block, int n) noexcept;
};

// Carrier phase with a signed frequency: negative frequencies run the phase
// downwards. The magnitude glides; the owner chooses the glide length.
struct PhaseRamp
{
    float inverseRate = 1.0f / 48000.0f;
    float phase = 0.0f;
    float frequency = 0.0f;
    float increment = 0.0f;
    bool negative = false;
    PhasorRamp magnitude;

    // Sample rate (floor 1000 Hz) and glide length in samples; the glide is snapped.
    void prepare (double sampleRate, int magnitudeRampSteps) noexcept;
    // Phase 0, glide snapped.
    void reset() noexcept;
    void setFrequency (float hz) noexcept;
    // Channel 0 gets the phase before each step; channel 1, if present, a copy.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
};
