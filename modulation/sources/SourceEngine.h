// The one form of a modulation source engine. It owns the type's settings record (kept in
// step with the unit's tree through the type's setter) and its signal core, and runs the
// steps every source shares: binding, prepare, reset, the power switch, the knob sums,
// publishing the output and host alignment.
//
// A type derives as
//     class XEngine final : public SourceEngine<XEngine, XParams, &setXParam, XCore, outputs>
// and supplies
//     static constexpr SourceKnob<XParams, XModSums> knobs[] { ... };  // knob k's record field and sum
//     void render (const Context&, int n) noexcept;  // on: knobSums() into the core, publish what it made
// and, where it needs them,
//     void publishPolarities() noexcept;  // every block, on or off (default: none)
//     void renderOff (int n) noexcept;    // off (default: silence)
//     void publishDisplayValues() override;
// Cores take prepare (rate, block), reset(); syncToHost (params, ppq, force) and restart()
// where they have them. Outputs: 1, 2 (X under the unit id, Y under unit id + 1000), or 0
// for sources that publish one value per block and render no block (MIDI).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/ZvModEngineBase.h"
#include "modulation/sources/SourceCycle.h"

#include <type_traits>

// Knob k of a source: its field in the settings record and the core's sum it feeds. The
// sum is published under unit id x 100 + k.
template <typename Record, typename Sums>
struct SourceKnob
{
    ModParam Record::*param;
    float Sums::*sum;
};

// The core of a source that has none (it reads MasterData itself).
struct NoSourceCore
{
    void prepare (double, int) noexcept {}
    void reset() noexcept {}
};

namespace sourceengine
{
template <typename Core, typename Record, typename = void>
struct AlignsToHost : std::false_type
{
};
template <typename Core, typename Record>
struct AlignsToHost<Core, Record,
                    std::void_t<decltype (std::declval<Core&>().syncToHost (std::declval<const Record&>(), 0.0f, false))>>
    : std::true_type
{
};

template <typename Core, typename = void>
struct Restarts : std::false_type
{
};
template <typename Core>
struct Restarts<Core, std::void_t<decltype (std::declval<Core&>().restart())>> : std::true_type
{
};
} // namespace sourceengine

template <typename Derived, typename Record, void (*Setter) (Record&, const juce::String&, float),
          typename Core = NoSourceCore, int outputs = 1>
class SourceEngine : public ZvModEngineBase
{
public:
    using Params = Record;
    using Context = juce::dsp::ProcessContextReplacing<float>;

    SourceEngine (int id, juce::ValueTree& masterTree, MasterData& data)
        : ZvModEngineBase (id, masterTree, data), params (makeRecord (data))
    {
        // The unit's stored settings are in force before the first block.
        applyAllProperties (unitTree);
    }

    void prepare (const juce::dsp::ProcessSpec& s) override
    {
        ZvModEngineBase::prepare (s);
        core.prepare (s.sampleRate, (int) s.maximumBlockSize);
        // Every core holds a block of max (maxBlock, 1) samples per output; the output is a
        // view of it, so the core's block needs no copy.
        const int samples = juce::jmax ((int) s.maximumBlockSize, 1);
        if constexpr (outputs == 1)
            useOutputStorage (core.output(), nullptr, samples);
        else if constexpr (outputs == 2)
            useOutputStorage (core.xOutput(), core.yOutput(), samples);
        reset();
    }

    void reset() override
    {
        core.reset();
        output.clear();
    }

    void process (const Context& context) override
    {
        auto& self = static_cast<Derived&> (*this);
        const int n = zvsrc::blockLength (context);
        self.publishPolarities();
        if (params.on)
            self.render (context, n);
        else
            self.renderOff (n);
    }

    void syncToHost (float ppq, bool force) override
    {
        if constexpr (sourceengine::AlignsToHost<Core, Record>::value)
            core.syncToHost (params, ppq, force);
    }

    void restartSequence() override
    {
        if constexpr (sourceengine::Restarts<Core>::value)
            core.restart();
    }

    void setParam (const juce::String& propertyId, float value) override { Setter (params, propertyId, value); }

    const Record& getParams() const noexcept { return params; }
    const Core& getCore() const noexcept { return core; }

protected:
    // The defaults of the steps a type may supply.
    void publishPolarities() noexcept {}
    void renderOff (int n) noexcept
    {
        if constexpr (outputs == 0)
        {
            publishBlockValue (0.0f);
        }
        else
        {
            clearOutput (n);
            publishValue (0.0f);
            if constexpr (outputs == 2)
                publishSecondValue (0.0f);
        }
    }

    // The sums of the type's knob list, each published under its place in the list.
    template <typename Sums>
    Sums knobSums() noexcept
    {
        Sums sums {};
        int k = 0;
        for (const auto& knob : Derived::knobs)
            sums.*knob.sum = knobSum (k++, params.*knob.param);
        return sums;
    }

    // The block of the cores that run from the host's tempo and position.
    template <typename Sums>
    void playCore (const Sums& sums, int n) noexcept
    {
        core.process (params, sums, master->bpm, master->ppqPosition, master->isPlaying, n);
    }

    // The core's block(s) into the output (nothing to copy where the output is the core's
    // block), and the published sample of each.
    void publishCore (int n, const float* x, const float* y = nullptr) noexcept
    {
        zvsrc::copyToOutput (output, 0, x, n);
        if constexpr (outputs == 2)
            zvsrc::copyToOutput (output, 1, y, n);
        publishOutput (n, 0);
        if constexpr (outputs == 2)
            publishOutput (n, 1, secondKey());
    }

    // A value-per-block source: its value, shown as its display too.
    void publishBlockValue (float v) noexcept
    {
        publishValue (v);
        publishDisplay (0, v);
    }

    int secondKey() const noexcept { return unitId + secondOutputOffset; }

    Record params;
    Core core;

private:
    static Record makeRecord (MasterData& data)
    {
        // Records that raise the rack's bipolar flag know the rack.
        if constexpr (std::is_constructible_v<Record, ModSrcData&>)
            return Record (data.modSources);
        else
            return Record();
    }
};
