// The dynamics units: compressor (type 37), gate (38), envelope shaper (39),
// limiter (40) and triggered envelope (47).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/dynamics/ZvCompressor.h"
#include "dsp/dynamics/ZvEnvShaper.h"
#include "dsp/dynamics/ZvGate.h"
#include "dsp/dynamics/ZvLimiter.h"
#include "dsp/dynamics/ZvTrigEnv.h"
#include "engines/CoreEngine.h"
#include "engines/dynamics/DynamicsDisplay.h"

// dB to gain, with -100 dB and below as silence.
inline float dbToGainOrZero (float db) noexcept { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

// Adds automatic make-up gain and a level meter to the compressor core. The make-up is recomputed
// whenever the parameters are applied, so it follows modulation of threshold and ratio.
class CompEngine final : public CoreEngine<CompEngine, CompParams, &setCompParam, ZvCompressor>
{
public:
    using CoreEngine::CoreEngine;

    // Sets the meter's publish period from the sample rate, for example 3360 samples at 48 kHz,
    // and then prepares the base.
    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;

    // Automatic make-up for the core's current threshold and ratio: 1 .. 100.
    static float makeUpGain (float threshold, float ratio) noexcept;

private:
    // One more than the limit of 512 that process() passes. The list is emptied only once its
    // count exceeds the limit, so with a capacity of 512 it would fill up and never start over.
    LevelListPublisher<513> meter;
};

class GateEngine final : public CoreEngine<GateEngine, GateParams, &setGateParam, ZvGate>
{
public:
    using CoreEngine::CoreEngine;

    void prepare (const juce::dsp::ProcessSpec& s) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;

private:
    // Has to stay above the limit of 64 given in process(); the list restarts after 65 values.
    LevelListPublisher<66> meter;
};

class EnvShprEngine final : public CoreEngine<EnvShprEngine, EnvShprParams, &setEnvShprParam, ZvEnvShaper>
{
public:
    using CoreEngine::CoreEngine;

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};

class LimiterEngine final : public CoreEngine<LimiterEngine, LimiterParams, &setLimiterParam, ZvLimiter>
{
public:
    LimiterEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine (id, masterTree, data)
    {
        keepStateOnResume = true; // power only fades the wet part; the core ran on unheard
    }

    // Passes on the delay reported by the core.
    int getLatencySamples() override { return core.getLatencySamples(); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};

// Fires one envelope per trigger edge, with armed as the memory between blocks.
class TrigEnvEngine final : public CoreEngine<TrigEnvEngine, TrigEnvParams, &setTrigEnvParam, ZvTrigEnv>
{
public:
    using CoreEngine::CoreEngine;

    void reset() override;
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
    // Power off: the envelope runs on unseen and nothing is updated.
    void applyPowerOff() noexcept { core.muteWet(); }

    // False from the firing until applyParameters() sees the trigger below 0.5 or reset() runs.
    bool isArmed() const noexcept { return armed; }

private:
    // Starts true, so the first trigger at or above 0.5 fires without having to be low before.
    bool armed = true;
};
