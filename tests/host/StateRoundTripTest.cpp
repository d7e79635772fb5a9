// The processor's state document through the built binaries, as a host carries it: a
// document written by hand survives set-state, get-state and a fresh instance, and bad
// blobs handed over by a host change nothing.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostStateBlob.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace
{
using namespace zvhosttest;

//==============================================================================
// The hand-built document: every parameter away from its default, and a master tree of
// root properties, units and a nested child.

struct ParamValue
{
    const char* id;
    const char* text;   // as written in the document
    float normalised;   // as a host reads it
};

const ParamValue handValues[] = {
    { "Z_d", "0.25", 0.25f },   { "Z_e", "0.875", 0.875f },  { "C_a", "1", 1.0f },        { "C_b", "1", 1.0f },
    { "C_c", "1", 1.0f },       { "C_d", "0.75", 0.75f },    { "C_e", "1", 1.0f },        { "C_f", "0", 0.0f },
    { "C_g", "1", 1.0f },       { "C_h", "0.125", 0.125f },  { "C_i", "0", 0.0f },        { "C_j", "1", 1.0f },
    { "C_k", "0", 0.0f },       { "C_l", "0.625", 0.625f },  { "Z_i", "-12.5", 47.5f / 66.0f },
    { "Z_j", "3.25", 63.25f / 66.0f },                       { "A_a", "0.5", 0.5f },      { "A_b", "0.0625", 0.0625f },
    { "A_c", "1", 1.0f },       { "A_d", "0.375", 0.375f },  { "A_e", "0.25", 0.25f },    { "A_f", "0.125", 0.125f },
    { "A_g", "0.9375", 0.9375f }, { "A_h", "0.5", 0.5f },    { "C_m", "0.25", 0.25f },    { "C_n", "0.5", 0.5f },
    { "C_o", "0.75", 0.75f },   { "Z_p", "0.625", 0.625f },  { "Z_q", "0", 0.0f },
};

std::unique_ptr<juce::XmlElement> handBuiltDocument()
{
    auto doc = std::make_unique<juce::XmlElement> ("ZVKALDO3FREE");
    doc->setAttribute ("pluginVersion", "1.02");
    doc->setAttribute ("pname", "Hand Built");

    auto* params = doc->createNewChildElement ("mainparams");
    for (const auto& v : handValues)
    {
        auto* row = params->createNewChildElement ("PARAM");
        row->setAttribute ("id", v.id);
        row->setAttribute ("value", v.text);
    }

    auto* tree = doc->createNewChildElement ("mastertree");
    tree->setAttribute ("Z_a", "1");
    tree->setAttribute ("Z_b", "MOD: 10001 13001");
    tree->setAttribute ("Z_c0", "FX: 15001 18001");
    tree->setAttribute ("Z_h", "2");
    auto* fx = tree->createNewChildElement ("F15001");
    fx->setAttribute ("a", "1");
    fx->setAttribute ("b0", "0.25");
    fx->setAttribute ("b1", "10001");
    auto* mod = tree->createNewChildElement ("M10001");
    mod->setAttribute ("c", "1");
    mod->setAttribute ("j10", "1");
    mod->setAttribute ("i12", "3");
    auto* shape = mod->createNewChildElement ("edtrvt");
    shape->setAttribute ("S1", "0.,0.,0.");
    shape->createNewChildElement ("pt")->setAttribute ("x", "0.5");
    return doc;
}

std::map<juce::String, float> parameterValuesOf (const juce::XmlElement& doc)
{
    std::map<juce::String, float> values;
    if (auto* params = doc.getChildByName ("mainparams"))
        for (auto* row : params->getChildIterator())
            values[row->getStringAttribute ("id")] = (float) row->getDoubleAttribute ("value");
    return values;
}

class StateRoundTrip : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<zvhost::HostedPlugin> load()
    {
        std::string error;
        auto p = GetParam().load (GetParam().path, error);
        EXPECT_NE (p, nullptr) << error;
        return p;
    }

    // The processor document a plug-in gives back, checked against the hand-built one.
    void expectHandBuiltState (zvhost::HostedPlugin& plugin, const char* when)
    {
        SCOPED_TRACE (when);
        const auto expected = handBuiltDocument();
        const auto blob = processorBlobOf (GetParam().hostWrapsState, plugin.getState());
        auto doc = documentOf (blob);
        ASSERT_NE (doc, nullptr) << "no processor document in the state";
        EXPECT_EQ (doc->getTagName(), "ZVKALDO3FREE");
        EXPECT_EQ (doc->getStringAttribute ("pname"), "Hand Built");

        const auto values = parameterValuesOf (*doc);
        for (const auto& v : handValues)
        {
            const auto it = values.find (v.id);
            ASSERT_NE (it, values.end()) << v.id;
            EXPECT_NEAR (it->second, juce::String (v.text).getFloatValue(), 1e-6f) << v.id;
        }
        for (int i = 0; i < 29; ++i)
            EXPECT_NEAR (plugin.getParameter (i), handValues[i].normalised, 1e-6f) << handValues[i].id;

        auto* tree = doc->getChildByName ("mastertree");
        ASSERT_NE (tree, nullptr);
        EXPECT_TRUE (tree->isEquivalentTo (expected->getChildByName ("mastertree"), false))
            << tree->toString() << "\nexpected\n" << expected->getChildByName ("mastertree")->toString();
    }
};
} // namespace

TEST_P (StateRoundTrip, HandBuiltDocumentSurvivesIntoFreshInstances)
{
    const auto handBlob = blobOf (*handBuiltDocument());

    auto first = load();
    ASSERT_NE (first, nullptr);
    {
        // The carrier is understood: the processor's part is exactly one blob (its length field
        // accounts for every byte), and a VST3 state has the wrapper's private tail after it.
        const auto given = first->getState();
        const auto blob = processorBlobOf (GetParam().hostWrapsState, given);
        ASSERT_GT (blob.getSize(), 9u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4) + 9, blob.getSize());
        if (GetParam().hostWrapsState)
        {
            auto outer = documentOf (given.data(), given.size());
            ASSERT_NE (outer, nullptr);
            juce::MemoryBlock component;
            ASSERT_TRUE (component.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText()));
            EXPECT_GT (splitComponentState (component).privateTail.getSize(), std::strlen (privateDataMagic) + 16);
        }
    }
    ASSERT_TRUE (first->setState (hostStateFor (GetParam().hostWrapsState, *first, handBlob)));
    expectHandBuiltState (*first, "set into a fresh instance");

    // The host state the instance gives, as a host would save it, into another fresh instance.
    const auto saved = first->getState();
    first.reset();
    auto second = load();
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (second->setState (saved));
    expectHandBuiltState (*second, "saved state into a second fresh instance");

    // And the processor's blob from that one, delivered raw to a third.
    auto third = load();
    ASSERT_NE (third, nullptr);
    const auto again = processorBlobOf (GetParam().hostWrapsState, second->getState());
    ASSERT_TRUE (third->setState (hostStateFor (GetParam().hostWrapsState, *third, again)));
    expectHandBuiltState (*third, "the second instance's blob into a third");
}

TEST_P (StateRoundTrip, BadBlobsChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto handBlob = blobOf (*handBuiltDocument());
    ASSERT_TRUE (plugin->setState (hostStateFor (GetParam().hostWrapsState, *plugin, handBlob)));

    const auto handText = handBuiltDocument()->toString (juce::XmlElement::TextFormat().singleLine());
    const auto otherDoc = [&]
    {
        auto d = handBuiltDocument();
        d->setAttribute ("pname", "Other");
        d->getChildByName ("mainparams")->getChildByAttribute ("id", "Z_p")->setAttribute ("value", "0.125");
        d->getChildByName ("mastertree")->setAttribute ("Z_a", "0");
        return d;
    }();
    const auto otherBlob = blobOf (*otherDoc);
    const auto otherLength = (juce::uint32) (otherBlob.getSize() - 9);

    struct Bad
    {
        const char* what;
        std::function<juce::MemoryBlock()> make;
    };
    const Bad bad[] = {
        { "wrong magic", [&] { auto b = otherBlob; std::memcpy (b.getData(), "VC3!", 4); return b; } },
        { "length 0", [&] { return blobOfText (otherDoc->toString (juce::XmlElement::TextFormat().singleLine()), 0u); } },
        { "length 2^31", [&] { return blobOfText (otherDoc->toString (juce::XmlElement::TextFormat().singleLine()), 0x80000000u); } },
        { "cut inside a parameter row", [&]
          {
              const auto text = otherDoc->toString (juce::XmlElement::TextFormat().singleLine());
              const auto cut = text.indexOf ("id=\"Z_i\"") + 5;
              return juce::MemoryBlock (otherBlob.getData(), (size_t) (8 + cut));
          } },
        // Known failure, reported: JUCE's parser closes every open element when the text ends
        // inside a closing tag, so this loads the parameters and keeps the old master tree.
        { "cut inside the closing tag of the parameters", [&]
          {
              const auto text = otherDoc->toString (juce::XmlElement::TextFormat().singleLine());
              const auto cut = text.indexOf ("</mainparams>") + 5;
              return juce::MemoryBlock (otherBlob.getData(), (size_t) (8 + cut));
          } },
        { "header only", [&] { return juce::MemoryBlock (otherBlob.getData(), 8); } },
        // (A root tag that differs only in case is the same document and loads.)
        { "root of another name", [&] { return blobOfText (handText.replace ("ZVKALDO3FREE", "ZVKALDO3").replace ("Hand Built", "Other")); } },
        { "root of another document", [] { return blobOfText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"); } },
        { "not XML", [] { return blobOfText ("{\"pname\": \"Other\"}"); } },
        { "random bytes", []
          {
              juce::MemoryBlock b (777);
              juce::Random (5).fillBitsRandomly (b.getData(), b.getSize());
              return b;
          } },
        { "random bytes after a good header", [&]
          {
              juce::MemoryBlock b (otherBlob.getData(), 8);
              juce::MemoryBlock noise ((size_t) otherLength);
              juce::Random (6).fillBitsRandomly (noise.getData(), noise.getSize());
              b.append (noise.getData(), noise.getSize());
              return b;
          } },
    };

    const auto before = plugin->getState();
    ASSERT_FALSE (before.empty());
    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.what);
        plugin->setState (hostStateFor (GetParam().hostWrapsState, *plugin, b.make()));
        const auto after = plugin->getState();
        EXPECT_EQ (describe (processorBlobOf (GetParam().hostWrapsState, after)), describe (processorBlobOf (GetParam().hostWrapsState, before)));
        EXPECT_TRUE (after == before) << "the host state's bytes changed";
        if (after != before)
        {
            plugin->setState (before); // so the next case starts from the same state
            ASSERT_TRUE (processorBlobOf (GetParam().hostWrapsState, plugin->getState()) == processorBlobOf (GetParam().hostWrapsState, before));
        }
    }
    expectHandBuiltState (*plugin, "after every bad blob");

    // The same carrier with a good blob does change the state, so the checks above can fail.
    plugin->setState (hostStateFor (GetParam().hostWrapsState, *plugin, otherBlob));
    auto doc = documentOf (processorBlobOf (GetParam().hostWrapsState, plugin->getState()));
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getStringAttribute ("pname"), "Other");
    EXPECT_NEAR (parameterValuesOf (*doc)["Z_p"], 0.125f, 1e-6f);
}

namespace
{
juce::String repeated (const char* piece, int times)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << piece;
    return out.toString();
}

juce::String chain (int levels) { return repeated ("<c>", levels) + repeated ("</c>", levels); }

// The document as one line with `piece` put at the end of its master tree.
juce::String inMasterTree (const juce::XmlElement& doc, const juce::String& piece)
{
    const auto text = doc.toString (juce::XmlElement::TextFormat().singleLine());
    const auto at = text.lastIndexOf ("</mastertree>");
    return text.substring (0, at) + piece + text.substring (at);
}

// The processor's document in a host state, as one line without the parts a load does not
// take from the text (the parameter values are written back in the processor's own form).
juce::String loadedPartsOf (const juce::XmlElement* doc)
{
    if (doc == nullptr)
        return "<no document>";
    auto* tree = doc->getChildByName ("mastertree");
    return doc->getStringAttribute ("pname") + " "
           + (tree != nullptr ? tree->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : "<no tree>");
}
} // namespace

// A document deeper or larger than any real state, delivered by a host, is refused without
// a change and the host survives; markup that does not nest loads as before. Deepest
// accepted: 64 levels; largest: 16 MB of text.
TEST_P (StateRoundTrip, DeepAndLargeDocumentsLoadOrChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->setState (hostStateFor (GetParam().hostWrapsState, *plugin, blobOf (*handBuiltDocument()))));

    auto other = handBuiltDocument();
    other->setAttribute ("pname", "Other");
    other->getChildByName ("mastertree")->setAttribute ("Z_a", "0");
    const auto otherText = other->toString (juce::XmlElement::TextFormat().singleLine());
    const auto withChain = [&] (int levels)
    {
        auto d = std::make_unique<juce::XmlElement> (*other);
        auto* e = d->getChildByName ("mastertree");
        for (int i = 0; i < levels; ++i)
            e = e->createNewChildElement ("c");
        return d;
    };
    const auto padTo = [&] (size_t bytes)
    {
        return inMasterTree (*other, "<!--" + juce::String::repeatedString ("x", (int) (bytes - otherText.getNumBytesAsUTF8() - 7)) + "-->");
    };
    const auto markup = repeated ("<c x='1'>", 1000);
    const auto withMarkup = [&]
    {
        auto d = std::make_unique<juce::XmlElement> (*other);
        d->getChildByName ("mastertree")->setAttribute ("Zq", markup);
        return d;
    }();
    constexpr size_t cap = 16 * 1024 * 1024;

    struct Case
    {
        const char* what;
        juce::String text;
        std::unique_ptr<juce::XmlElement> loads; // nullptr: refused, nothing changes
    };
    Case cases[] = {
        // The root and the master tree are levels 1 and 2.
        { "10 levels", withChain (8)->toString(), withChain (8) },
        { "64 levels", withChain (62)->toString(), withChain (62) },
        { "65 levels", withChain (63)->toString(), nullptr },
        { "20,000 levels", inMasterTree (*other, chain (19998)), nullptr },
        { "200,000 levels", inMasterTree (*other, chain (199998)), nullptr },
        { "text at the size cap", padTo (cap), std::make_unique<juce::XmlElement> (*other) },
        { "text one byte over the size cap", padTo (cap + 1), nullptr },
        { "200,000 levels in a comment", inMasterTree (*other, "<!--" + chain (200000) + "-->"), std::make_unique<juce::XmlElement> (*other) },
        { "200,000 levels in CDATA", inMasterTree (*other, "<![CDATA[" + chain (200000) + "]]>"), std::make_unique<juce::XmlElement> (*other) },
        { "markup inside an attribute value", otherText.replace ("<mastertree ", "<mastertree Zq=\"" + markup + "\" "),
          std::make_unique<juce::XmlElement> (*withMarkup) },
        { "200,000 closing tags hidden by broken character numbers", inMasterTree (*other, repeated ("<c>&#x</c>", 200000)), nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = plugin->getState();
        plugin->setState (hostStateFor (GetParam().hostWrapsState, *plugin, blobOfText (c.text)));
        const auto after = plugin->getState();
        if (c.loads == nullptr)
        {
            EXPECT_TRUE (after == before) << "the host state's bytes changed";
            continue;
        }
        const auto doc = documentOf (processorBlobOf (GetParam().hostWrapsState, after));
        EXPECT_EQ (loadedPartsOf (doc.get()).toStdString(), loadedPartsOf (c.loads.get()).toStdString());
        ASSERT_TRUE (plugin->setState (before));
    }
    expectHandBuiltState (*plugin, "after every case");

    // The command-line host in its own process, handed the deepest document as a state file:
    // it survives, says the file holds no state it can take, fails, and saves nothing.
    const juce::TemporaryFile in, out;
    const auto deep = hostStateFor (GetParam().hostWrapsState, *plugin, blobOfText (cases[4].text));
    ASSERT_TRUE (in.getFile().replaceWithData (deep.data(), deep.size()));
    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { ZV_HOST_TOOL, "save-state", GetParam().path, out.getFile().getFullPathName(),
                                                 "--state", in.getFile().getFullPathName() }));
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (60000));
    EXPECT_EQ (host.getExitCode(), 2u) << output;
    EXPECT_TRUE (output.contains ("not a state of this plug-in")) << output;
    EXPECT_FALSE (out.getFile().exists());
}

INSTANTIATE_TEST_SUITE_P (Formats, StateRoundTrip, ::testing::ValuesIn (formats),
                          [] (const auto& info) { return std::string (info.param.name); });
