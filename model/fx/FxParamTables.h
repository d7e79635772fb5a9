// The field tables of the effect parameter records: which letter feeds which member,
// as what kind. Included by FxParams.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

namespace fxfields
{
// Puts the rows of a, then those of b, into one table at compile time, so a record can append its
// own letters to a shared list. The order matters if a letter appears twice: fxfields::find
// returns the first match, so the row from a would win and the one from b would never be reached.
template <typename T, std::size_t A, std::size_t B>
constexpr std::array<T, A + B> join (const std::array<T, A>& a, const std::array<T, B>& b)
{
    // The braces give the elements a value before the loops run, which a constexpr function needs
    // before C++20.
    std::array<T, A + B> out {};
    for (std::size_t i = 0; i < A; ++i)
        out[i] = a[i];
    // Rows of b start right behind a: with 15 delay rows, the row for "p" lands in out[15].
    for (std::size_t i = 0; i < B; ++i)
        out[A + i] = b[i];
    // Both loops together fill all A + B places, so no default row with letter 0 is left by the
    // join itself.
    return out;
}

// Letters "a" to "o", shared by the five delays.
template <typename R>
constexpr std::array<FieldDesc<R>, 15> delayFields()
{
    using F = Fields<R>;
    // The member pointers name DlParams, yet the rows are for R. The builders belong to Fields<R>
    // and deduce nothing, so a DlParams pointer converts to one of the derived record. The list
    // must hold exactly 15 rows: a missing one would leave a default row with letter 0 and null
    // member pointers, and an empty property name, whose first character reads as 0, would match
    // it.
    return { {
        F::flag ('a', &DlParams::on),
        F::flag ('b', &DlParams::sync),
        F::flag ('c', &DlParams::pingPong),
        F::flag ('d', &DlParams::reverse),
        F::mod ('e', &DlParams::time),
        F::mod ('f', &DlParams::timeFactor),
        F::mod ('g', &DlParams::stereoRatio),
        F::mod ('h', &DlParams::feedback),
        F::mod ('i', &DlParams::highPass),
        F::mod ('j', &DlParams::lowPass),
        F::mod ('k', &DlParams::gain),
        F::mod ('l', &DlParams::mix),
        F::number ('m', &DlParams::duckAmount),
        F::number ('n', &DlParams::duckRelease),
        F::selector ('o', &DlParams::syncMode),
    } };
}

// Letters "a" to "g", shared by the three reverbs.
template <typename R>
constexpr std::array<FieldDesc<R>, 7> plateFields()
{
    using F = Fields<R>;
    // Works like delayFields, with R derived from PlateParams. Both filters are modulation fields
    // here, so "e1" is passed on to ModParam::setField with its digit, unlike the plain filter
    // numbers of, say, the chorus. A change to a letter reaches all three reverbs, whose own rows
    // start at "h".
    return { {
        F::flag ('a', &PlateParams::on),
        F::mod ('b', &PlateParams::preDelay),
        F::mod ('c', &PlateParams::hiDamp),
        F::mod ('d', &PlateParams::decay),
        F::mod ('e', &PlateParams::highPass),
        F::mod ('f', &PlateParams::lowPass),
        F::mod ('g', &PlateParams::mix),
    } };
}
} // namespace fxfields

// SmpDlParams is an alias of this record, so this table serves it too and a second specialisation
// for the alias would be a redefinition. Taking the member pointers needs complete records, which
// is why the tables come after them, and a specialisation must be seen before setFromTable is
// first instantiated for its record.
template <>
struct FieldTable<DlParams>
{
    // Here R is DlParams itself, so the member pointers need no conversion. The result is a
    // std::array, which the range-for in find walks just like a plain array.
    static constexpr auto fields = fxfields::delayFields<DlParams>();
};

// The shared letters "a" to "o" plus "p" to "s", 19 rows in all. The flag "s" is on above 0.5, so
// exactly 0.5 switches it off, while a non-finite value brings back its default, true.
template <>
struct FieldTable<GrnDlParams>
{
    using R = GrnDlParams;
    using F = Fields<R>;
    // The count 4 has to follow the rows below it: a larger number would compile and pad the table
    // with default rows of letter 0.
    static constexpr auto fields = fxfields::join (fxfields::delayFields<R>(), std::array<FieldDesc<R>, 4> { {
        F::mod ('p', &R::tune),
        F::mod ('q', &R::fine),
        F::mod ('r', &R::grain),
        F::flag ('s', &R::pitchInLoop),
    } });
};

// Adds two modulation fields to the delay letters. "p" means frequency here but tune, rate or
// wowSpeed in the other extended delays, so a letter has a meaning only together with its record
// type.
template <>
struct FieldTable<FltDlParams>
{
    using R = FltDlParams;
    using F = Fields<R>;
    static constexpr auto fields = fxfields::join (fxfields::delayFields<R>(), std::array<FieldDesc<R>, 2> { {
        F::mod ('p', &R::frequency),
        F::mod ('q', &R::width),
    } });
};

// "t" is the sync of the modulation and is separate from the shared "b", which stays the sync of
// the delay.
template <>
struct FieldTable<ModDlParams>
{
    using R = ModDlParams;
    using F = Fields<R>;
    // "s" and "u" treat odd values differently on purpose. The selector keeps a 2 as 2, which
    // leaves the echoes alone; holding it to 0..1 would turn it into 1, amplitude. The index "u"
    // has range 0..1, so 1.9 truncates to 1 and 5 is held at 1.
    static constexpr auto fields = fxfields::join (fxfields::delayFields<R>(), std::array<FieldDesc<R>, 6> { {
        F::mod ('p', &R::rate),
        F::mod ('q', &R::depth),
        F::mod ('r', &R::stereo),
        F::selector ('s', &R::modTarget),
        F::flag ('t', &R::lfoSync),
        F::index ('u', &R::lfoShape, 2),
    } });
};

// Carries the same four wow and flutter members as WowFlutterParams, but under "p" to "s" instead
// of "c" to "f", since the delay letters come first.
template <>
struct FieldTable<TapeDlParams>
{
    using R = TapeDlParams;
    using F = Fields<R>;
    static constexpr auto fields = fxfields::join (fxfields::delayFields<R>(), std::array<FieldDesc<R>, 4> { {
        F::mod ('p', &R::wowSpeed),
        F::mod ('q', &R::wowDepth),
        F::mod ('r', &R::flutterSpeed),
        F::mod ('s', &R::flutterDepth),
    } });
};

// The filters "i" and "j" are plain numbers: they are stored without a range check, and any digit
// after the letter is ignored, so "i1" would write the same member as "i".
template <>
struct FieldTable<ChorusParams>
{
    using R = ChorusParams;
    using F = Fields<R>;
    // A plain array takes its length from its rows, so a row can be added here without a count to
    // keep in step.
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::index ('b', &R::wave, 2),
        F::mod ('c', &R::rate),
        F::mod ('d', &R::delay),
        F::mod ('e', &R::depth),
        F::mod ('f', &R::feedback),
        F::mod ('g', &R::width),
        F::mod ('h', &R::mix),
        F::number ('i', &R::highPass),
        F::number ('j', &R::lowPass),
    };
};

// Despite the likeness to the chorus, "c" to "e" are the three depths and the rate moves to "f".
// Rows cannot be copied between the two tables by letter.
template <>
struct FieldTable<TriChorusParams>
{
    using R = TriChorusParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::index ('b', &R::wave, 2),
        F::mod ('c', &R::leftDepth),
        F::mod ('d', &R::centreDepth),
        F::mod ('e', &R::rightDepth),
        F::mod ('f', &R::rate),
        F::mod ('g', &R::width),
        F::mod ('h', &R::mix),
        F::number ('i', &R::highPass),
        F::number ('j', &R::lowPass),
    };
};

// The filters sit at "g" and "h" here, two letters earlier than in the chorus tables. "i" is a
// flag, so a value of 0.8 would read as true rather than as a filter setting.
template <>
struct FieldTable<VibratoParams>
{
    using R = VibratoParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::index ('b', &R::wave, 2),
        F::mod ('c', &R::rate),
        F::mod ('d', &R::depth),
        F::mod ('e', &R::width),
        F::mod ('f', &R::outputGain),
        F::number ('g', &R::highPass),
        F::number ('h', &R::lowPass),
        F::flag ('i', &R::engineFlag),
    };
};

// "a" to "j" match the chorus table letter for letter; "k" adds the sync flag behind them.
template <>
struct FieldTable<FlangerParams>
{
    using R = FlangerParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::index ('b', &R::wave, 2),
        F::mod ('c', &R::rate),
        F::mod ('d', &R::delay),
        F::mod ('e', &R::depth),
        F::mod ('f', &R::feedback),
        F::mod ('g', &R::width),
        F::mod ('h', &R::mix),
        F::number ('i', &R::highPass),
        F::number ('j', &R::lowPass),
        F::flag ('k', &R::sync),
    };
};

// There is no delay field, so from "d" on the letters differ from the flanger's: depth is "d" here
// and "e" there. The two tables meet again at "h", the mix.
template <>
struct FieldTable<BbpFlangerParams>
{
    using R = BbpFlangerParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::index ('b', &R::wave, 2),
        F::mod ('c', &R::rate),
        F::mod ('d', &R::depth),
        F::mod ('e', &R::feedback),
        F::mod ('f', &R::width),
        F::mod ('g', &R::outputGain),
        F::mod ('h', &R::mix),
        F::number ('i', &R::highPass),
        F::number ('j', &R::lowPass),
        F::flag ('k', &R::sync),
    };
};

// "i" is held at zero from below but has no useful upper bound: -2 becomes 0, while 1000 is stored
// as 1000. Code that indexes a table with stages has to check the upper end itself.
template <>
struct FieldTable<PhaserParams>
{
    using R = PhaserParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::index ('b', &R::wave, 2),
        F::mod ('c', &R::rate),
        F::mod ('d', &R::centre),
        F::mod ('e', &R::depth),
        F::mod ('f', &R::feedback),
        F::mod ('g', &R::width),
        F::mod ('h', &R::mix),
        F::indexOpen ('i', &R::stages),
        F::flag ('j', &R::sync),
    };
};

// Three flags precede the modulation fields, so delay1 starts at "e". The two range flags are
// independent, one for each delay.
template <>
struct FieldTable<DualCombParams>
{
    using R = DualCombParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::flag ('b', &R::longRange1),
        F::flag ('c', &R::longRange2),
        F::flag ('d', &R::crossFeedback),
        F::mod ('e', &R::delay1),
        F::mod ('f', &R::delay2),
        F::mod ('g', &R::feedback),
        F::mod ('h', &R::feedbackTone),
        F::mod ('i', &R::outputGain),
        F::mod ('j', &R::mix),
        F::number ('k', &R::highPass),
        F::number ('l', &R::lowPass),
    };
};

// The wave comes last, at "i", and is open at the top, whereas the chorus and flanger tables hold
// theirs to 0..1 at "b".
template <>
struct FieldTable<TrePanParams>
{
    using R = TrePanParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::flag ('b', &R::sync),
        F::mod ('c', &R::rate),
        F::mod ('d', &R::depth),
        F::mod ('e', &R::shape),
        F::mod ('f', &R::startPhase),
        F::mod ('g', &R::offset),
        F::mod ('h', &R::outputGain),
        F::indexOpen ('i', &R::wave),
    };
};

// No row has the letter "b", so find returns nullptr for it and setFromTable leaves the record
// unchanged. Moving the later rows up to close the gap would make stored properties land in the
// wrong members.
template <>
struct FieldTable<WowFlutterParams>
{
    using R = WowFlutterParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('c', &R::wowSpeed),
        F::mod ('d', &R::wowDepth),
        F::mod ('e', &R::flutterSpeed),
        F::mod ('f', &R::flutterDepth),
        F::number ('g', &R::engineG),
        F::number ('h', &R::engineH),
    };
};

// A non-finite value falls back to the record's initial value, not the editor's: NaN for "c"
// stores a cutoff of 1.0, although a unit added from the editor starts at 0.7.
template <>
struct FieldTable<BiquadParams>
{
    using R = BiquadParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::indexOpen ('b', &R::filterType),
        F::mod ('c', &R::cutoff),
        F::mod ('d', &R::q),
        F::mod ('e', &R::gain),
    };
};

// "a" to "d" line up with the biquad table, but "e" is drive here and gain there. The smoothing at
// "f" is a plain number without modulation slots.
template <>
struct FieldTable<LadderParams>
{
    using R = LadderParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::indexOpen ('b', &R::filterMode),
        F::mod ('c', &R::cutoff),
        F::mod ('d', &R::q),
        F::mod ('e', &R::drive),
        F::number ('f', &R::smoothing),
    };
};

// Gains come first, low to high, then the frequencies in the same order, so a band's frequency
// lies three letters after its gain: "c" and "f" for the middle band.
template <>
struct FieldTable<ThrBndEQParams>
{
    using R = ThrBndEQParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::lowGain),
        F::mod ('c', &R::midGain),
        F::mod ('d', &R::highGain),
        F::mod ('e', &R::lowFreq),
        F::mod ('f', &R::midFreq),
        F::mod ('g', &R::highFreq),
    };
};

// The size 3 gives the voice the range 0..2: 2.9 truncates to 2, 7 is held at 2 and -1 at 0. The
// size must grow with the number of voices, or the new ones could not be selected.
template <>
struct FieldTable<FormantParams>
{
    using R = FormantParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::index ('b', &R::voice, 3),
        F::mod ('c', &R::vowel),
        F::mod ('d', &R::vowelSmoothing),
        F::mod ('e', &R::outputGain),
        F::mod ('f', &R::mix),
    };
};

// The q at "d" can be modulated, while the filters at "e" and "f" are plain numbers.
template <>
struct FieldTable<TiltEqParams>
{
    using R = TiltEqParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::centre),
        F::mod ('c', &R::tilt),
        F::mod ('d', &R::q),
        F::number ('e', &R::highPass),
        F::number ('f', &R::lowPass),
    };
};

// The mode is kept from going negative but not limited above, so its reader must cope with large
// values.
template <>
struct FieldTable<LofiParams>
{
    using R = LofiParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::indexOpen ('b', &R::mode),
        F::mod ('c', &R::sampleRate),
        F::mod ('d', &R::bitDepth),
        F::mod ('e', &R::quality),
        F::mod ('f', &R::mix),
        F::number ('g', &R::highPass),
        F::number ('h', &R::lowPass),
    };
};

// The builder must suit the member's type: mod takes a ModParam and number a Relaxed<float>, so
// turning a filter into a modulated field means changing the record as well as the row.
template <>
struct FieldTable<ClipParams>
{
    using R = ClipParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::indexOpen ('b', &R::clipMode),
        F::mod ('c', &R::drive),
        F::mod ('d', &R::outputGain),
        F::mod ('e', &R::mix),
        F::number ('f', &R::highPass),
        F::number ('g', &R::lowPass),
    };
};

// The tone gains run high, mid, low from "f" to "h", the reverse of the three-band equaliser, and
// are plain numbers here rather than modulation fields.
template <>
struct FieldTable<OdDistParams>
{
    using R = OdDistParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::indexOpen ('b', &R::mode),
        F::mod ('c', &R::drive),
        F::mod ('d', &R::outputGain),
        F::mod ('e', &R::mix),
        F::number ('f', &R::highGain),
        F::number ('g', &R::midGain),
        F::number ('h', &R::lowGain),
    };
};

// With no mode field, drive sits at "b", one letter earlier than in the clip and overdrive tables,
// and everything after it shifts along.
template <>
struct FieldTable<FoldParams>
{
    using R = FoldParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::drive),
        F::mod ('c', &R::outputGain),
        F::mod ('d', &R::mix),
        F::number ('e', &R::highPass),
        F::number ('f', &R::lowPass),
    };
};

// The filter defaults are not the ends of the range: a non-finite "h" stores 0.1033 and a
// non-finite "i" 0.96731.
template <>
struct FieldTable<PlsMdParams>
{
    using R = PlsMdParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::indexOpen ('b', &R::rectification),
        F::mod ('c', &R::pulseWidth),
        F::mod ('d', &R::pulseTrain),
        F::mod ('e', &R::amplitude),
        F::mod ('f', &R::outputGain),
        F::mod ('g', &R::mix),
        F::number ('h', &R::highPass),
        F::number ('i', &R::lowPass),
    };
};

// NaN for "b" gives the record's 0.3, not the 0.5 the panel creates. For a slot name such as "b1"
// it becomes 0 instead, meaning no source.
template <>
struct FieldTable<RingParams>
{
    using R = RingParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::frequency),
        F::mod ('c', &R::offset),
        F::mod ('d', &R::mix),
    };
};

// The tune, fine and grain of the granular delay reappear here at "b" to "d" instead of "p" to
// "r".
template <>
struct FieldTable<GrnShftrParams>
{
    using R = GrnShftrParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::tune),
        F::mod ('c', &R::fine),
        F::mod ('d', &R::grain),
        F::mod ('e', &R::mix),
    };
};

// Both the coarse "b" and the fine "c" are modulation fields with their own slots, so "b2" and
// "c2" set different depths.
template <>
struct FieldTable<FrqShftrParams>
{
    using R = FrqShftrParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::freq),
        F::mod ('c', &R::fine),
        F::mod ('d', &R::gain),
        F::mod ('e', &R::mix),
    };
};

// Attack and release are plain numbers, so they have no modulation slots; the makeUp flag follows
// them at "h".
template <>
struct FieldTable<CompParams>
{
    using R = CompParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::threshold),
        F::mod ('c', &R::ratio),
        F::mod ('d', &R::outputGain),
        F::mod ('e', &R::mix),
        F::number ('f', &R::attack),
        F::number ('g', &R::release),
        F::flag ('h', &R::makeUp),
    };
};

// The first three letters match the compressor, but with no gain or mix the times move up to "d"
// and "e".
template <>
struct FieldTable<GateParams>
{
    using R = GateParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::threshold),
        F::mod ('c', &R::ratio),
        F::number ('d', &R::attack),
        F::number ('e', &R::release),
    };
};

// Unlike in the compressor and the gate, attack is a modulation field here.
template <>
struct FieldTable<EnvShprParams>
{
    using R = EnvShprParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::attack),
        F::mod ('c', &R::sustain),
        F::mod ('d', &R::mix),
    };
};

// The release is a ModParam here, so "d1" names a slot source, whereas a digit after the
// compressor's release letter is ignored.
template <>
struct FieldTable<LimiterParams>
{
    using R = LimiterParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::threshold),
        F::mod ('c', &R::inputGain),
        F::mod ('d', &R::release),
    };
};

// "h" is a plain number in this reverb but a modulation rate in the other two, so properties past
// "g" do not carry over between the reverb types.
template <>
struct FieldTable<ReverbParams>
{
    using R = ReverbParams;
    using F = Fields<R>;
    static constexpr auto fields = fxfields::join (fxfields::plateFields<R>(), std::array<FieldDesc<R>, 3> { {
        F::number ('h', &R::sens),
        F::number ('i', &R::release),
        F::number ('j', &R::gain),
    } });
};

// The two modulation fields push sens, release and gain to "j" to "l". The selector "m" stores
// other values as they are, since those leave the modulation as it is.
template <>
struct FieldTable<ModverbParams>
{
    using R = ModverbParams;
    using F = Fields<R>;
    static constexpr auto fields = fxfields::join (fxfields::plateFields<R>(), std::array<FieldDesc<R>, 6> { {
        F::mod ('h', &R::modRate),
        F::mod ('i', &R::modDepth),
        F::number ('j', &R::sens),
        F::number ('k', &R::release),
        F::number ('l', &R::gain),
        F::selector ('m', &R::modMode),
    } });
};

// Same layout as the modulated reverb. "m" must stay a selector: a 2 runs the reverb alone, and a
// range of 0..1 would change it to 1, post. The record's sync has no row, so setFromTable does not
// write it.
template <>
struct FieldTable<TremverbParams>
{
    using R = TremverbParams;
    using F = Fields<R>;
    static constexpr auto fields = fxfields::join (fxfields::plateFields<R>(), std::array<FieldDesc<R>, 6> { {
        F::mod ('h', &R::tremRate),
        F::mod ('i', &R::tremDepth),
        F::number ('j', &R::sens),
        F::number ('k', &R::release),
        F::number ('l', &R::gain),
        F::selector ('m', &R::position),
    } });
};

// The trigger is a modulation field although it acts as a button: "d" carries the button value,
// and "d1" and "d2" a slot's source and depth.
template <>
struct FieldTable<TapeStpParams>
{
    using R = TapeStpParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::flag ('b', &R::sync),
        F::mod ('c', &R::time),
        F::mod ('d', &R::trigger),
    };
};

// Both the repeat and the reverse use this record, so a changed row affects both effects. The
// trigger has the last letter, "j", though it stands third in the record; rows bind by member
// pointer, so the order of the members does not matter.
template <>
struct FieldTable<RepeatParams>
{
    using R = RepeatParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::flag ('b', &R::sync),
        F::mod ('c', &R::duration),
        F::mod ('d', &R::speed),
        F::mod ('e', &R::volume),
        F::mod ('f', &R::mix),
        F::mod ('g', &R::pan),
        F::number ('h', &R::highPass),
        F::number ('i', &R::lowPass),
        F::mod ('j', &R::trigger),
    };
};

// The outputGain at "g" is a plain number here, while many other tables make theirs a modulation
// field. The trigger behind it can be modulated.
template <>
struct FieldTable<TrigEnvParams>
{
    using R = TrigEnvParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::attack),
        F::mod ('c', &R::hold),
        F::mod ('d', &R::decay),
        F::mod ('e', &R::mix),
        F::number ('f', &R::shape),
        F::number ('g', &R::outputGain),
        F::mod ('h', &R::trigger),
    };
};

// Three modulation fields behind the switch; a missing or non-finite base value means 0.5 for each
// of them.
template <>
struct FieldTable<UtilParams>
{
    using R = UtilParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::gain),
        F::mod ('c', &R::pan),
        F::mod ('d', &R::width),
    };
};

// The smallest table: a name that starts with neither "a" nor "b" changes nothing.
template <>
struct FieldTable<HaasParams>
{
    using R = HaasParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::delay),
    };
};

// The switch "a" is a flag as in the other tables, and a non-finite value turns it on, because the
// record starts with it true.
template <>
struct FieldTable<BassMonoParams>
{
    using R = BassMonoParams;
    using F = Fields<R>;
    static constexpr FieldDesc<R> fields[] = {
        F::flag ('a', &R::on),
        F::mod ('b', &R::frequency),
        F::mod ('c', &R::monoGain),
    };
};
