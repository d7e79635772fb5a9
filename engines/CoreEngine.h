// The one form of an effect engine with real DSP. It owns the type's parameter record
// (kept in step with the unit's tree through the type's setter), the modulation sums of
// the record's knobs and the DSP core, and runs the steps every type shares: binding,
// prepare, reset, the power switch, publishing the knob sums once per block.
//
// A type derives as  class XEngine final : public CoreEngine<XEngine, XParams, &setXParam, XCore>
// and supplies only
//     void applyParameters() noexcept;  // power on: read params and knob (k, params.field) into core
// and, where it needs them,
//     void applyPowerOff() noexcept;    // power off: what the core does (default: core.muteWet())
//     void setDryBlock (...) override, prepare/reset extras.
// A core with getLatencySamples() has it reported to the lane (which aligns its dry path).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/blocks/Phasors.h"
#include "engines/KnobModulation.h"
#include "engines/ZvFxEngineBase.h"
#include "model/fx/FxParams.h"

#include <cmath>
#include <type_traits>

namespace fxknob
{
// Lowest modulated knob value the cores take.
constexpr float floor = 0.00001f;

// clamp (v, floor, 1); a value that is no number reads as the floor.
inline float unit (float v) noexcept { return std::isfinite (v) ? juce::jlimit (floor, 1.0f, v) : floor; }

// The knob's value with its modulation sum, as the cores take it.
inline float modulated (float base, float sum) noexcept { return unit (base + sum); }
} // namespace fxknob

// Tempo for a synced LFO, and the lock of its phase to the song position: from the
// second synced block on, while the rate is unmodulated and the host plays, the phase
// is the number of LFO cycles since the song start at the current increment.
void followHostTempo (StereoLfoPhasor& phasor, bool wasSynced, bool rateModulated, const MasterData& data) noexcept;

namespace coreengine
{
// Cores that delay their output (oversampling, look-ahead) say so with getLatencySamples().
template <typename Core, typename = void>
struct ReportsLatency : std::false_type
{
};
template <typename Core>
struct ReportsLatency<Core, std::void_t<decltype (std::declval<const Core&>().getLatencySamples())>> : std::true_type
{
};
} // namespace coreengine

template <typename Derived, typename Record, void (*Setter) (Record&, const juce::Identifier&, float), typename Core>
class CoreEngine : public ZvFxEngineBase
{
public:
    using Params = Record;

    CoreEngine (int id, juce::ValueTree& masterTree, MasterData& data)
        : ZvFxEngineBase (id, masterTree, data)
    {
        // The unit's stored settings are in force before the first block.
        ZvFxEngineBase::applyAllProperties (*this, unitTree);
    }

    void prepare (const juce::dsp::ProcessSpec& s) override
    {
        spec = s;
        prepareCommon();
        core.prepare (s);
        reset();
    }

    void reset() override
    {
        core.reset();
        parametersReloaded.store (true);
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        updateParameters();
        core.process (context);
    }

    void setParam (const juce::Identifier& name, float value) override { Setter (params, name, value); }

    // The core's own latency (it aligns its dry path to it); the lane adds it up.
    int getLatencySamples() override
    {
        if constexpr (coreengine::ReportsLatency<Core>::value)
            return juce::jmax (0, (int) core.getLatencySamples());
        else
            return 0;
    }

    const Record& getParams() const noexcept { return params; }
    const KnobModulation<Record>& getKnobs() const noexcept { return knobs; }
    const Core& getCore() const noexcept { return core; }

protected:
    // Once per block, before the core runs.
    void updateParameters() noexcept
    {
        auto& self = static_cast<Derived&> (*this);
        if (! followPowerSwitch (params.on))
        {
            if (keepStateOnResume)
                resetOnResume = false;
            // The core keeps running so its wet part fades out through the mixer's ramp.
            self.applyPowerOff();
            return;
        }
        knobs.update (params, *masterData, displayKeyBase);
        self.applyParameters();
        reloadTaken();
    }

    void applyPowerOff() noexcept { core.muteWet(); }

    // Knob k (its place among the record's modulatable knobs in letter order) with its sum.
    float knob (int k, const ModParam& p) const noexcept { return fxknob::modulated (p.value, knobs.sum (k)); }

    // The same inside other bounds (a value that is no number reads as lo).
    float knob (int k, const ModParam& p, float lo, float hi) const noexcept
    {
        const float v = p.value + knobs.sum (k);
        return std::isfinite (v) ? juce::jlimit (lo, hi, v) : lo;
    }

    // Types whose core runs on while off (a reverb tail, a running loop) come back
    // without a reset when switched on again.
    bool keepStateOnResume = false;

    Core core;
    Record params;
    KnobModulation<Record> knobs;
};
