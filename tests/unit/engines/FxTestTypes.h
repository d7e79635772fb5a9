// What the effect tests share: each type's engine class, and a reader that takes a
// snapshot of an engine's parameter record field by field, keyed by property letter.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engines/FxEngines.h"

#include <map>
#include <optional>

namespace fxtest
{
// Copies an engine's parameter record into a map from property letter to tagged value, so that
// records of unrelated classes can be compared and printed in one form. A test finds a row by type
// number with engineTypeOf, then calls the row's function pointers: one reads a live engine, the
// other a freshly made record. Both end in snapshotOfRecord, which walks the record's field table.
// The tag in each value decides which of its members are filled, compared and printed. A snapshot
// holds copies, so one taken earlier can be compared with the engine's later state.
struct FieldValue
{
    // Selects which members below count; the rest keep their initial values and are ignored by
    // comparison and printing.
    FieldKind kind = FieldKind::Float;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    // From here on the members belong to the Mod kind, while a plain Float uses f. Entries of
    // depth and source with the same index form one pair.
    float value = 0.0f;
    float depth[3] {};
    int source[3] {};
    bool modulated = false;

    // Exact: a value that should not have moved must not have moved at all.
    bool operator== (const FieldValue& o) const
    {
        // Kinds are compared first, so a Bool holding false never equals an Int holding 0.
        if (kind != o.kind)
            return false;
        switch (kind)
        {
            case FieldKind::Bool: return b == o.b;
            case FieldKind::Int: return i == o.i;
            case FieldKind::Float: return f == o.f;
            case FieldKind::Mod:
                // Float equality has no tolerance: 0.0f equals -0.0f, but a NaN differs even from
                // its own copy.
                for (int k = 0; k < 3; ++k)
                    if (! (depth[k] == o.depth[k]) || source[k] != o.source[k])
                        return false;
                return value == o.value && modulated == o.modulated;
        }
        // Reached only when kind is none of the cases above; such a value equals nothing, itself
        // included.
        return false;
    }
    bool operator!= (const FieldValue& o) const { return ! (*this == o); }
};

// Lives in the namespace of FieldValue so that GoogleTest finds it by argument-dependent lookup
// and prints readable values on failure. A Mod value shows each source before its depth, as in
// "mod 0.5 [2 0.25, 0 0, 0 0] on". At the stream's default six significant digits, two unequal
// floats can print alike.
inline std::ostream& operator<< (std::ostream& os, const FieldValue& v)
{
    switch (v.kind)
    {
        case FieldKind::Bool: return os << "bool " << v.b;
        case FieldKind::Int: return os << "int " << v.i;
        case FieldKind::Float: return os << "float " << v.f;
        case FieldKind::Mod:
            return os << "mod " << v.value << " [" << v.source[0] << " " << v.depth[0] << ", " << v.source[1] << " "
                      << v.depth[1] << ", " << v.source[2] << " " << v.depth[2] << "] " << (v.modulated ? "on" : "off");
    }
    return os;
}

using Snapshot = std::map<char, FieldValue>;

// The record type picks the field table at compile time, and each entry's pointer to member reads
// the field from r.
template <typename Record>
Snapshot snapshotOfRecord (const Record& r)
{
    Snapshot s;
    for (const auto& f : FieldTable<Record>::fields)
    {
        FieldValue v;
        v.kind = f.kind;
        // Only the member pointer that matches the kind is followed, so a table entry must set
        // that one.
        switch (f.kind)
        {
            case FieldKind::Bool: v.b = r.*(f.boolMember); break;
            case FieldKind::Int: v.i = r.*(f.intMember); break;
            case FieldKind::Float: v.f = r.*(f.floatMember); break;
            case FieldKind::Mod:
            {
                const ModParam& p = r.*(f.modMember);
                v.value = p.value;
                for (int k = 0; k < 3; ++k)
                {
                    v.depth[k] = p.depth[k];
                    v.source[k] = p.source[k];
                }
                v.modulated = p.modulated;
                break;
            }
        }
        // If a table listed a letter twice, the later entry would replace the earlier one and the
        // map would be smaller than the table.
        s[f.letter] = v;
    }
    return s;
}

// Empty when the engine is not of that class.
template <typename Engine>
std::optional<Snapshot> snapshotOf (const ZvFxEngineBase& e)
{
    // The pointer form of the cast gives null on a mismatch instead of throwing; an engine derived
    // from Engine would also pass.
    if (auto* typed = dynamic_cast<const Engine*> (&e))
        return snapshotOfRecord (typed->getParams());
    return std::nullopt;
}

// Needs no engine: the braces build a record holding just the initial values its type declares.
template <typename Engine>
Snapshot defaultsOf()
{
    return snapshotOfRecord (typename Engine::Params {});
}

// Plain function pointers hide the engine class, so instantiations for different engines fit in
// one array and a test can loop over them.
struct EngineType
{
    int type;
    const char* className;
    // Gives an empty optional when the engine passed is not of this row's class, so check it
    // before use.
    std::optional<Snapshot> (*snapshot) (const ZvFxEngineBase&);
    Snapshot (*defaults)();
};

// Every type with a parameter record; 51, the scope, has none.
inline const EngineType engineTypes[] = {
    { 10, "SmpDlEngine", &snapshotOf<SmpDlEngine>, &defaultsOf<SmpDlEngine> },
    { 11, "GrnDlEngine", &snapshotOf<GrnDlEngine>, &defaultsOf<GrnDlEngine> },
    { 12, "FltDlEngine", &snapshotOf<FltDlEngine>, &defaultsOf<FltDlEngine> },
    { 13, "ModDlEngine", &snapshotOf<ModDlEngine>, &defaultsOf<ModDlEngine> },
    { 14, "TapeDlEngine", &snapshotOf<TapeDlEngine>, &defaultsOf<TapeDlEngine> },
    { 15, "ChorusEngine", &snapshotOf<ChorusEngine>, &defaultsOf<ChorusEngine> },
    { 16, "TriChorusEngine", &snapshotOf<TriChorusEngine>, &defaultsOf<TriChorusEngine> },
    { 17, "VibratoEngine", &snapshotOf<VibratoEngine>, &defaultsOf<VibratoEngine> },
    { 18, "FlangerEngine", &snapshotOf<FlangerEngine>, &defaultsOf<FlangerEngine> },
    { 19, "BbpFlangerEngine", &snapshotOf<BbpFlangerEngine>, &defaultsOf<BbpFlangerEngine> },
    { 20, "PhaserEngine", &snapshotOf<PhaserEngine>, &defaultsOf<PhaserEngine> },
    { 21, "DualCombEngine", &snapshotOf<DualCombEngine>, &defaultsOf<DualCombEngine> },
    { 22, "TrePanEngine", &snapshotOf<TrePanEngine>, &defaultsOf<TrePanEngine> },
    { 23, "WowFlutterEngine", &snapshotOf<WowFlutterEngine>, &defaultsOf<WowFlutterEngine> },
    { 24, "BiquadEngine", &snapshotOf<BiquadEngine>, &defaultsOf<BiquadEngine> },
    { 25, "LadderEngine", &snapshotOf<LadderEngine>, &defaultsOf<LadderEngine> },
    { 26, "ThrBndEQEngine", &snapshotOf<ThrBndEQEngine>, &defaultsOf<ThrBndEQEngine> },
    { 27, "FormantEngine", &snapshotOf<FormantEngine>, &defaultsOf<FormantEngine> },
    { 28, "TiltEqEngine", &snapshotOf<TiltEqEngine>, &defaultsOf<TiltEqEngine> },
    { 29, "LofiEngine", &snapshotOf<LofiEngine>, &defaultsOf<LofiEngine> },
    { 30, "ClipEngine", &snapshotOf<ClipEngine>, &defaultsOf<ClipEngine> },
    { 31, "OdDistEngine", &snapshotOf<OdDistEngine>, &defaultsOf<OdDistEngine> },
    { 32, "FoldEngine", &snapshotOf<FoldEngine>, &defaultsOf<FoldEngine> },
    { 33, "PlsMdEngine", &snapshotOf<PlsMdEngine>, &defaultsOf<PlsMdEngine> },
    { 34, "RingEngine", &snapshotOf<RingEngine>, &defaultsOf<RingEngine> },
    { 35, "GrnShftrEngine", &snapshotOf<GrnShftrEngine>, &defaultsOf<GrnShftrEngine> },
    { 36, "FrqShftrEngine", &snapshotOf<FrqShftrEngine>, &defaultsOf<FrqShftrEngine> },
    { 37, "CompEngine", &snapshotOf<CompEngine>, &defaultsOf<CompEngine> },
    { 38, "GateEngine", &snapshotOf<GateEngine>, &defaultsOf<GateEngine> },
    { 39, "EnvShprEngine", &snapshotOf<EnvShprEngine>, &defaultsOf<EnvShprEngine> },
    { 40, "LimiterEngine", &snapshotOf<LimiterEngine>, &defaultsOf<LimiterEngine> },
    { 41, "ReverbEngine", &snapshotOf<ReverbEngine>, &defaultsOf<ReverbEngine> },
    { 42, "ModverbEngine", &snapshotOf<ModverbEngine>, &defaultsOf<ModverbEngine> },
    { 43, "TremverbEngine", &snapshotOf<TremverbEngine>, &defaultsOf<TremverbEngine> },
    { 44, "TapeStpEngine", &snapshotOf<TapeStpEngine>, &defaultsOf<TapeStpEngine> },
    { 45, "ReverseEngine", &snapshotOf<ReverseEngine>, &defaultsOf<ReverseEngine> },
    { 46, "RepeatEngine", &snapshotOf<RepeatEngine>, &defaultsOf<RepeatEngine> },
    { 47, "TrigEnvEngine", &snapshotOf<TrigEnvEngine>, &defaultsOf<TrigEnvEngine> },
    { 48, "UtilEngine", &snapshotOf<UtilEngine>, &defaultsOf<UtilEngine> },
    { 49, "HaasEngine", &snapshotOf<HaasEngine>, &defaultsOf<HaasEngine> },
    { 50, "BassMonoEngine", &snapshotOf<BassMonoEngine>, &defaultsOf<BassMonoEngine> },
};

// Returns a pointer into the static table, which callers must not free. A number without a row,
// such as 51 or 9, gives null, so test the result first.
inline const EngineType* engineTypeOf (int type)
{
    for (const auto& t : engineTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}
} // namespace fxtest
