// The property schemas of the effect types, written out once more by hand, checked
// against the records and setters: every letter of every type lands in its own field with
// its kind's rule, everything else stays untouched.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engines/FxEngineFactory.h"
#include "tests/unit/engines/FxTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using fxtest::FieldValue;
using fxtest::Snapshot;

namespace
{
// Checks the parameter records of the effect types against a second, handwritten description. Each
// schema string is parsed into fields with a kind, a default and, for ints, a range. The kind then
// selects a list of steps, and each step changes the expected snapshot and sends the same property
// to a real engine through setParam. Comparing whole snapshots after each step shows a wrong value
// as well as a write to some other field. State carries over from step to step and from letter to
// letter, so the order of the steps counts.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Schema notation: "letter kind+default", comma-separated; kinds b(ool) i(nt) f(loat) m(od).
// An int carries its range: ":lo..hi", "*" for an open end, ":*" for any whole number.
const std::string delayLetters =
    "a b1, b b1, c b0, d b0, e m0.3, f m0.5, g m0.5, h m0.3, i m0, j m0.8, k m0.5, l m0.3, m f0, n f0.5, o i0:*";
// The common start of types 41 to 43, which append their own letters from h on.
const std::string plateLetters = "a b1, b m0, c m0.5, d m0.35, e m0, f m1, g m0.3";
const std::string repeatLetters = "a b1, b b0, c m0.4, d m0.5, e m0.5, f m1, g m0.5, h f0, i f1, j m0";

// A letter left out is a statement too: type 23 has no b, so the test requires that setting "b"
// there changes nothing. A new type needs an entry here, since the number of entries must match
// the type table.
const std::map<int, std::string> schemas = {
    { 10, delayLetters },
    { 11, delayLetters + ", p m0, q m0, r m0, s b1" },
    { 12, delayLetters + ", p m0, q m0" },
    { 13, delayLetters + ", p m0, q m0, r m0, s i0:*, t b0, u i0:0..1" },
    { 14, delayLetters + ", p m0.3, q m0.5, r m0.5, s m0.1" },
    { 15, "a b1, b i0:0..1, c m0.7, d m0.2, e m0.4, f m0, g m1, h m1, i f0, j f0.8" },
    { 16, "a b1, b i0:0..1, c m0.5, d m0.5, e m0.5, f m0.7, g m1, h m1, i f0, j f0.8" },
    { 17, "a b1, b i0:0..1, c m0.5, d m0.35, e m0, f m0.5, g f0, h f0.8, i b0" },
    { 18, "a b1, b i0:0..1, c m0.2, d m0.5, e m0.9, f m0.8, g m0, h m1, i f0, j f0.9, k b0" },
    { 19, "a b1, b i0:0..1, c m0.25, d m0.5, e m0.85, f m0, g m0.5, h m0.5, i f0, j f0.9, k b0" },
    { 20, "a b1, b i0:0..1, c m0.4, d m0.481, e m0.5, f m0.4, g m0.1, h m1, i i0:0..*, j b0" },
    { 21, "a b1, b b0, c b0, d b0, e m0.3, f m0.3, g m0.5, h m0.5, i m0.5, j m0.5, k f0, l f0.8" },
    { 22, "a b1, b b1, c m0.5, d m1, e m0, f m0, g m0, h m0.5, i i0:0..*" },
    { 23, "a b1, c m0.3, d m0.5, e m0.5, f m0.1, g f0, h f0" },
    { 24, "a b1, b i0:0..*, c m1, d m0, e m0.5" },
    { 25, "a b1, b i0:0..*, c m0.7, d m0.5, e m0.5, f f0.3" },
    { 26, "a b1, b m0.5, c m0.5, d m0.5, e m0.5, f m0.5, g m0.5" },
    { 27, "a b1, b i0:0..2, c m0, d m0.5, e m0.5, f m1" },
    { 28, "a b1, b m0.5, c m0.5, d m0.5, e f0, f f1" },
    { 29, "a b1, b i0:0..*, c m1, d m1, e m1, f m1, g f0, h f1" },
    { 30, "a b1, b i0:0..*, c m0, d m0.5, e m1, f f0, g f1" },
    { 31, "a b1, b i0:0..*, c m0, d m0.5, e m1, f f0.5, g f0.5, h f0.5" },
    { 32, "a b1, b m0, c m0.5, d m1, e f0, f f1" },
    { 33, "a b1, b i0:0..*, c m0.5, d m0.5, e m0.8, f m0.5, g m1, h f0.1033, i f0.96731" },
    { 34, "a b1, b m0.3, c m0.5, d m1" },
    { 35, "a b1, b m0.5, c m0.5, d m0.5, e m1" },
    { 36, "a b1, b m0.5, c m0.5, d m0, e m1" },
    { 37, "a b1, b m0.8728, c m0.552, d m0.5, e m1, f f0.15, g f0.43, h b0" },
    { 38, "a b1, b m0.3, c m0.552, d f0.09, e f0.43" },
    { 39, "a b1, b m0.5, c m0.5, d m1" },
    { 40, "a b1, b m0.84, c m0.5, d m0.7" },
    { 41, plateLetters + ", h f0, i f0.5, j f0.5" },
    { 42, plateLetters + ", h m0.3, i m0.3, j f0, k f0.5, l f0.5, m i0:*" },
    { 43, plateLetters + ", h m0.3, i m0.3, j f0, k f0.5, l f0.5, m i0:*" },
    { 44, "a b1, b b0, c m0.5, d m0" },
    { 45, repeatLetters },
    { 46, repeatLetters },
    { 47, "a b1, b m0, c m0.25, d m0.5, e m1, f f0.5, g f0.5, h m0" },
    { 48, "a b1, b m0.5, c m0.5, d m0.5" },
    { 49, "a b1, b m0.5" },
    { 50, "a b1, b m0.5, c m0.5" },
};

// The range is filled in and used for ints alone; for the other kinds both ends stay 0.
struct SchemaField
{
    char letter;
    FieldValue initial;
    int lowest = 0, highest = 0;
};

// Reads by position: letter at 0, one space, kind at 2, default from 3 on. "i i0:0..*" becomes
// letter i, an int with default 0, lowest 0 and highest INT_MAX. A second space after the letter
// would break this.
std::vector<SchemaField> parseSchema (const std::string& text)
{
    std::vector<SchemaField> out;
    juce::StringArray items;
    items.addTokens (juce::String (text), ",", "");
    for (auto item : items)
    {
        item = item.trim();
        SchemaField f;
        f.letter = (char) item[0];
        const auto kind = item[2];
        auto rest = item.substring (3);
        switch (kind)
        {
            case 'b': f.initial.kind = FieldKind::Bool; f.initial.b = rest.getIntValue() != 0; break;
            case 'f': f.initial.kind = FieldKind::Float; f.initial.f = std::stof (rest.toStdString()); break;
            case 'm': f.initial.kind = FieldKind::Mod; f.initial.value = std::stof (rest.toStdString()); break;
            case 'i':
            {
                f.initial.kind = FieldKind::Int;
                f.initial.i = rest.upToFirstOccurrenceOf (":", false, false).getIntValue();
                const auto range = rest.fromFirstOccurrenceOf (":", false, false);
                // Without ".." in the range, this returns the whole text, so ":*" gives "*" here
                // and opens the lower end.
                const auto lo = range.upToFirstOccurrenceOf ("..", false, false);
                const auto hi = range.fromFirstOccurrenceOf ("..", false, false);
                f.lowest = lo == "*" ? INT_MIN : lo.getIntValue();
                // For ":*" there is nothing after "..", so hi is empty and the range itself must
                // be tested as well to open the upper end.
                f.highest = range == "*" || hi == "*" ? INT_MAX : hi.getIntValue();
                break;
            }
            // Marks the test as failed but carries on, so one run reports further bad items too.
            default: ADD_FAILURE() << "bad schema item " << item; break;
        }
        out.push_back (f);
    }
    return out;
}

// One step: a property (letter + suffix) and a value, and how the field must look after it.
// Steps run in order on one engine, so each starts from the state the previous one left.
struct Step
{
    // Appended to the field's letter. For a modulated field, no digit or 0 means the value, 1, 3
    // and 5 the sources of slots 0 to 2, and 2, 4 and 6 their depths in percent, stored as
    // fractions: "4" with -50 sets depth[1] to -0.5.
    const char* suffix;
    float in;
    std::function<void (FieldValue& field, const SchemaField& schema)> out;
};

// Takes a long long so that 3000000000, which does not fit an int, arrives whole and is then held:
// at 1 for the range 0..1, at INT_MAX for an open end.
int clampInt (long long v, const SchemaField& s) { return (int) std::clamp<long long> (v, s.lowest, s.highest); }

// Order matters in these lists. In the bool list, NaN follows a false and -inf a true, so the
// return to the default shows for either default. In the modulated list, the flag needs a source
// and a nonzero depth in the same slot: depth[2] = 1 alone leaves it false, source 11002 then
// turns it on, and clearing that source turns it off although slot 0 has source 13001, because the
// depth there is 0.
const std::map<FieldKind, std::vector<Step>> stepsByKind = {
    { FieldKind::Bool,
      {
          { "", 1.0f, [] (auto& v, auto&) { v.b = true; } },
          { "", 0.5f, [] (auto& v, auto&) { v.b = false; } },  // not above 0.5
          { "", 0.51f, [] (auto& v, auto&) { v.b = true; } },
          { "", -3.0f, [] (auto& v, auto&) { v.b = false; } },
          { "0", 1.0f, [] (auto& v, auto&) { v.b = true; } },  // only the letter counts
          { "5", 0.0f, [] (auto& v, auto&) { v.b = false; } },
          { "", nan, [] (auto& v, auto& s) { v.b = s.initial.b; } },
          { "", 2.0f, [] (auto& v, auto&) { v.b = true; } },
          { "", -inf, [] (auto& v, auto& s) { v.b = s.initial.b; } },
      } },
    { FieldKind::Int,
      {
          { "", 1.0f, [] (auto& v, auto& s) { v.i = clampInt (1, s); } },
          { "", 2.9f, [] (auto& v, auto& s) { v.i = clampInt (2, s); } },   // truncated, then held in range
          { "", -1.7f, [] (auto& v, auto& s) { v.i = clampInt (-1, s); } }, // toward zero
          { "", 3.0e9f, [] (auto& v, auto& s) { v.i = clampInt (3000000000LL, s); } },
          { "", -3.0e9f, [] (auto& v, auto& s) { v.i = clampInt (-3000000000LL, s); } },
          { "0", 1.2f, [] (auto& v, auto& s) { v.i = clampInt (1, s); } },
          { "", inf, [] (auto& v, auto& s) { v.i = s.initial.i; } },
          { "", 7.0f, [] (auto& v, auto& s) { v.i = clampInt (7, s); } },
          { "", nan, [] (auto& v, auto& s) { v.i = s.initial.i; } },
      } },
    { FieldKind::Float,
      {
          { "", 0.25f, [] (auto& v, auto&) { v.f = 0.25f; } },
          { "3", 0.75f, [] (auto& v, auto&) { v.f = 0.75f; } },
          { "", 1.5f, [] (auto& v, auto&) { v.f = 1.5f; } },  // stored as it comes
          { "", inf, [] (auto& v, auto& s) { v.f = s.initial.f; } },
          { "", 0.125f, [] (auto& v, auto&) { v.f = 0.125f; } },
          { "", nan, [] (auto& v, auto& s) { v.f = s.initial.f; } },
      } },
    { FieldKind::Mod,
      {
          { "0", 0.7f, [] (auto& v, auto&) { v.value = 0.7f; } },
          { "", 0.6f, [] (auto& v, auto&) { v.value = 0.6f; } },  // no digit acts as "0"
          { "3", 12001.0f, [] (auto& v, auto&) { v.source[1] = 12001; } },
          { "4", -50.0f, [] (auto& v, auto&) { v.depth[1] = -0.5f; v.modulated = true; } },
          { "4", 0.0f, [] (auto& v, auto&) { v.depth[1] = 0.0f; v.modulated = false; } },
          { "6", 100.0f, [] (auto& v, auto&) { v.depth[2] = 1.0f; } },  // no source in slot 3 yet
          { "5", 11002.9f, [] (auto& v, auto&) { v.source[2] = 11002; v.modulated = true; } },
          { "2", nan, [] (auto& v, auto&) { v.depth[0] = 0.0f; } },
          { "1", 13001.0f, [] (auto& v, auto&) { v.source[0] = 13001; } },  // depth 0: not modulated by it
          { "5", 0.0f, [] (auto& v, auto&) { v.source[2] = 0; v.modulated = false; } },
          { "1", inf, [] (auto& v, auto&) { v.source[0] = 0; } },
          { "7", 0.9f, [] (auto&, auto&) {} },  // digits past 6 do nothing
          { "0", nan, [] (auto& v, auto& s) { v.value = s.initial.value; } },
          { "9", 0.2f, [] (auto&, auto&) {} },
      } },
};

// The engine is declared last and so destroyed first, while the data and tree it works on still
// exist.
struct Unit
{
    MasterData data;
    juce::ValueTree master { "mastertree" };
    std::unique_ptr<ZvFxEngineBase> engine;

    explicit Unit (int type)
    {
        // The unit has no properties, so the engine starts from the defaults of its record.
        master.appendChild (juce::ValueTree ("F" + juce::String (type * 1000 + 1)), nullptr);
        engine = createFxEngine (type * 1000 + 1, master, data);
    }
};
} // namespace

TEST (FxParams, EverySchemaLetterFollowsItsKindAndTouchesNothingElse)
{
    // Stops early if a type lacks a schema or the reverse; the lookups below would otherwise throw
    // or skip an entry.
    ASSERT_EQ (schemas.size(), std::size (fxtest::engineTypes));
    for (const auto& type : fxtest::engineTypes)
    {
        SCOPED_TRACE ("type " + std::to_string (type.type));
        const auto schema = parseSchema (schemas.at (type.type));
        Unit unit (type.type);
        ASSERT_NE (unit.engine, nullptr);
        auto snapshot = type.snapshot (*unit.engine);
        ASSERT_TRUE (snapshot.has_value()) << "not a " << type.className;

        // Same letters, same kinds, the documented initial values.
        Snapshot expected;
        // Filled from the schema alone, so the comparison checks letters, kinds and defaults at
        // once.
        for (const auto& f : schema)
            expected[f.letter] = f.initial;
        EXPECT_EQ (*snapshot, expected);

        for (const auto& f : schema)
            for (const auto& step : stepsByKind.at (f.initial.kind))
            {
                const auto name = juce::String::charToString ((juce::juce_wchar) f.letter) + step.suffix;
                SCOPED_TRACE ((name + " = " + juce::String (step.in)).toStdString());
                // The step edits the one field of its letter in expected. Other fields keep what
                // earlier steps left there, so a setter that also writes elsewhere fails the
                // comparison.
                step.out (expected[f.letter], f);
                // Calls the engine directly and leaves the tree alone, so what is tested here is
                // the setter and not the listening.
                unit.engine->setParam (juce::Identifier (name), step.in);
                EXPECT_EQ (*type.snapshot (*unit.engine), expected);
            }

        // Letters outside the schema change nothing, with or without a digit.
        for (char c = 'a'; c <= 'z'; ++c)
            if (expected.count (c) == 0)
                for (const char* name : { "", "0", "3" })
                {
                    // Digits are tried as well, since a stray modulated field would react to "0"
                    // as its value and to "3" as a source.
                    const auto id = juce::String::charToString ((juce::juce_wchar) c) + name;
                    unit.engine->setParam (juce::Identifier (id), 0.77f);
                    unit.engine->setParam (juce::Identifier (id), 1.0f);
                    EXPECT_EQ (*type.snapshot (*unit.engine), expected) << id;
                }
        // Names that do not begin with a lower-case letter must be ignored, even when one follows,
        // as in "Z_a".
        for (const char* id : { "A", "Z_a", "_", "0" })
        {
            unit.engine->setParam (juce::Identifier (id), 1.0f);
            EXPECT_EQ (*type.snapshot (*unit.engine), expected) << id;
        }
    }
}

TEST (FxParams, NamedSettersWriteTheirOwnRecord)
{
    // Worked examples, straight through the named setters.
    DlParams delay;
    // A source by itself does not modulate while its depth is 0. The flag turns on with the depth
    // set below.
    setSmpDlParam (delay, "e3", 12001.0f);
    EXPECT_EQ (delay.time.source[1], 12001);
    EXPECT_FALSE (delay.time.modulated);
    setSmpDlParam (delay, "e4", -50.0f);
    EXPECT_FLOAT_EQ (delay.time.depth[1], -0.5f);
    EXPECT_TRUE (delay.time.modulated);

    ChorusParams chorus;
    // Exactly 0.5 counts as off; a switch needs more than that.
    setChorusParam (chorus, "a", 0.5f);
    EXPECT_FALSE (chorus.on);
    setChorusParam (chorus, "b", 2.9f); // sine/triangle: held at the last wave
    EXPECT_EQ (chorus.wave, 1);
    // The unknown letter must leave the wave at the 1 it was given above.
    setChorusParam (chorus, "z", 1.0f);
    EXPECT_EQ (fxtest::snapshotOfRecord (chorus).at ('b').i, 1);

    WowFlutterParams wow;
    // This record has no field for "b", so the result must equal a freshly made one.
    setWowFlutterParam (wow, "b", 1.0f);
    EXPECT_EQ (fxtest::snapshotOfRecord (wow), fxtest::snapshotOfRecord (WowFlutterParams {}));

    // The repeat and the reverse share one record and one set of letters.
    RepeatParams a, b;
    // Both setters get the same input on separate records, and the records must come out alike.
    setRepeatParam (a, "j0", 1.0f);
    setReverseParam (b, "j0", 1.0f);
    EXPECT_EQ (fxtest::snapshotOfRecord (a), fxtest::snapshotOfRecord (b));
    // Two setters that ignored "j0" would also leave equal records, so the value itself is checked
    // too.
    EXPECT_FLOAT_EQ (a.trigger.value, 1.0f);
}
