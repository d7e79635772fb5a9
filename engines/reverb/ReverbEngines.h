// The three reverb units: reverb (type 41), modulated reverb (42: a chorus between the
// diffuser and the tank, and tank modulation) and tremolo reverb (43: a tremolo before or
// after the reverb). Switched off, the reverb runs on unheard and keeps its tail.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/reverb/ZvPlateReverb.h"
#include "engines/CoreEngine.h"

namespace reverbfx
{
// Wet proportion of the mix knob: x^2.1 over 1e-6 .. 0.9999999, at least floor.
float wetProportion (float x, float floor = 0.0f) noexcept;
// Modulation rate of the modulated reverb: 0.05 .. 5 Hz.
float modRateHz (float x) noexcept;
// Tremolo rate of the tremolo reverb: 0.01 .. 20 Hz.
float tremoloRateHz (float x) noexcept;
// Output gain knob: -12 .. +12 dB.
inline float gainDecibels (float x) noexcept { return x * 24.0f - 12.0f; }
} // namespace reverbfx

// The knobs the three share (letters b..g) and their ducking and gain.
template <typename Derived, typename Record, void (*Setter) (Record&, const juce::Identifier&, float), typename Core>
class PlateEngine : public CoreEngine<Derived, Record, Setter, Core>
{
public:
    PlateEngine (int id, juce::ValueTree& masterTree, MasterData& data) : CoreEngine<Derived, Record, Setter, Core> (id, masterTree, data)
    {
        this->keepStateOnResume = true;
    }

    void setDryBlock (const juce::dsp::AudioBlock<float>& block) override { this->core.setDryBlock (block); }

    void applyParameters() noexcept
    {
        const auto& p = this->params;
        auto& core = this->core;
        constexpr float lo = 0.00001f, hi = 0.999999f;
        core.setPreDelay (this->knob (0, p.preDelay, lo, hi));
        core.setDamping (this->knob (1, p.hiDamp, lo, hi));
        core.setDecay (this->knob (2, p.decay, lo, hi));
        core.setHighPass (this->knob (3, p.highPass, lo, hi));
        core.setLowPass (this->knob (4, p.lowPass, lo, hi));
        // The plain reverb reads the shared x^2.1 curve; the other two floor it at 1e-7.
        constexpr float wetFloor = std::is_same_v<Record, ReverbParams> ? 0.0f : 0.0000001f;
        core.setWetProportion (reverbfx::wetProportion (this->knob (5, p.mix, 0.000001f, 0.9999999f), wetFloor));
        core.setGainDecibels (reverbfx::gainDecibels (p.gain));
        core.setDucking (p.sens, p.release);
        static_cast<Derived&> (*this).applyOwn();
    }

    void applyOwn() noexcept {}
};

class ReverbEngine final : public PlateEngine<ReverbEngine, ReverbParams, &setReverbParam, ZvPlateReverb>
{
public:
    using PlateEngine::PlateEngine;
};

class ModverbEngine final : public PlateEngine<ModverbEngine, ModverbParams, &setModverbParam, ZvModPlateReverb>
{
public:
    using PlateEngine::PlateEngine;
    void applyOwn() noexcept;
};

class TremverbEngine final : public PlateEngine<TremverbEngine, TremverbParams, &setTremverbParam, ZvTremPlateReverb>
{
public:
    using PlateEngine::PlateEngine;
    void applyOwn() noexcept;
};
