// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The block holds the complete saved state with its wrapper, so two results can be compared byte
// for byte.
juce::MemoryBlock stateOf (AudioPluginAudioProcessor& p)
{
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    return mb;
}

// Takes the value in the parameter's own units, such as -12.5 for "Z_i", and normalises it first
// because setValueNotifyingHost expects 0 to 1. The id must be one that parameterState holds,
// since getParameter returns null for others.
void setPlain (AudioPluginAudioProcessor& p, const char* id, float plain)
{
    auto* r = p.parameterState.getParameter (id);
    r->setValueNotifyingHost (r->convertTo0to1 (plain));
}

// The inverse of setPlain. The value has been through the 0 to 1 range and back, so callers
// compare with float tolerance.
float plainOf (AudioPluginAudioProcessor& p, const char* id)
{
    auto* r = p.parameterState.getParameter (id);
    return r->convertFrom0to1 (r->getValue());
}

// Mixes integers, a fraction, strings and nested children so that a round trip meets each kind.
// The null undo manager keeps these edits out of the undo history.
void fillModel (AudioPluginAudioProcessor& p)
{
    auto& t = p.masterTree;
    t.setProperty ("Z_a", 1, nullptr);
    t.setProperty ("Z_b", "MOD: 10001 13001", nullptr);
    t.setProperty ("Z_c0", "FX: 15001 18001", nullptr);
    t.setProperty ("Z_h", 2, nullptr);
    t.setProperty ("Z_f", "kept as is", nullptr);
    juce::ValueTree fx ("F15001");
    fx.setProperty ("a", 1, nullptr);
    fx.setProperty ("b0", 0.25, nullptr);
    fx.setProperty ("b1", 10001, nullptr);
    fx.setProperty ("b2", -40, nullptr);
    juce::ValueTree mod ("M10001");
    mod.setProperty ("c", 1, nullptr);
    // Sits two levels below the root, so saving and loading must recurse to keep it.
    juce::ValueTree shape ("edtrvt");
    shape.setProperty ("S1", "0.,0.,0.", nullptr);
    mod.appendChild (shape, nullptr);
    t.appendChild (fx, nullptr);
    t.appendChild (mod, nullptr);
}
} // namespace

// Nothing is edited before saving. The name is filled in on writing: LoadRules shows that
// getPresetName() is still empty before a successful load.
TEST (StateDocument, FreshPluginWritesVersionAndDefaultName)
{
    AudioPluginAudioProcessor p;
    auto xml = p.createPresetXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZVKALDO3FREE");
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "1.02");
    EXPECT_EQ (xml->getStringAttribute ("pname"), "Preset");
    // Attribute order is part of the expected format, so these two are looked up by index.
    EXPECT_EQ (xml->getAttributeName (0), "pluginVersion");
    EXPECT_EQ (xml->getAttributeName (1), "pname");
    // Stops the test here if the count is wrong, because getChildElement returns null past the
    // end.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "mainparams");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "mastertree");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 29);
}

// The layout is a 4-byte tag, a 4-byte little-endian text length, the text and one zero byte.
// Hence the 9 extra bytes: 100 bytes of text give a block of 109.
TEST (StateDocument, WrapperBytes)
{
    AudioPluginAudioProcessor p;
    const auto mb = stateOf (p);
    const auto* b = static_cast<const char*> (mb.getData());
    ASSERT_GT (mb.getSize(), 9u);
    EXPECT_EQ (std::string (b, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (b + 4);
    EXPECT_EQ ((size_t) length, mb.getSize() - 9);
    EXPECT_EQ (b[mb.getSize() - 1], 0);
    // The limit counts characters while length counts bytes. With multi-byte text the closing zero
    // ends the read first.
    const juce::String text (juce::CharPointer_UTF8 (b + 8), (size_t) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST (StateDocument, RoundTripOfEveryParameterAndTreeProperty)
{
    AudioPluginAudioProcessor a;
    const std::pair<const char*, float> values[] = {
        { "Z_d", 0.1f }, { "Z_e", 0.9f }, { "C_a", 1 }, { "C_f", 1 }, { "C_k", 1 }, { "C_d", 0.75f },
        { "Z_i", -12.5f }, { "Z_j", 3.25f }, { "A_a", 0.3f }, { "A_h", 0.9f }, { "C_n", 0.4f }, { "Z_p", 0.6f },
        { "Z_q", 0 },
    };
    for (auto [id, v] : values)
        setPlain (a, id, v);
    fillModel (a);
    a.setPresetName ("Warm Pad");
    const auto blob = stateOf (a);

    AudioPluginAudioProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    // Covers all 29 ids, not just the 13 set above, so a load that disturbs an untouched parameter
    // also fails.
    for (int i = 0; i < 29; ++i)
    {
        const auto id = a.profile.getParamId (i);
        EXPECT_FLOAT_EQ (plainOf (b, id.toRawUTF8()), plainOf (a, id.toRawUTF8())) << id;
    }
    // A deep comparison is needed: == on two ValueTrees only asks whether they share the same
    // underlying object.
    EXPECT_TRUE (b.masterTree.isEquivalentTo (a.masterTree));
    EXPECT_EQ (b.getPresetName(), "Warm Pad");

    // The model followed: host values and root properties.
    EXPECT_EQ (b.masterData.inputGainDb, -12.5f);
    EXPECT_FALSE (b.masterData.masterPower);
    EXPECT_EQ (b.masterData.bandMode, 1);
    EXPECT_EQ (b.masterData.singleBandRouting, 2);
    EXPECT_TRUE (b.masterData.lanes[1]->solo);
    // readFxIds fills the array and sets n. "FX: 15001 18001" in "Z_c0" gives n = 2, and only
    // those two entries are compared.
    int ids[FxData::maxUnits], n = 0;
    ASSERT_TRUE (b.masterData.lanes[0]->readFxIds (ids, n));
    EXPECT_EQ (std::vector<int> (ids, ids + n), (std::vector<int> { 15001, 18001 }));

    // The load raised the rebuild flags itself.
    for (auto& lane : b.masterData.lanes)
    {
        EXPECT_TRUE (lane->orderChanged.load());
        EXPECT_TRUE (lane->reload.load());
    }
    EXPECT_TRUE (b.masterData.modSources.unitsChanged.load());
    EXPECT_TRUE (b.masterData.modSources.reload.load());

    // Saved again, the same bytes.
    EXPECT_EQ (stateOf (b), blob);
}

// One processor serves all the steps, so each load starts from what the previous one left.
// Reordering them changes what the checks prove.
TEST (StateDocument, LoadRules)
{
    AudioPluginAudioProcessor p;
    setPlain (p, "Z_i", -20.0f);
    // Set so that a later load has something to remove; merging properties would leave it in the
    // tree.
    p.masterTree.setProperty ("Z_a", 0, nullptr);

    // Wrong root tag: nothing loads.
    auto wrong = juce::parseXML ("<ZVKALDO3 pname=\"x\"><mainparams><PARAM id=\"Z_i\" value=\"3\"/></mainparams></ZVKALDO3>");
    // The second argument is the file name; an empty one leaves the choice to the document.
    p.loadStateXml (wrong.get(), {});
    EXPECT_FLOAT_EQ (plainOf (p, "Z_i"), -20.0f);
    EXPECT_EQ (p.getPresetName(), "");

    // A root tag that differs only in case is the same document.
    auto otherCase = juce::parseXML ("<ZVKALDO3free pname=\"x\"><mainparams><PARAM id=\"Z_i\" value=\"3\"/></mainparams></ZVKALDO3free>");
    p.loadStateXml (otherCase.get(), {});
    EXPECT_FLOAT_EQ (plainOf (p, "Z_i"), 3.0f);
    EXPECT_EQ (p.getPresetName(), "x");

    // A PARAM without value (or a non-finite one) takes the default; missing ones keep theirs.
    setPlain (p, "Z_j", -6.0f);
    auto doc = juce::parseXML ("<ZVKALDO3FREE pname=\"\"><mainparams>"
                               "<PARAM id=\"Z_i\"/><PARAM id=\"C_d\" value=\"nan\"/><PARAM id=\"Z_p\" value=\"inf\"/>"
                               "</mainparams><mastertree Z_h=\"1\"/></ZVKALDO3FREE>");
    p.loadStateXml (doc.get(), {});
    // "Z_i" was 3 after the previous load, so 0 shows that the entry without a value was reset
    // rather than skipped. "Z_j" has no entry at all and stays at -6.
    EXPECT_FLOAT_EQ (plainOf (p, "Z_i"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (p, "C_d"), 0.5f);
    EXPECT_FLOAT_EQ (plainOf (p, "Z_p"), 1.0f);
    EXPECT_FLOAT_EQ (plainOf (p, "Z_j"), -6.0f);
    // An empty pname replaces the earlier "x" with the default name instead of keeping it.
    EXPECT_EQ (p.getPresetName(), "Preset");
    // The tree took the document's properties; absent "Z_a" means three bands.
    EXPECT_FALSE (p.masterTree.hasProperty ("Z_a"));
    EXPECT_EQ (p.masterData.bandMode, 2);
    EXPECT_EQ (p.masterData.singleBandRouting, 1);
    EXPECT_EQ (p.masterTree.getType().toString(), "mastertree");

    // A file name beats the stored name.
    auto named = juce::parseXML ("<ZVKALDO3FREE pname=\"Stored\"/>");
    p.loadStateXml (named.get(), "Warm Pad");
    EXPECT_EQ (p.getPresetName(), "Warm Pad");
    // The same document without a file name falls back to its pname.
    p.loadStateXml (named.get(), {});
    EXPECT_EQ (p.getPresetName(), "Stored");
}

// With three parts, the last two are joined behind the decimal point: "2.1.10" gives 2.110, which
// is 2.11 and not 2.2. Two parts count as if a zero stood between them, so "1.5" gives 1.05. Any
// other number of parts gives 1.0, even "3".
TEST (StateDocument, VersionNumbers)
{
    const std::pair<const char*, double> cases[] = {
        { "1.0.2", 1.02 }, { "1.5", 1.05 }, { "2.1.10", 2.11 }, { "3", 1.0 }, { "1.2.3.4", 1.0 }, { "", 1.0 },
    };
    for (auto [text, number] : cases)
        EXPECT_NEAR (versionStringToNumber (text), number, 1e-12) << text;
}
