// One generic property setter for every effect parameter record. Each record type
// has a table of field descriptors (letter, kind, member, range of a whole number);
// the named setters of the effect types all come down to setFromTable.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ModParam.h"
#include "model/Relaxed.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>

enum class FieldKind : std::uint8_t
{
    Bool,  // true above 0.5
    Int,   // truncated toward zero, then held inside [lowest, highest]
    Float, // stored as it comes
    Mod    // a ModParam: letter + digit, see ModParam::setField
};

template <typename Record>
struct FieldDesc
{
    char letter = 0;
    FieldKind kind = FieldKind::Float;
    Relaxed<bool> Record::*boolMember = nullptr;
    Relaxed<int> Record::*intMember = nullptr;
    Relaxed<float> Record::*floatMember = nullptr;
    ModParam Record::*modMember = nullptr;
    int lowest = 0, highest = 0;
};

// Each record type specialises this with `static constexpr FieldDesc<Record> fields[]`.
template <typename Record>
struct FieldTable;

// Descriptor builders. Members of a base record convert to members of the derived one,
// so records that extend a shared base list the base's members too.
template <typename Record>
struct Fields
{
    static constexpr int unbounded = std::numeric_limits<int>::max();

    static constexpr FieldDesc<Record> flag (char letter, Relaxed<bool> Record::*m)
    {
        FieldDesc<Record> f;
        f.letter = letter;
        f.kind = FieldKind::Bool;
        f.boolMember = m;
        return f;
    }

    // A whole number that selects one of `size` table entries: 0 .. size - 1.
    static constexpr FieldDesc<Record> index (char letter, Relaxed<int> Record::*m, int size)
    {
        return whole (letter, m, 0, size - 1);
    }

    // A whole number that indexes a table whose size is not settled yet: only kept from
    // going negative.
    static constexpr FieldDesc<Record> indexOpen (char letter, Relaxed<int> Record::*m)
    {
        return whole (letter, m, 0, unbounded);
    }

    // A whole number whose engine handles every value itself.
    static constexpr FieldDesc<Record> selector (char letter, Relaxed<int> Record::*m)
    {
        return whole (letter, m, std::numeric_limits<int>::min(), unbounded);
    }

    static constexpr FieldDesc<Record> number (char letter, Relaxed<float> Record::*m)
    {
        FieldDesc<Record> f;
        f.letter = letter;
        f.kind = FieldKind::Float;
        f.floatMember = m;
        return f;
    }

    static constexpr FieldDesc<Record> mod (char letter, ModParam Record::*m)
    {
        FieldDesc<Record> f;
        f.letter = letter;
        f.kind = FieldKind::Mod;
        f.modMember = m;
        return f;
    }

private:
    static constexpr FieldDesc<Record> whole (char letter, Relaxed<int> Record::*m, int lo, int hi)
    {
        FieldDesc<Record> f;
        f.letter = letter;
        f.kind = FieldKind::Int;
        f.intMember = m;
        f.lowest = lo;
        f.highest = hi;
        return f;
    }
};

namespace fxfields
{
// The digit ModParam::setField acts on: the last character, 0 when it is no digit.
inline int slotDigit (const juce::String& name)
{
    const auto last = name.length() < 2 ? name[0] : name.getLastCharacter();
    return juce::CharacterFunctions::isDigit (last) ? (int) (last - '0') : 0;
}

inline int truncateInto (float v, int lo, int hi)
{
    // In double, every int bound is exact and the cast below stays in range.
    const double t = std::trunc ((double) v);
    return (int) juce::jlimit ((double) lo, (double) hi, t);
}

template <typename Record>
const FieldDesc<Record>* find (juce::juce_wchar letter)
{
    for (const auto& f : FieldTable<Record>::fields)
        if ((juce::juce_wchar) f.letter == letter)
            return &f;
    return nullptr;
}

template <typename Record>
const Record& defaults()
{
    static const Record d {};
    return d;
}
} // namespace fxfields

// Stores one property into the record. Only the name's first character picks the field;
// letters the table lacks change nothing. A non-finite value reads as the field's default
// (for a modulation slot: no source, depth 0), so it never reaches the record.
template <typename Record>
void setFromTable (Record& r, const juce::Identifier& name, float value)
{
    const auto& text = name.toString();
    const auto* f = fxfields::find<Record> (text[0]);
    if (f == nullptr)
        return;

    const bool finite = std::isfinite (value);
    const auto& d = fxfields::defaults<Record>();

    switch (f->kind)
    {
        case FieldKind::Bool:
            r.*(f->boolMember) = finite ? value > 0.5f : (d.*(f->boolMember)).load();
            break;
        case FieldKind::Int:
            r.*(f->intMember) = finite ? fxfields::truncateInto (value, f->lowest, f->highest)
                                       : (d.*(f->intMember)).load();
            break;
        case FieldKind::Float:
            r.*(f->floatMember) = finite ? value : (d.*(f->floatMember)).load();
            break;
        case FieldKind::Mod:
            if (! finite)
                value = fxfields::slotDigit (text) == 0 ? (d.*(f->modMember)).value.load() : 0.0f;
            ModParam::setField (r.*(f->modMember), text, value);
            break;
    }
}
