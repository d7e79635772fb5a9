// The distortion and lo-fi units: lo-fi (type 29), clipper (30), overdrive/distortion
// (31), wavefolder (32) and pulse modulator (33). The oversampled ones report the
// oversampler's whole-sample latency; their cores delay their own dry path to match.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/distortion/ZvClip.h"
#include "dsp/distortion/ZvLofi.h"
#include "dsp/distortion/ZvOdDist.h"
#include "dsp/distortion/ZvPulseMod.h"
#include "engines/CoreEngine.h"

namespace distortion
{
// The knobs that take their modulation sum twice: once inside the first clamp, once after.
inline float twiceModulated (float base, float sum, float lo = 0.00000001f) noexcept
{
    const float inner = std::isfinite (base + sum) ? juce::jlimit (0.00001f, 1.0f, base + sum) : 0.00001f;
    const float v = inner + sum;
    return std::isfinite (v) ? juce::jlimit (lo, 1.0f, v) : lo;
}
} // namespace distortion

class ClipEngine final : public CoreEngine<ClipEngine, ClipParams, &setClipParam, ZvClip>
{
public:
    ClipEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine (id, masterTree, data)
    {
        keepStateOnResume = true; // power only fades the wet part; the core ran on unheard
    }
    int getLatencySamples() override { return core.getLatencySamples(); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};

class OdDistEngine final : public CoreEngine<OdDistEngine, OdDistParams, &setOdDistParam, ZvOdDist>
{
public:
    OdDistEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine (id, masterTree, data)
    {
        keepStateOnResume = true; // power only fades the wet part; the core ran on unheard
    }
    int getLatencySamples() override { return core.getLatencySamples(); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};

class FoldEngine final : public CoreEngine<FoldEngine, FoldParams, &setFoldParam, ZvWavefolder>
{
public:
    using CoreEngine::CoreEngine;
    int getLatencySamples() override { return core.getLatencySamples(); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};

class PlsMdEngine final : public CoreEngine<PlsMdEngine, PlsMdParams, &setPlsMdParam, ZvPulseMod>
{
public:
    using CoreEngine::CoreEngine;
    int getLatencySamples() override { return core.getLatencySamples(); }
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;
};

class LofiEngine final : public CoreEngine<LofiEngine, LofiParams, &setLofiParam, ZvLofi>
{
public:
    using CoreEngine::CoreEngine;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { core.setDryBlock (block); }
    void applyParameters() noexcept;

    // Hold rate in Hz for the knob's value s: 100 .. 44100.
    static int holdRate (float s) noexcept;
};
