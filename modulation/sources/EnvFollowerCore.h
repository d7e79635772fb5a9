// The envelope follower's signal: a mono detection signal (main input or side-chain),
// optionally band-limited by a saturating state-variable filter, measured as a running
// RMS, then followed with rise and fall times or, in dynamic mode, firing an
// attack-hold-release envelope whenever the block's level reaches the threshold.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/SharedTable.h"
#include "modulation/sources/MoreSourceParams.h"

#include <vector>

// Two-pole state-variable filter in topology-preserving form whose band-pass state is
// saturated by tanh; the response morphs low-pass (0) .. band-pass (0.5) .. high-pass (1).
class EnvfInputFilter
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept { s1 = s2 = 0.0f; }
    void setCutoff (float hz) noexcept;
    void setResponse (float morph) noexcept;
    void process (float* x, int n) noexcept;

    float cutoffHz() const noexcept { return cutoff; }
    float cutoffLimit() const noexcept { return limit; }

private:
    void updateCoefficients() noexcept;

    float sampleRate = 44100.0f;
    // Kept just below half the sample rate so tan() stays finite at low rates.
    float limit = 22000.0f;
    float cutoff = 1000.0f;
    float r2 = 1.0f / 0.70710677f;
    float g = 0.0f, h = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float wLP = 1.0f, wBP = 0.0f, wHP = 0.0f;
};

// Absolute value followed with separate rise and fall coefficients.
struct RiseFallFollower
{
    float sampleRate = 44100.0f;
    float riseCoefficient = 0.0f, fallCoefficient = 0.0f;
    float state = 0.0f;
    float inputGain = 1.0f;

    void setRiseTime (float seconds) noexcept { riseCoefficient = coefficient (seconds); }
    void setFallTime (float seconds) noexcept { fallCoefficient = coefficient (seconds); }
    float coefficient (float seconds) const noexcept;
    // In place: x -> follower state per sample.
    void process (float* x, int n) noexcept;
    // One sample already scaled and made positive; returns the new state.
    float follow (float x) noexcept
    {
        const float c = x > state ? riseCoefficient : fallCoefficient;
        state = (state - x) * c + x;
        return state;
    }
};

// Attack, hold, release (decay and sustain kept for the stage machine).
struct AtkHoldRelEnvelope
{
    enum Stage { idle = 0, attack = 1, decay = 2, hold = 3, toRelease = 4, release = 5 };

    int stage = idle;
    float attackTime = 0.0f, decayTime = 0.0f, sustainLevel = 1.0f, releaseTime = 0.0f;
    double sampleRate = 44100.0;
    float value = 0.0f;
    float attackCoefficient = 0.0f, decayCoefficient = 0.0f, releaseStep = -1.0f;
    float attackOffset = 0.0f, decayOffset = 0.0f;
    float holdTime = 0.0f;
    int holdCounter = 0;
    float k = 1.0e-8f; // curve constant

    void updateCoefficients() noexcept;
    // level >= threshold: (re)starts the envelope from its current value.
    void trigger() noexcept;
    float step() noexcept;
};

class EnvFollowerCore
{
public:
    struct Sums
    {
        float inGain = 0.0f, freq = 0.0f, rise = 0.0f, fall = 0.0f, thresh = 0.0f;
    };

    EnvFollowerCore();

    void prepare (double sampleRate, int maxBlock);
    void reset() noexcept;

    // Renders n samples (at most maxBlock) and returns output[min(n - 1, 35)]. main0 is the
    // main input's channel 0, main1 its channel 1 or null; side is the side-chain block
    // (sideLength samples, null when there is none; a short block reads as silence
    // beyond its end). With the unit off the block is cleared and 0 is returned.
    float process (const EnvfParams& params, const Sums& sums, const float* main0, const float* main1,
                   const float* side, int sideLength, int n) noexcept;

    const float* output() const noexcept { return out.data(); }
    float* output() noexcept { return out.data(); } // the engine's output views it
    // The current envelope clamped into 0..0.9999999 (display + 50).
    float display() const noexcept;

    const EnvfInputFilter& filter() const noexcept { return inputFilter; }
    float filterGain() const noexcept { return gainOfFilter; }
    float rms() const noexcept { return rmsState; }
    float threshold() const noexcept { return detectorThreshold; }
    float detectorLevel() const noexcept { return level; }

private:
    SharedTablePtr sharedTable;
    float sampleRateF = 44100.0f;
    const float rmsCoefficient;
    float rmsState = 0.0f;
    EnvfInputFilter inputFilter;
    RiseFallFollower follower;
    AtkHoldRelEnvelope envelope;
    float detectorThreshold = 0.8f;
    float level = 0.0f;
    bool dynamicMode = false;
    float gainOfFilter = 1.0f;
    std::vector<float> work, out;
};
