// What the processor does with hostile input: damaged state blobs, odd values inside valid
// documents, damaged or absurd settings files, and audio at every rate and block size that
// carries NaN, Inf, denormals and overloads.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"
#include "model/SafeXml.h"
#include "tests/support/SanitizerBuild.h"

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
//==============================================================================
// State blobs

juce::MemoryBlock stateOf (AudioPluginAudioProcessor& p)
{
    // Each call serialises the processor anew, so comparing two results compares the processor at
    // two moments, not two views of one buffer.
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    return mb;
}

// JUCE's own writer makes the header here, so magic and length agree with the text. Tests that
// edit a parsed document use this one; tests that need text no XML writer would produce go through
// blobOfText.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock mb;
    juce::AudioProcessor::copyXmlToBinary (xml, mb);
    return mb;
}

// The host-state format written by hand: magic, little-endian length, text, zero byte.
juce::MemoryBlock blobOfText (const juce::String& text, std::optional<juce::uint32> lengthField = {})
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // The pointer belongs to text and is valid only while text lives. The length comes from
    // strlen, so it counts UTF-8 bytes rather than characters and leaves out the closing zero: an
    // empty text gives length 0 and a blob of 9 bytes.
    const auto bytes = text.toRawUTF8();
    const auto n = (juce::uint32) std::strlen (bytes);
    out.writeInt ((int) lengthField.value_or (n));
    out.write (bytes, n);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Gives null when JUCE rejects the header or the text does not parse, so a caller working on a
// document that may be damaged has to check before using it.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::uint32 lengthFieldOf (const juce::MemoryBlock& blob)
{
    // The length sits in bytes 4 to 7, low byte first, and counts the text without its zero byte.
    // A blob is therefore 8 + length + 1 bytes long.
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);
}

void setLengthField (juce::MemoryBlock& blob, juce::uint32 length)
{
    auto* p = static_cast<juce::uint8*> (blob.getData()) + 4;
    // The low byte goes first whatever the machine's own order is: 0x80000000 is stored as 00 00
    // 00 80, the form that lengthFieldOf reads back.
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8) (length >> (8 * i));
}

// A reader of the format accepts a blob when it has the magic, a length in 1..2^31-1, and
// the bytes present (up to that length) parse to a document with our root tag.
bool isUsableBlob (const void* data, int size)
{
    // The size test has to come before the comparison and before the length is read: both look at
    // the first 8 bytes, which a shorter blob does not have. A size of exactly 8 is a header
    // without text and is not usable either.
    if (data == nullptr || size <= 8 || std::memcmp (data, "VC2!", 4) != 0)
        return false;
    // The field is read as unsigned, so a value from 2^31 up, which would be negative as an int,
    // is caught by the upper bound and never reaches the cast below.
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (length == 0 || length >= 0x80000000u)
        return false;
    // The smaller of the claimed and the present length counts. With 109 bytes and a claimed
    // length of 1000, n is 101. The comparison is done in 64 bits so that neither operand changes
    // sign.
    const auto n = (int) juce::jmin ((juce::int64) size - 8, (juce::int64) length);
    auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, n));
    // The root tag is compared without regard to case.
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("ZVKALDO3FREE");
}

// An unknown id throws, which ends the running test with the id in its message instead of
// dereferencing null. Callers can therefore use the reference without a check.
juce::RangedAudioParameter& param (AudioPluginAudioProcessor& p, const juce::String& id)
{
    auto* r = p.parameterState.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *r;
}

float plainOf (AudioPluginAudioProcessor& p, const juce::String& id)
{
    // The parameter holds a normalised 0..1 value; converting it gives the plain unit, which can
    // be compared with range.start and range.end.
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValue());
}

float defaultOf (AudioPluginAudioProcessor& p, const juce::String& id)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getDefaultValue());
}

// Every parameter away from its default: switches inverted, the rest spread over their ranges.
void moveEveryParameter (AudioPluginAudioProcessor& p, float offset)
{
    // Walks the parameters in the profile's order. The index i spreads the values, so the same
    // offset gives the same state in every run, and two offsets give two states that differ in the
    // parameters that are not switches.
    for (int i = 0; i < p.profile.getNumParams(); ++i)
    {
        auto& r = param (p, p.profile.getParamId (i));
        const auto& range = r.getNormalisableRange();
        // A switch has whole steps and a span of at most one, such as 0..1 in steps of 1. A choice
        // of three values, 0..2, has a span of 2 and is spread like a continuous parameter.
        const bool isSwitch = juce::approximatelyEqual (range.interval, 1.0f) && range.end - range.start <= 1.0f;
        const float def = r.getDefaultValue();
        // With offset 0.15, parameter 10 gets 0.15 + 0.271 = 0.421, and parameter 32 gets 1.0172,
        // which fmod wraps to 0.0172. The step is small, so neighbours differ but stay within the
        // range.
        float v = isSwitch ? 1.0f - def : std::fmod (offset + 0.0271f * (float) i, 1.0f);
        // The comparison uses the value after snapping, because a coarse range can pull a
        // different v back onto the default. For a default of 0.505 and v = 0.50 the value moves
        // on to 0.80. Tests that look for a fall back to the default need the starting value to
        // differ from it.
        if (std::abs (r.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (v))) - def) < 0.01f)
            v = std::fmod (v + 0.3f, 1.0f);
        r.setValueNotifyingHost (v);
    }
}

// The tree is passed by value, but a juce::ValueTree is a handle to shared data, so these changes
// land in the caller's tree. The null arguments mean that no undo manager records them.
void fillTree (juce::ValueTree t, const juce::String& flavour)
{
    t.setProperty ("Z_a", 1, nullptr);
    // The lists name more units than there are children: 10001 and 15001 have a child tree below,
    // 13001 and 18001 do not. The flavour text goes into both the root and a child, so two
    // prepared trees differ at both depths.
    t.setProperty ("Z_b", "MOD: 10001 13001", nullptr);
    t.setProperty ("Z_c0", "FX: 15001 18001", nullptr);
    t.setProperty ("Z_h", 2, nullptr);
    t.setProperty ("Z_f", flavour, nullptr);
    juce::ValueTree fx ("F15001");
    fx.setProperty ("a", 1, nullptr);
    fx.setProperty ("b0", 0.25, nullptr);
    juce::ValueTree mod ("M10001");
    mod.setProperty ("c", flavour, nullptr);
    mod.appendChild (juce::ValueTree ("edtrvt").setProperty ("S1", "0.,0.,0.", nullptr), nullptr);
    t.appendChild (fx, nullptr);
    t.appendChild (mod, nullptr);
}

// A processor in a distinct state, loaded once from its own blob so that its bytes are
// those of a loaded state.
struct Prepared
{
    AudioPluginAudioProcessor p;
    juce::MemoryBlock snapshot;

    Prepared (float offset, const juce::String& name)
    {
        // The order matters. The state is built first, then loaded from its own blob, and only
        // then recorded, so unchanged() later compares a loaded state with a loaded state.
        moveEveryParameter (p, offset);
        fillTree (p.masterTree, name);
        p.setPresetName (name);
        load (stateOf (p));
        snapshot = stateOf (p);
    }

    void load (const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }
    // A byte comparison, stricter than comparing documents: a reordered attribute already counts
    // as a change. It holds because restore() renews the snapshot whenever a load may have altered
    // the order.
    bool unchanged() { return stateOf (p) == snapshot; }

    // Back to the snapshot after a load. The tree keeps the positions of the properties it
    // already had, so the bytes may list attributes in another order: the document must
    // be equivalent, and its bytes become the new reference.
    void restore()
    {
        // Loading the good snapshot also shows that the processor still accepts a valid blob after
        // whatever the test gave it before.
        load (snapshot);
        auto now = stateOf (p);
        // This check has to come before the snapshot is replaced, since afterwards the state would
        // be compared with itself. The second argument makes the comparison ignore attribute
        // order.
        EXPECT_TRUE (documentOf (now)->isEquivalentTo (documentOf (snapshot).get(), true));
        snapshot = now;
    }
};

::testing::AssertionResult everythingFinite (AudioPluginAudioProcessor& p)
{
    // Looks at both places a loaded value ends up: the parameters, which must also lie inside
    // their ranges, and the plain numbers of the model, which only have to be finite. The first
    // offender is named in the result, so the caller needs no message of its own.
    for (int i = 0; i < p.profile.getNumParams(); ++i)
    {
        const auto id = p.profile.getParamId (i);
        const float v = plainOf (p, id);
        const auto& range = param (p, id).getNormalisableRange();
        // The finite test is needed beside the two comparisons, because NaN compares false with
        // both ends and would otherwise pass as being in range.
        if (! std::isfinite (v) || v < range.start || v > range.end)
            return ::testing::AssertionFailure() << "parameter " << id << " = " << v;
    }
    const auto& m = p.masterData;
    const std::pair<const char*, float> fields[] = {
        { "inputGainDb", m.inputGainDb },       { "outputGainDb", m.outputGainDb },
        { "masterMix", m.masterMix },           { "crossoverLow", m.crossoverLow },
        { "crossoverHigh", m.crossoverHigh },   { "crossoverTwoBand", m.crossoverTwoBand },
        { "lane 0 gain", m.lanes[0]->gain },    { "lane 1 gain", m.lanes[1]->gain },
        { "lane 2 gain", m.lanes[2]->gain },    { "lane 0 mix", m.lanes[0]->mix },
        { "lane 1 mix", m.lanes[1]->mix },      { "lane 2 mix", m.lanes[2]->mix },
        { "bpm", m.bpm },                       { "lastVelocity", m.lastVelocity },
    };
    for (const auto& [name, v] : fields)
        if (! std::isfinite (v))
            return ::testing::AssertionFailure() << name << " = " << v;
    for (size_t i = 0; i < m.macros.size(); ++i)
        if (! std::isfinite ((float) m.macros[i]))
            return ::testing::AssertionFailure() << "macro " << i << " = " << (float) m.macros[i];
    return ::testing::AssertionSuccess();
}

// Lengths that failed a check, as compact ranges for the message.
std::string rangesOf (const std::vector<int>& values)
{
    std::string s;
    // The loop has no step of its own: j runs to the end of a row of consecutive numbers and i
    // then jumps past it. The input must be ascending. For 3, 4, 5, 9 the result is "3..5 9 ", and
    // an empty list gives an empty string.
    for (size_t i = 0; i < values.size();)
    {
        size_t j = i;
        while (j + 1 < values.size() && values[j + 1] == values[j] + 1)
            ++j;
        s += std::to_string (values[i]) + (j > i ? ".." + std::to_string (values[j]) : "") + " ";
        i = j + 1;
    }
    return s;
}
} // namespace

//==============================================================================
TEST (RobustnessState, TruncatedBlobsLeaveTheStateAlone)
{
    // The two states differ in name, tree texts and spread parameters, so a blob of the second
    // that gets loaded into the first is visible at once.
    Prepared prior (0.15f, "Prior");
    Prepared other (0.6f, "Other");
    const auto& blob = other.snapshot;
    // The position just after the last text byte. The assertion below pins the layout of header,
    // text and one zero byte, on which the bounds of the loop depend.
    const int textEnd = 8 + (int) lengthFieldOf (blob);
    ASSERT_EQ (textEnd + 1, (int) blob.getSize());

    // Every cut before the end of the text leaves an incomplete document.
    std::vector<int> changed, notFinite;
    // Lengths are collected instead of being checked one by one, so a single message shows the
    // pattern over all cuts. The state is put back only after a change, which means each length
    // starts from the same contents.
    for (int length = 0; length < textEnd; ++length)
    {
        prior.p.setStateInformation (blob.getData(), length);
        if (! everythingFinite (prior.p))
            notFinite.push_back (length);
        if (! prior.unchanged())
        {
            changed.push_back (length);
            prior.restore();
        }
    }
    EXPECT_TRUE (notFinite.empty()) << rangesOf (notFinite);
    // Known failure, reported: juce::parseXML accepts some cut texts without an error. Input
    // that ends inside the root's start tag gives a childless root (so only "pname" is
    // loaded), and input that ends inside a closing tag closes every open element (so a
    // blob cut in "</mainparams>" loads the parameters and keeps the old master tree).
    // parseStateBlock passes such text on as a document.
    EXPECT_TRUE (changed.empty()) << "state changed by blobs cut at lengths " << rangesOf (changed)
                                  << "(the text ends at " << textEnd << ")";

    // Without its zero byte the document is complete and loads.
    prior.p.setStateInformation (blob.getData(), textEnd);
    // The processor holds the first state when this load starts, so being equivalent to the second
    // proves that the blob was taken over.
    EXPECT_TRUE (documentOf (stateOf (prior.p))->isEquivalentTo (documentOf (other.snapshot).get(), true));
}

TEST (RobustnessState, DamagedHeadersAndBytesLeaveTheStateAlone)
{
    Prepared prior (0.15f, "Prior");
    Prepared other (0.6f, "Other");
    const auto& good = other.snapshot;
    // The text on one line, used as a sound base: the cases below change the root name in it or
    // put a zero byte in front of it and leave the rest as it is.
    const auto goodText = documentOf (good)->toString (juce::XmlElement::TextFormat().singleLine());

    struct BadBlob
    {
        std::string what;
        juce::MemoryBlock bytes;
    };
    std::vector<BadBlob> bad;
    // Both helpers damage a copy of a good blob in its header alone. If the header check were
    // passed, a complete document would follow and the state would visibly change.
    auto withHeader = [&] (const char* magic)
    {
        auto b = good;
        // Exactly four bytes are copied, not a C string, which is what lets the magic of four zero
        // bytes work.
        std::memcpy (b.getData(), magic, 4);
        return b;
    };
    auto withLength = [&] (juce::uint32 length)
    {
        auto b = good;
        setLengthField (b, length);
        return b;
    };
    bad.push_back ({ "magic VC3!", withHeader ("VC3!") });
    bad.push_back ({ "magic vc2!", withHeader ("vc2!") });
    bad.push_back ({ "magic zeros", withHeader ("\0\0\0\0") });
    bad.push_back ({ "length 0", withLength (0) });
    // 2^31 is the first length that no longer fits a positive int; 2^32-1 would be -1 if read as
    // signed. Both must be refused although the full text is present.
    bad.push_back ({ "length 2^31", withLength (0x80000000u) });
    bad.push_back ({ "length 2^32-1", withLength (0xffffffffu) });
    bad.push_back ({ "header only", juce::MemoryBlock (good.getData(), 8) });
    bad.push_back ({ "header and one byte", juce::MemoryBlock (good.getData(), 9) });
    // The replacement hits the opening and the closing tag alike, so the document stays well
    // formed and only the name of its root is wrong.
    bad.push_back ({ "root ZVKALDO3", blobOfText (goodText.replace ("ZVKALDO3FREE", "ZVKALDO3")) });
    bad.push_back ({ "root of the VST3 host state", blobOfText ("<VST3PluginState><IComponent>AAAA</IComponent></VST3PluginState>") });
    bad.push_back ({ "root mastertree", blobOfText ("<mastertree Z_a=\"1\"/>") });
    // The handwritten documents carry the name "Broken", so taking over even just the name from
    // one of them would show in the state bytes.
    bad.push_back ({ "unclosed root", blobOfText ("<ZVKALDO3FREE pname=\"Broken\"><mainparams>") });
    bad.push_back ({ "close tag of another element", blobOfText ("<ZVKALDO3FREE pname=\"Broken\"><mainparams></ZVKALDO3FREE>") });
    bad.push_back ({ "attribute without quotes", blobOfText ("<ZVKALDO3FREE pname=Broken><mainparams/></ZVKALDO3FREE>") });
    bad.push_back ({ "tag inside the start tag", blobOfText ("<ZVKALDO3FREE pname=\"Broken\" <mainparams/></ZVKALDO3FREE>") });
    bad.push_back ({ "not XML", blobOfText ("this is not a document at all") });
    bad.push_back ({ "empty text", blobOfText ("") });
    bad.push_back ({ "XML declaration only", blobOfText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") });
    {
        // A valid document after a zero byte is not read: the text ends at the zero.
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // The length includes the leading zero byte, hence the + 1. The claimed range thus covers
        // the whole document, and only the zero can end the text early.
        out.writeInt ((int) goodText.getNumBytesAsUTF8() + 1);
        out.writeByte (0);
        out << goodText;
        out.writeByte (0);
        bad.push_back ({ "zero byte before the document", out.getMemoryBlock() });
    }
    // A fixed seed gives the same noise in every run, so a failing case can be repeated from its
    // number and size.
    juce::Random random (20240611);
    for (int i = 0; i < 12; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (5000));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        // Every second block of noise gets a valid magic and a matching length, so its bytes get
        // past the header check and reach the parser. The others stay random from the first byte
        // on. A block can have any size from 0 to 4999, so blocks under 8 bytes are left as they
        // are.
        if (i % 2 == 1 && noise.getSize() >= 8)
        {
            std::memcpy (noise.getData(), "VC2!", 4);
            setLengthField (noise, (juce::uint32) noise.getSize() - 8);
        }
        bad.push_back ({ "random bytes " + std::to_string (i) + " (" + std::to_string (noise.getSize()) + ")", noise });
    }

    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.what);
        prior.p.setStateInformation (b.bytes.getData(), (int) b.bytes.getSize());
        EXPECT_TRUE (prior.unchanged());
        // Restoring after each blob keeps one case from influencing the next, and the check inside
        // it also covers loading after damaged input.
        prior.restore();
    }

    // No data, no size, a negative size: nothing happens.
    const std::pair<const void*, int> empties[] = { { nullptr, 0 }, { nullptr, 100 }, { good.getData(), 0 },
                                                    { good.getData(), -5 }, { good.getData(), 8 } };
    for (const auto& [data, size] : empties)
    {
        prior.p.setStateInformation (data, size);
        EXPECT_TRUE (prior.unchanged()) << size;
    }
}

namespace
{
juce::String repeated (const char* piece, int times)
{
    // A stream gathers the pieces because the tests ask for up to 200,000 of them.
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << piece;
    return out.toString();
}

// chain (2) gives "<c><c></c></c>", and chain (0) gives an empty text. The result is balanced, so
// its only unusual property is its depth.
juce::String chain (int levels) { return repeated ("<c>", levels) + repeated ("</c>", levels); }

// The document's text with `piece` put at the end of the master tree.
juce::String inMasterTree (const juce::XmlElement& doc, const juce::String& piece)
{
    const auto text = doc.toString (juce::XmlElement::TextFormat().singleLine());
    // The last closing tag is the one to use, as it ends the master tree itself. The tree must
    // have been written with a separate closing tag, which fillTree guarantees by giving it
    // children.
    const auto at = text.lastIndexOf ("</mastertree>");
    jassert (at > 0);
    return text.substring (0, at) + piece + text.substring (at);
}

// A copy of the document with a chain of elements at the end of the master tree.
std::unique_ptr<juce::XmlElement> withChain (const juce::XmlElement& doc, int levels)
{
    // Built as elements rather than as text, so one function yields both the text to load and the
    // document expected afterwards. With 8 levels the deepest element is level 10, counting the
    // root and the master tree.
    auto copy = std::make_unique<juce::XmlElement> (doc);
    auto* e = copy->getChildByName ("mastertree");
    for (int i = 0; i < levels; ++i)
        e = e->createNewChildElement ("c");
    return copy;
}
} // namespace

// Documents deeper or larger than any real state are refused before they are parsed, and
// nothing changes; markup that does not nest (comments, CDATA, attribute values) loads.
TEST (RobustnessState, DeepAndLargeDocuments)
{
    Prepared prior (0.15f, "Prior");
    Prepared other (0.6f, "Other");
    const auto base = documentOf (other.snapshot);
    ASSERT_NE (base, nullptr);
    const auto baseText = base->toString (juce::XmlElement::TextFormat().singleLine());
    const auto padTo = [&] (size_t bytes)
    {
        // The 7 bytes are the comment marks, four before and three after the filling. For a base
        // of 5,000 bytes and a target of 20,000 the filling is 14,993, and 5,000 + 7 + 14,993 is
        // the target again. The result hits the size cap to the byte.
        const auto fill = (int) (bytes - baseText.getNumBytesAsUTF8() - 7);
        return inMasterTree (*base, "<!--" + juce::String::repeatedString ("x", fill) + "-->");
    };
    // The inner quotes are single so that this text can stand inside a double-quoted attribute
    // value without ending it.
    const auto markup = repeated ("<c x='1'>", 1000);
    using Doc = std::unique_ptr<juce::XmlElement>;
    // An empty pointer stands for "refused", while asBase expects the base document itself,
    // because a comment or a CDATA section must leave no trace that the comparison would see.
    const auto unchanged = [] { return Doc(); };
    const auto asBase = [&] { return std::make_unique<juce::XmlElement> (*base); };

    struct Case
    {
        const char* what;
        // Functions instead of finished texts, so that each large document is built when its turn
        // comes and released afterwards rather than all being held at once.
        std::function<juce::String()> text;
        std::function<Doc()> loads; // nullptr: refused, nothing changes
    };
    // Each limit is tested from both sides: 62 added levels make 64 in all and load, 63 make 65
    // and are refused; the size cap itself loads and one byte more is refused. In the entity case
    // the depth lies in the entity's text, while the tree only gains a single reference to it.
    const Case cases[] = {
        // The root and the master tree are levels 1 and 2.
        { "10 levels", [&] { return withChain (*base, 8)->toString(); }, [&] { return withChain (*base, 8); } },
        { "64 levels", [&] { return withChain (*base, 62)->toString(); }, [&] { return withChain (*base, 62); } },
        { "65 levels", [&] { return withChain (*base, 63)->toString(); }, unchanged },
        { "20,000 levels", [&] { return inMasterTree (*base, chain (19998)); }, unchanged },
        { "200,000 levels", [&] { return inMasterTree (*base, chain (199998)); }, unchanged },
        { "text at the size cap", [&] { return padTo (safexml::maxTextBytes); }, asBase },
        { "text one byte over the size cap", [&] { return padTo (safexml::maxTextBytes + 1); }, unchanged },
        { "200,000 levels in a comment", [&] { return inMasterTree (*base, "<!--" + chain (200000) + "-->"); }, asBase },
        { "200,000 levels in CDATA", [&] { return inMasterTree (*base, "<![CDATA[" + chain (200000) + "]]>"); }, asBase },
        { "markup inside an attribute value",
          [&] { return baseText.replace ("<mastertree ", "<mastertree Zq=\"" + markup + "\" "); },
          [&]
          {
              // The expected document gets the markup as a plain attribute value, so the test also
              // fails if the text arrives shortened or altered.
              auto d = asBase();
              d->getChildByName ("mastertree")->setAttribute ("Zq", markup);
              return d;
          } },
        { "200,000 closing tags hidden by broken character numbers",
          [&] { return inMasterTree (*base, repeated ("<c>&#x</c>", 200000)); }, unchanged },
        { "a DTD entity of 200,000 levels",
          [&] { return "<!DOCTYPE ZVKALDO3FREE [<!ENTITY e \"" + repeated ("<c>", 200000) + "\">]>" + inMasterTree (*base, "&e;"); },
          unchanged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto blob = blobOfText (c.text());
        prior.p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_TRUE (everythingFinite (prior.p));
        const auto expected = c.loads();
        if (expected == nullptr)
        {
            // A refused document must leave the very bytes in place, so no restore is needed
            // before the next case.
            EXPECT_TRUE (prior.unchanged());
            continue;
        }
        auto now = documentOf (stateOf (prior.p));
        ASSERT_NE (now, nullptr);
        EXPECT_TRUE (now->isEquivalentTo (expected.get(), true)) << now->toString().substring (0, 2000);
        prior.restore();
    }
}

TEST (RobustnessState, LengthBeyondTheBytesStillReadsTheBytesPresent)
{
    Prepared other (0.6f, "Other");
    const auto length = lengthFieldOf (other.snapshot);
    // The three claims reach just over the zero byte, well beyond the end of the blob, and to the
    // largest length that isUsableBlob accepts. A first state is made anew for each, so that every
    // load is visible as a change.
    for (juce::uint32 claimed : { length + 1, length + 1000, 0x7fffffffu })
    {
        Prepared prior (0.15f, "Prior");
        auto blob = other.snapshot;
        setLengthField (blob, claimed);
        prior.p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_TRUE (documentOf (stateOf (prior.p))->isEquivalentTo (documentOf (other.snapshot).get(), true)) << claimed;
    }
}

TEST (RobustnessState, FlippedBitsNeverCrashAndLoadOnlyUsableDocuments)
{
    Prepared prior (0.15f, "Prior");
    Prepared other (0.6f, "Other");
    const auto& good = other.snapshot;

    std::vector<std::pair<int, int>> flips; // byte, bit
    // The 8 header bytes are covered completely, which makes 64 flips. The 400 random ones fall on
    // the text and its zero byte, from byte 8 to the last.
    for (int byte = 0; byte < 8; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            flips.emplace_back (byte, bit);
    juce::Random random (77);
    for (int i = 0; i < 400; ++i)
        flips.emplace_back (8 + random.nextInt ((int) good.getSize() - 8), random.nextInt (8));

    int loaded = 0;
    for (auto [byte, bit] : flips)
    {
        // Each flip starts from a new copy, so a blob differs from the good one in exactly one bit
        // and failures point to a single position.
        auto blob = good;
        static_cast<juce::uint8*> (blob.getData())[byte] ^= (juce::uint8) (1u << bit);
        prior.p.setStateInformation (blob.getData(), (int) blob.getSize());
        // isUsableBlob predicts the outcome by its own reading of the format. A usable blob may
        // change anything as long as the values stay finite and in range; any other must change
        // nothing.
        if (isUsableBlob (blob.getData(), (int) blob.getSize()))
        {
            ++loaded;
            EXPECT_TRUE (everythingFinite (prior.p)) << "byte " << byte << " bit " << bit;
            prior.restore();
        }
        else
        {
            EXPECT_TRUE (prior.unchanged()) << "byte " << byte << " bit " << bit;
            if (! prior.unchanged())
                prior.restore();
        }
    }
    // Most flips inside the text change a name or a number and still load.
    EXPECT_GT (loaded, 100);
}

TEST (RobustnessState, NonFiniteAndOddParameterValues)
{
    enum class Expect
    {
        defaultValue,  // the parameter's default
        inRange,       // some value of its range (checked for every parameter)
    };
    struct ValueCase
    {
        const char* what;
        const char* id;
        const char* value; // nullptr: the PARAM has no value attribute
        Expect expect;
    };
    // The border between the two expectations is what a float can hold. 1e999 and -1e39 lie beyond
    // its largest value of about 3.4e38 and count as not finite, so they give the default. 1e30,
    // -3e38 and 3.4e38 are finite and only have to end up inside the range.
    const ValueCase cases[] = {
        { "nan", "Z_p", "nan", Expect::defaultValue },
        { "NaN", "C_d", "NaN", Expect::defaultValue },
        { "-nan", "A_c", "-nan", Expect::defaultValue },
        { "inf", "Z_i", "inf", Expect::defaultValue },
        { "-inf", "Z_j", "-inf", Expect::defaultValue },
        { "beyond float", "A_a", "1e999", Expect::defaultValue },
        { "beyond float, negative", "Z_d", "-1e39", Expect::defaultValue },
        { "missing value", "C_m", nullptr, Expect::defaultValue },
        { "no number", "Z_e", "abc", Expect::inRange },
        { "empty", "C_n", "", Expect::inRange },
        { "huge", "Z_i", "1e30", Expect::inRange },
        { "huge negative", "Z_j", "-3e38", Expect::inRange },
        { "huge switch", "Z_q", "3.4e38", Expect::inRange },
        { "number then text", "C_o", "0.5xyz", Expect::inRange },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Prepared prior (0.15f, "Prior");
        // The document comes from the processor's own state and is changed in one row. Every other
        // parameter is therefore expected to keep its value, which the loop over before checks.
        auto doc = documentOf (prior.snapshot);
        ASSERT_NE (doc, nullptr);
        auto* params = doc->getChildByName ("mainparams");
        ASSERT_NE (params, nullptr);
        auto* row = params->getChildByAttribute ("id", c.id);
        ASSERT_NE (row, nullptr);
        if (c.value == nullptr)
            row->removeAttribute ("value");
        else
            row->setAttribute ("value", c.value);

        std::map<juce::String, float> before;
        for (int i = 0; i < prior.p.profile.getNumParams(); ++i)
            before[prior.p.profile.getParamId (i)] = plainOf (prior.p, prior.p.profile.getParamId (i));
        ASSERT_NE (before[c.id], defaultOf (prior.p, c.id)); // so that "default" is visible

        prior.load (blobOf (*doc));

        EXPECT_TRUE (everythingFinite (prior.p));
        const float v = plainOf (prior.p, c.id);
        if (c.expect == Expect::defaultValue)
            EXPECT_FLOAT_EQ (v, defaultOf (prior.p, c.id));
        // One bad row must not stop or disturb the loading of the others, whether they come before
        // or after it.
        for (const auto& [id, old] : before)
            if (id != c.id)
                EXPECT_FLOAT_EQ (plainOf (prior.p, id), old) << id;

        // The state written afterwards holds only finite numbers.
        auto written = documentOf (stateOf (prior.p));
        ASSERT_NE (written, nullptr);
        for (auto* e : written->getChildByName ("mainparams")->getChildIterator())
        {
            const auto text = e->getStringAttribute ("value");
            EXPECT_TRUE (std::isfinite (text.getFloatValue())) << e->getStringAttribute ("id") << " = " << text;
        }
    }
}

TEST (RobustnessState, UnknownAndMalformedParameterRows)
{
    Prepared prior (0.15f, "Prior");
    auto doc = documentOf (prior.snapshot);
    auto* params = doc->getChildByName ("mainparams");
    std::map<juce::String, float> before;
    for (int i = 0; i < prior.p.profile.getNumParams(); ++i)
        before[prior.p.profile.getParamId (i)] = plainOf (prior.p, prior.p.profile.getParamId (i));

    // New rows go behind the valid ones, so a row that were wrongly matched to a real parameter
    // would override the good value loaded earlier.
    auto add = [params] (std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        auto* e = params->createNewChildElement ("PARAM");
        for (auto [name, value] : attributes)
            e->setAttribute (name, value);
    };
    add ({ { "id", "Q_zz" }, { "value", "0.5" } });
    // This id differs from the existing Z_i only in case. If ids were matched without regard to
    // case, Z_i would receive a NaN and leave its old value.
    add ({ { "id", "z_i" }, { "value", "nan" } });
    add ({ { "id", "" }, { "value", "1" } });
    // A row with a value but no id, and further down one with no attributes at all: neither names
    // a parameter, so neither may have an effect.
    add ({ { "value", "inf" } });
    add ({ { "id", "Z_iZ_i" }, { "value", "3" } });
    add ({});

    prior.load (blobOf (*doc));
    EXPECT_TRUE (everythingFinite (prior.p));
    for (const auto& [id, old] : before)
        EXPECT_FLOAT_EQ (plainOf (prior.p, id), old) << id;
    EXPECT_EQ (prior.p.getPresetName(), "Prior");
}

TEST (RobustnessState, OddMasterTreesLoadVerbatimAndKeepTheModelFinite)
{
    juce::String longList ("FX:");
    // A hundred ids, 15001 to 15100. The case using this list expects only the first
    // FxData::maxUnits of them to be read.
    for (int i = 0; i < 100; ++i)
        longList << " " << (15001 + i);

    struct TreeCase
    {
        const char* what;
        std::function<void (juce::XmlElement&)> edit;
        std::function<void (AudioPluginAudioProcessor&)> check;
    };
    // These cases separate two things: the tree must keep the odd text exactly as given, while the
    // model derived from it takes a usable number. With Z_d set to "inf", the tree still says
    // "inf" and crossoverLow reads 0.3333. A null check means that only the common conditions
    // apply.
    const TreeCase cases[] = {
        { "band mode nan reads three bands", [] (auto& t) { t.setAttribute ("Z_a", "nan"); },
          [] (auto& p) { EXPECT_EQ ((int) p.masterData.bandMode, 2); } },
        { "band mode not a number", [] (auto& t) { t.setAttribute ("Z_a", "three"); }, nullptr },
        { "band mode huge", [] (auto& t) { t.setAttribute ("Z_a", "1e30"); }, nullptr },
        { "crossover inf", [] (auto& t) { t.setAttribute ("Z_d", "inf"); },
          [] (auto& p) { EXPECT_FLOAT_EQ (p.masterData.crossoverLow, 0.3333f); } },
        { "input gain -inf", [] (auto& t) { t.setAttribute ("Z_i", "-inf"); },
          [] (auto& p) { EXPECT_FLOAT_EQ (p.masterData.inputGainDb, 0.0f); } },
        { "master mix beyond float", [] (auto& t) { t.setAttribute ("Z_p", "1e999"); },
          [] (auto& p) { EXPECT_FLOAT_EQ (p.masterData.masterMix, 1.0f); } },
        { "macro through a root property", [] (auto& t) { t.setAttribute ("A_z", "nan"); }, nullptr },
        { "unit list with junk ids", [] (auto& t) { t.setAttribute ("Z_b", "MOD: abc 1e99 -5 nan 7"); },
          [] (auto& p)
          {
              // n starts at -1 so that a reader that never sets the count fails the test instead
              // of passing by chance.
              int ids[ModSrcData::maxUnits], n = -1;
              ASSERT_TRUE (p.masterData.modSources.readUnitIds (ids, n));
              ASSERT_EQ (n, 5);
              // Entries that do not give a usable number become 0 but keep their place, so the
              // five words yield five ids and the 7 stays last. A negative number is passed on as
              // it is.
              const int expected[] = { 0, 0, -5, 0, 7 };
              for (int i = 0; i < 5; ++i)
                  EXPECT_EQ (ids[i], expected[i]) << i;
          } },
        { "unit list empty", [] (auto& t) { t.setAttribute ("Z_b", ""); },
          [] (auto& p)
          {
              int ids[ModSrcData::maxUnits], n = -1;
              ASSERT_TRUE (p.masterData.modSources.readUnitIds (ids, n));
              EXPECT_EQ (n, 0);
          } },
        { "effect order longer than a lane holds", [&longList] (auto& t) { t.setAttribute ("Z_c0", longList); },
          [] (auto& p)
          {
              int ids[FxData::maxUnits], n = -1;
              ASSERT_TRUE (p.masterData.lanes[0]->readFxIds (ids, n));
              ASSERT_EQ (n, FxData::maxUnits);
              EXPECT_EQ (ids[0], 15001);
              EXPECT_EQ (ids[FxData::maxUnits - 1], 15001 + FxData::maxUnits - 1);
          } },
        { "effect order prefix only", [] (auto& t) { t.setAttribute ("Z_c1", "FX:"); }, nullptr },
        { "lane index out of range", [] (auto& t) { t.setAttribute ("Z_c9", "FX: 1 2 3"); }, nullptr },
        { "lane index not a digit", [] (auto& t) { t.setAttribute ("Z_cx", "FX: 1 2 3"); }, nullptr },
        { "odd names", [] (auto& t)
          {
              for (const char* name : { "Z_", "Z", "Zzzzzzz", "C_z", "B_q", "D_a", "_", "a" })
                  t.setAttribute (name, "nan");
          }, nullptr },
        { "long and non-ASCII values", [] (auto& t)
          {
              t.setAttribute ("Z_f", juce::String::repeatedString ("x", 100000));
              // The bytes are UTF-8 for two non-ASCII characters, followed by those XML has to
              // escape. The explicit pointer type tells juce::String the encoding, and the text
              // must survive writing and parsing unchanged.
              t.setAttribute ("Z_g", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xe2\x82\xac<&>\"")));
          }, nullptr },
        { "odd unit children", [] (auto& t)
          {
              t.createNewChildElement ("F");
              t.createNewChildElement ("Mxyz")->setAttribute ("c", "nan");
              t.createNewChildElement ("F-1")->setAttribute ("a", "inf");
              auto* deep = t.createNewChildElement ("M20001");
              // The chain stays within the depth limit: root, tree and unit are levels 1 to 3, and
              // 40 more end at level 43 of the 64 allowed. The document is odd but is still
              // expected to load.
              for (int i = 0; i < 40; ++i)
                  deep = deep->createNewChildElement ("level" + juce::String (i));
              deep->setAttribute ("bottom", 1);
              auto* wide = t.createNewChildElement ("F19001");
              // Every third attribute is "nan", from p0 to p498, which mixes 167 of them with
              // ordinary numbers in one element.
              for (int i = 0; i < 500; ++i)
                  wide->setAttribute ("p" + juce::String (i), i % 3 == 0 ? juce::String ("nan") : juce::String (i));
          }, nullptr },
        { "no properties, no children", [] (auto& t)
          {
              t.removeAllAttributes();
              t.deleteAllChildElements();
          },
          [] (auto& p)
          {
              EXPECT_EQ ((int) p.masterData.bandMode, 2);
              EXPECT_EQ ((int) p.masterData.singleBandRouting, 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Prepared prior (0.15f, "Prior");
        auto doc = documentOf (prior.snapshot);
        auto* tree = doc->getChildByName ("mastertree");
        ASSERT_NE (tree, nullptr);
        c.edit (*tree);

        prior.load (blobOf (*doc));
        EXPECT_TRUE (everythingFinite (prior.p));
        auto loaded = prior.p.masterTree.createXml();
        ASSERT_NE (loaded, nullptr);
        // Here attribute order counts as well, unlike in the other comparisons. The processor's
        // tree must match the edited element in names, values, children and sequence.
        EXPECT_TRUE (loaded->isEquivalentTo (tree, false));
        if (c.check)
            c.check (prior.p);
    }
}

//==============================================================================
// Settings files under a temporary home

namespace
{
juce::String propertiesFileText (std::initializer_list<std::pair<const char*, const char*>> values)
{
    // Names and values go in without escaping, so a caller must not pass quotes or markup
    // characters in them.
    juce::String s ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");
    for (auto [name, value] : values)
        s << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";
    return s + "</PROPERTIES>\n";
}

std::map<juce::String, juce::String> readSettingsFile (const juce::File& f)
{
    // The map stays empty when the file is missing, does not parse or has another root. A key that
    // is absent reads as an empty string through operator[], so a check for a value fails rather
    // than crashes.
    std::map<juce::String, juce::String> values;
    auto xml = juce::parseXML (f);
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return values;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        values[e->getStringAttribute ("name")] = e->getStringAttribute ("val");
    return values;
}

juce::String expectedFirstRunPresetFolder()
{
    // The folder is looked up at the time of the call, so this has to run while a TemporaryHome is
    // in force; outside one it would name the real user's folder.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("ZV-Plugins/ZV-KALDO3 free")
        .getFullPathName();
}
} // namespace

TEST (RobustnessSettings, FileLocation)
{
    struct LocationCase
    {
        const char* what;
        std::function<const char* (const TemporaryHome&)> xdg; // nullptr result: unset
        std::function<juce::File (const TemporaryHome&)> expected;
    };
    // Keeps the characters alive that the first case returns as a bare pointer. A string local to
    // the lambda would be gone before the environment is set.
    std::string xdgPath;
    const LocationCase cases[] = {
        { "XDG_CONFIG_HOME set",
          [&xdgPath] (const auto& h) { xdgPath = h.config.getFullPathName().toStdString(); return xdgPath.c_str(); },
          [] (const auto& h) { return h.config.getChildFile ("ZV-Plugins/ZV-KALDO3free.ini"); } },
        { "XDG_CONFIG_HOME unset", [] (const auto&) { return (const char*) nullptr; },
          [] (const auto& h) { return h.home.getChildFile (".config/ZV-Plugins/ZV-KALDO3free.ini"); } },
        { "XDG_CONFIG_HOME empty", [] (const auto&) { return ""; },
          [] (const auto& h) { return h.home.getChildFile (".config/ZV-Plugins/ZV-KALDO3free.ini"); } },
        { "XDG_CONFIG_HOME relative, so ignored", [] (const auto&) { return "relative/config"; },
          [] (const auto& h) { return h.home.getChildFile (".config/ZV-Plugins/ZV-KALDO3free.ini"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome h;
        // The variable must be set before the settings path is asked for and before the processor
        // is made, since both depend on it.
        h.env.set ("XDG_CONFIG_HOME", c.xdg (h));
        const auto expected = c.expected (h);
        EXPECT_EQ (PluginSettingState::getSettingsFile().getFullPathName(), expected.getFullPathName());
        {
            // The inner scope ends the processor before the file is examined, so anything it still
            // does on destruction is over by then.
            AudioPluginAudioProcessor p;
            p.saveSettings();
        }
        EXPECT_TRUE (expected.existsAsFile());
        EXPECT_EQ (readSettingsFile (expected)["window_width"], "1276");
    }
}

TEST (RobustnessSettings, FirstRunDefaults)
{
    // The temporary home has to be declared before the processor: the processor then reads its
    // settings from there, and it is destroyed before the home is taken down.
    TemporaryHome h;
    AudioPluginAudioProcessor p;
    EXPECT_EQ (p.getPresetLocation(), expectedFirstRunPresetFolder());
    // The line above compares with a helper that asks the system for the folder. This one ties
    // that answer to the temporary home, so both could not be wrong in the same way.
    EXPECT_EQ (p.getPresetLocation(), h.home.getChildFile ("Documents/ZV-Plugins/ZV-KALDO3 free").getFullPathName());
    EXPECT_EQ (p.getWindowSize(), std::make_pair (1276, 836));
    EXPECT_FLOAT_EQ (p.getWindowScaleFactor(), 0.7f);
    EXPECT_TRUE (p.getResizeRightCorner());

    p.saveSettings();
    auto saved = readSettingsFile (h.settingsFile());
    EXPECT_EQ (saved["presetLocation"], expectedFirstRunPresetFolder());
    EXPECT_EQ (saved["window_width"], "1276");
    EXPECT_EQ (saved["window_height"], "836");
    EXPECT_NEAR (saved["window_scalefactor"].getDoubleValue(), 0.7, 1e-6);
    EXPECT_EQ (saved["resize_rightcorner"].getIntValue(), 1);
}

TEST (RobustnessSettings, DamagedAndAbsurdFiles)
{
    struct SettingsCase
    {
        const char* what;
        // A missing file and an empty one are different cases: nullopt writes nothing, while an
        // empty string still creates a file.
        std::optional<juce::String> fileText; // nullopt: no file
        float scale;
        int width, height;
        bool corner;
        const char* presetLocation; // nullptr: the first-run folder
        // What is written back is listed separately from what is in use, because a corrected value
        // has to reach the file too and not only the running processor.
        int savedWidth, savedHeight;
        float savedScale;
    };
    // The scale is limited to 0.25..8, so 12 becomes 8 and 0.1 becomes 0.25, but one that is not
    // finite falls back to 0.7. For the size the width decides first: with -300 x 500 both default
    // values are used and the valid 500 is dropped, whereas 1000 x 99999 keeps the width and
    // replaces only the height, giving 1000 x 836.
    const SettingsCase cases[] = {
        { "missing", std::nullopt, 0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "empty", juce::String(), 0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "not XML", juce::String ("window_scalefactor = 3\n{}<<"), 0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "another root", juce::String ("<?xml version=\"1.0\"?><SETTINGS><VALUE name=\"window_scalefactor\" val=\"2\"/>"
                                        "<VALUE name=\"window_width\" val=\"900\"/></SETTINGS>"),
          0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "scale too large", propertiesFileText ({ { "window_scalefactor", "12" } }), 8.0f, 1276, 836, true, nullptr, 1276, 836, 8.0f },
        { "scale too small", propertiesFileText ({ { "window_scalefactor", "0.1" } }), 0.25f, 1276, 836, true, nullptr, 1276, 836, 0.25f },
        { "scale nan", propertiesFileText ({ { "window_scalefactor", "nan" } }), 0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "scale inf", propertiesFileText ({ { "window_scalefactor", "inf" } }), 0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "scale -inf", propertiesFileText ({ { "window_scalefactor", "-inf" } }), 0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "scale in range", propertiesFileText ({ { "window_scalefactor", "1.5" } }), 1.5f, 1276, 836, true, nullptr, 1276, 836, 1.5f },
        { "width 0", propertiesFileText ({ { "window_width", "0" }, { "window_height", "0" } }),
          0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "negative width", propertiesFileText ({ { "window_width", "-300" }, { "window_height", "500" } }),
          0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "width beyond any screen", propertiesFileText ({ { "window_width", "100000" }, { "window_height", "700" } }),
          0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "huge negative width", propertiesFileText ({ { "window_width", "-2147483648" }, { "window_height", "-2147483648" } }),
          0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "width not a number", propertiesFileText ({ { "window_width", "wide" }, { "window_height", "tall" } }),
          0.7f, 1276, 836, true, nullptr, 1276, 836, 0.7f },
        { "height beyond any screen", propertiesFileText ({ { "window_width", "1000" }, { "window_height", "99999" } }),
          0.7f, 1000, 836, true, nullptr, 1000, 836, 0.7f },
        { "sane size kept", propertiesFileText ({ { "window_width", "1500" }, { "window_height", "900" } }),
          0.7f, 1500, 900, true, nullptr, 1500, 900, 0.7f },
        { "resize corner off", propertiesFileText ({ { "resize_rightcorner", "0" } }), 0.7f, 1276, 836, false, nullptr, 1276, 836, 0.7f },
        { "preset folder kept", propertiesFileText ({ { "presetLocation", "/srv/presets" } }),
          0.7f, 1276, 836, true, "/srv/presets", 1276, 836, 0.7f },
        // An empty stored entry is kept empty (unlike an absent one): it is written back as it is.
        { "preset folder empty", propertiesFileText ({ { "presetLocation", "" } }), 0.7f, 1276, 836, true, "", 1276, 836, 0.7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome h;
        if (c.fileText.has_value())
            h.writeSettings (*c.fileText);

        AudioPluginAudioProcessor p;
        const juce::String expectedFolder = c.presetLocation != nullptr ? juce::String (c.presetLocation)
                                                                         : expectedFirstRunPresetFolder();
        EXPECT_FLOAT_EQ (p.getWindowScaleFactor(), c.scale);
        EXPECT_EQ (p.getWindowSize(), std::make_pair (c.width, c.height));
        EXPECT_EQ (p.getResizeRightCorner(), c.corner);
        EXPECT_EQ (p.getPresetLocation(), expectedFolder);

        p.saveSettings();
        auto saved = readSettingsFile (h.settingsFile());
        // Stops here if nothing readable was written and shows the file's contents; otherwise each
        // comparison below would fail with an empty value and hide the cause.
        ASSERT_FALSE (saved.empty()) << h.settingsFile().loadFileAsString();
        EXPECT_EQ (saved["window_width"].getIntValue(), c.savedWidth);
        EXPECT_EQ (saved["window_height"].getIntValue(), c.savedHeight);
        EXPECT_NEAR (saved["window_scalefactor"].getDoubleValue(), c.savedScale, 1e-6);
        EXPECT_TRUE (std::isfinite (saved["window_scalefactor"].getDoubleValue()));
        EXPECT_EQ (saved["resize_rightcorner"].getIntValue(), c.corner ? 1 : 0);
        EXPECT_EQ (saved["presetLocation"], expectedFolder);
    }
}

// JUCE reads the settings file with its own parser and parses every value as XML again
// when it saves: a file too deep or too large is neither read nor saved over, and a value
// holding a deep text is dropped.
TEST (RobustnessSettings, DeepAndLargeFiles)
{
    // The value's element is itself level 2 under the root, so 62 levels inside it make 64 in all,
    // the deepest that is read, and 63 make 65.
    const auto deepValue = [] (int levels)
    {
        return "<VALUE name=\"deep\">" + repeated ("<c>", levels) + repeated ("</c>", levels) + "</VALUE>";
    };
    // The stored scale of 1.5 is the sign that a file was read, since a file that is not read
    // leaves the default of 0.7.
    const auto withScale = [] (const juce::String& inside)
    { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PROPERTIES><VALUE name=\"window_scalefactor\" val=\"1.5\"/>" + inside + "</PROPERTIES>"; };
    const auto padTo = [&] (size_t bytes)
    {
        // The frame with an empty comment is measured first, so the filling makes up the exact
        // rest and the file has the requested number of bytes.
        const auto frame = withScale ("<!---->");
        return withScale ("<!--" + juce::String::repeatedString ("x", (int) (bytes - frame.getNumBytesAsUTF8())) + "-->");
    };

    struct Case
    {
        const char* what;
        std::function<juce::String()> text;
        bool read; // false: defaults, and the file stays as it is
    };
    const Case cases[] = {
        { "200,000 levels", [&] { return withScale (deepValue (199998)); }, false },
        { "65 levels", [&] { return withScale (deepValue (63)); }, false },
        { "64 levels", [&] { return withScale (deepValue (62)); }, true },
        { "over the size cap", [&] { return padTo (safexml::maxTextBytes + 1); }, false },
        { "at the size cap", [&] { return padTo (safexml::maxTextBytes); }, true },
        { "200,000 levels in a comment", [&] { return withScale ("<!--" + repeated ("<c>", 200000) + "-->"); }, true },
        { "a DTD naming another file", [&] { return "<!DOCTYPE PROPERTIES SYSTEM \"other.dtd\">" + withScale ({}); }, false },
        // The file itself is flat; the texts are parsed when the settings are saved.
        // (50,000 levels overflow the parser's stack here; JUCE reads long runs of
        // references in quadratic time, so a deeper text only makes the test slow.)
        { "50,000 levels as the text of values", [&]
          {
              // A tenth under the thread sanitizer, where the quadratic read takes too long.
              const auto escaped = repeated ("&lt;c&gt;", ZV_UNDER_TSAN ? 5000 : 50000);
              // The same deep text sits under a name the processor uses and under one it does not.
              // Both must be dropped: the preset folder then falls back to the first-run one, and
              // "other" is missing from the saved file.
              return withScale ("<VALUE name=\"presetLocation\" val=\"" + escaped + "\"/><VALUE name=\"other\" val=\"" + escaped + "\"/>");
          },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryHome h;
        h.writeSettings (c.text());
        // Taken before the processor exists, so that any write during its whole life would show in
        // the comparison afterwards.
        const auto before = h.settingsFile().loadFileAsString();
        {
            AudioPluginAudioProcessor p;
            EXPECT_FLOAT_EQ (p.getWindowScaleFactor(), c.read ? 1.5f : 0.7f);
            EXPECT_EQ (p.getPresetLocation(), expectedFirstRunPresetFolder());
            // A size that differs from the default makes a save recognisable: the width of 1500
            // must appear in a file that was read and must not reach one that was refused.
            p.setWindowSize (1500, 900);
            p.saveSettings();
        }
        if (! c.read)
        {
            // The texts are compared as a plain condition, so that a failure does not print two
            // contents that may be as large as the size cap.
            EXPECT_TRUE (h.settingsFile().loadFileAsString() == before) << "the file was saved over";
            continue;
        }
        auto saved = readSettingsFile (h.settingsFile());
        EXPECT_EQ (saved["window_width"], "1500");
        EXPECT_NEAR (saved["window_scalefactor"].getDoubleValue(), 1.5, 1e-6);
        EXPECT_EQ (saved["presetLocation"], expectedFirstRunPresetFolder());
        EXPECT_EQ (saved.count ("other"), 0u);
    }
}

//==============================================================================
// Audio at every rate and block size

namespace
{
struct Signal
{
    const char* what;
    // A plain function pointer, so a sample can depend only on its position, its channel and the
    // random generator passed in. No signal keeps a state of its own between instances.
    float (*sample) (juce::int64 i, int ch, juce::Random&);
};

// The position matters here: the test takes the second entry as its clean sine. The denormal
// signal multiplies the smallest normal float by 0 to 0.5, so each of its samples is zero or
// subnormal, with alternating sign.
const Signal signals[] = {
    { "noise", [] (juce::int64, int, juce::Random& r) { return r.nextFloat() * 2.0f - 1.0f; } },
    { "full-scale sine", [] (juce::int64 i, int ch, juce::Random&) { return (float) std::sin (0.0437 * (double) i + ch); } },
    { "NaN and Inf among noise", [] (juce::int64 i, int, juce::Random& r)
      {
          // The pattern repeats every 29 samples and follows the sample position, not the block,
          // so the bad values fall at changing places within blocks of 64 or 128 and in both
          // channels at once.
          switch (i % 29)
          {
              case 3: return std::numeric_limits<float>::quiet_NaN();
              case 11: return std::numeric_limits<float>::infinity();
              case 19: return -std::numeric_limits<float>::infinity();
              case 23: return -std::numeric_limits<float>::quiet_NaN();
              default: return r.nextFloat() * 2.0f - 1.0f;
          }
      } },
    { "all NaN", [] (juce::int64, int, juce::Random&) { return std::numeric_limits<float>::quiet_NaN(); } },
    { "overload spikes", [] (juce::int64 i, int, juce::Random&) { return i % 7 == 0 ? 1.0e30f : (i % 7 == 1 ? -FLT_MAX : 0.25f); } },
    { "denormals", [] (juce::int64 i, int, juce::Random&) { return (i % 2 ? 1.0f : -1.0f) * FLT_MIN * (float) (i % 5) * 0.125f; } },
};

class AnyRateAndBlock : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

// Together with the block sizes this gives 7 x 9 = 63 tests. The sizes include single samples, odd
// counts and the neighbours of a power of two.
const double rates[] = { 22050, 32000, 44100, 48000, 88200, 96000, 192000 };
const int blockSizes[] = { 1, 2, 3, 7, 64, 127, 128, 1000, 4096 };
} // namespace

TEST_P (AnyRateAndBlock, OutputStaysFiniteBoundedAndNormal)
{
    const auto [rate, block] = GetParam();

    // Two identical instances: one gets each hostile signal, the reference silence for as
    // long; then both get the same clean sine.
    struct Instance
    {
        AudioPluginAudioProcessor p;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;

        Instance (double r, int b)
        {
            p.setRateAndBufferSizeDetails (r, b);
            p.prepareToPlay (r, b);
            // Processing happens in place, so one buffer serves as input and output and needs as
            // many channels as the larger of the two.
            buffer.setSize (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), b);
        }
    };
    // The seed comes from the parameters, which gives each combination its own noise but the same
    // in every run: 48000 Hz with blocks of 64 uses 48448.
    juce::Random random (block * 7 + (int) rate);
    // Both lengths cover at least two blocks. At 22050 Hz a tenth of a second is 2205 samples, so
    // with blocks of 4096 the recovery is extended to 8192.
    const auto hostileLength = juce::jmax ((juce::int64) 8192, (juce::int64) block * 2);
    const auto recoveryLength = juce::jmax ((juce::int64) (0.1 * rate), (juce::int64) block * 2);

    // Runs one signal through an instance from `from`; returns the first bad output sample, described.
    auto run = [&] (Instance& inst, const Signal& s, juce::int64 from, juce::int64 samples) -> std::string
    {
        const int channels = inst.buffer.getNumChannels();
        // Only whole blocks are processed, so a run may go beyond the requested number of samples:
        // 8192 with blocks of 1000 takes nine blocks, or 9000 samples.
        for (juce::int64 done = 0; done < samples; done += block)
        {
            for (int i = 0; i < block; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    inst.buffer.setSample (ch, i, s.sample (from + done + i, ch, random));
            inst.p.processBlock (inst.buffer, inst.midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                {
                    const float x = inst.buffer.getSample (ch, i);
                    // Three things are wrong in an output sample: not being finite, exceeding 20
                    // in size, and being subnormal. Zero is excepted from the last test, as it is
                    // smaller than FLT_MIN but harmless.
                    const bool bad = ! std::isfinite (x) || std::abs (x) > 20.0f || (x != 0.0f && std::abs (x) < FLT_MIN);
                    if (bad)
                        return std::string (s.what) + ": output " + std::to_string (x) + " at sample "
                               + std::to_string (from + done + i) + ", channel " + std::to_string (ch);
                }
        }
        return {};
    };
    const Signal silence { "silence", [] (juce::int64, int, juce::Random&) { return 0.0f; } };
    const Signal& sine = signals[1];
    // Gives the position at which a run really ended, 9000 in the example of 8192 samples in
    // blocks of 1000. The sine starts there for both instances and so has the same phase in each.
    const auto rounded = [block] (juce::int64 n) { return (n + block - 1) / block * block; };

    for (const auto& s : signals)
    {
        // New instances for every signal, so no signal inherits anything from the one before.
        Instance tested (rate, block), reference (rate, block);
        EXPECT_EQ (run (tested, s, 0, hostileLength), "");
        // The result is not examined: this run only brings the reference to the same sample
        // position as the tested instance.
        run (reference, silence, 0, hostileLength);

        // Nothing is left poisoned: the clean sine then comes out as from the reference.
        // Known failure, reported: with the band splitter in use (the default three bands), one
        // NaN sample, or an overload that makes one inside the crossover filters, stays in their
        // state and silences that channel for good.
        EXPECT_EQ (run (tested, sine, rounded (hostileLength), recoveryLength), "");
        EXPECT_EQ (run (reference, sine, rounded (hostileLength), recoveryLength), "");
        // After a run the buffer holds the last output block only, so the two instances are
        // compared at the end of the recovery time. The reference peak is kept for the message, to
        // show how large a difference is against the signal.
        float worst = 0, level = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                worst = juce::jmax (worst, std::abs (tested.buffer.getSample (ch, i) - reference.buffer.getSample (ch, i)));
                level = juce::jmax (level, std::abs (reference.buffer.getSample (ch, i)));
            }
        EXPECT_LT (worst, 1.0e-3f) << "after " << s.what << " (reference peak " << level << ")";
    }
}

INSTANTIATE_TEST_SUITE_P (RobustnessAudio, AnyRateAndBlock,
                          ::testing::Combine (::testing::ValuesIn (rates), ::testing::ValuesIn (blockSizes)),
                          [] (const auto& info)
                          {
                              // Test names may hold only letters, digits and underscores, so the
                              // rate is written as a whole number, as in "44100Hz_64". The listed
                              // rates have no fraction, so the cast loses nothing and the names
                              // stay distinct.
                              return std::to_string ((int) std::get<0> (info.param)) + "Hz_"
                                     + std::to_string (std::get<1> (info.param));
                          });
