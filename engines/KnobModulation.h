// The modulation sums of an effect record's modulatable knobs, found through the
// record's field table: knob index = the field's place among the record's ModParam
// fields in letter order. Once per block the engine updates them and publishes each
// under fxId x 100 + knob index (the knob rings add it to the knob's own value).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MasterData.h"
#include "model/fx/FieldTable.h"
#include "model/fx/FxParams.h"
#include "modulation/ModulationSum.h"

#include <array>
#include <iterator>
#include <type_traits>

namespace fxfields
{
// Records without a field table have no modulatable knobs.
template <typename Record, typename = void>
struct TableOf
{
    static constexpr std::array<FieldDesc<Record>, 1> fields {};
};

template <typename Record>
struct TableOf<Record, std::void_t<decltype (FieldTable<Record>::fields)>> : FieldTable<Record>
{
};

// Where knob k's sum is published (fxId x 100 + key): the knob index itself, except for
// the units whose panels list their trigger button first and the limiter.
template <typename Record>
struct DisplayOrder
{
    static constexpr int key (int knob) noexcept { return knob; }
};

// Panels that list the trigger button first: the trigger (the knob of the last letter)
// at 0, the knobs before it from 1 on.
template <int triggerKnob>
struct TriggerFirst
{
    static constexpr int key (int knob) noexcept
    {
        return knob == triggerKnob ? 0 : (knob < triggerKnob ? knob + 1 : knob);
    }
};

// Letters c time, d trigger.
template <>
struct DisplayOrder<TapeStpParams> : TriggerFirst<1>
{
};

// Letters c..g duration, speed, volume, mix, pan, then j trigger.
template <>
struct DisplayOrder<RepeatParams> : TriggerFirst<5>
{
};

// Letters b..e attack, hold, decay, mix, then h trigger.
template <>
struct DisplayOrder<TrigEnvParams> : TriggerFirst<4>
{
};

// Letters b threshold, c input gain, d release: the release at 1, the input gain at 2.
template <>
struct DisplayOrder<LimiterParams>
{
    static constexpr int key (int knob) noexcept { return knob == 1 ? 2 : (knob == 2 ? 1 : knob); }
};
} // namespace fxfields

template <typename Record>
class KnobModulation
{
public:
    static constexpr int maxKnobs = (int) std::size (fxfields::TableOf<Record>::fields);

    KnobModulation()
    {
        slots.fill (-1);
        for (const auto& f : fxfields::TableOf<Record>::fields)
            if (f.kind == FieldKind::Mod && f.modMember != nullptr && numKnobs < maxKnobs)
            {
                // Insertion by letter keeps the knob order independent of the table's order.
                int at = numKnobs++;
                while (at > 0 && letters[(size_t) at - 1] > f.letter)
                {
                    letters[(size_t) at] = letters[(size_t) at - 1];
                    members[(size_t) at] = members[(size_t) at - 1];
                    --at;
                }
                letters[(size_t) at] = f.letter;
                members[(size_t) at] = f.modMember;
            }
    }

    // Audio thread: every knob's sum from this block's source values, published.
    void update (const Record& r, MasterData& data, int displayKeyBase) noexcept
    {
        for (int k = 0; k < numKnobs; ++k)
        {
            sums[(size_t) k] = modulationSum (data.sourceValues, r.*(members[(size_t) k]));
            data.fxValues.publish (displayKeyBase + fxfields::DisplayOrder<Record>::key (k), sums[(size_t) k],
                                   slots[(size_t) k]);
        }
    }

    int size() const noexcept { return numKnobs; }
    float sum (int knob) const noexcept { return knob >= 0 && knob < numKnobs ? sums[(size_t) knob] : 0.0f; }
    char letter (int knob) const noexcept { return knob >= 0 && knob < numKnobs ? letters[(size_t) knob] : 0; }
    // The knob index of a field letter, or -1.
    int indexOf (char l) const noexcept
    {
        for (int k = 0; k < numKnobs; ++k)
            if (letters[(size_t) k] == l)
                return k;
        return -1;
    }

private:
    int numKnobs = 0;
    std::array<ModParam Record::*, (size_t) maxKnobs> members {};
    std::array<char, (size_t) maxKnobs> letters {};
    std::array<float, (size_t) maxKnobs> sums {};
    std::array<int, (size_t) maxKnobs> slots {}; // where each sum was last published (-1: not yet)
};
