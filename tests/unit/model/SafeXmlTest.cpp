// The reader for XML from outside: what its scan refuses before JUCE's recursive parser
// sees the text, including markup that the parser reads as elements although a plain
// scan would not count it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeXml.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Feeds XML texts to the safexml scan and to its parse function, and checks that both give the
// same verdict. The small builders produce very deep or very long texts, the table pairs each text
// with its verdict and resulting depth, and the first test walks that table. The two later tests
// build their own documents, because they depend on exact byte counts and on real files on disk.
juce::String repeated (const char* piece, int times)
{
    // Appending to one stream keeps building 200,000 pieces cheap; joining strings one by one
    // could copy the growing text again and again.
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << piece;
    return out.toString();
}

// `levels` elements, each inside the one before, around `inner`.
juce::String nested (int levels, const juce::String& inner = {})
{
    // Any element in inner adds its own level: nested (2, "<b/>") gives <a><a><b/></a></a>, three
    // levels. That is why the table uses 63 plus an empty element to reach 64.
    return repeated ("<a>", levels) + inner + repeated ("</a>", levels);
}

// Deepest level of a parsed document, walked without recursion.
int depthOf (const juce::XmlElement& root)
{
    // The root counts as level 1. JUCE keeps text as a child element, so <r>text</r> has depth 2,
    // while an empty <r/> has depth 1.
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> todo { { &root, 1 } };
    while (! todo.empty())
    {
        // The entry is copied, not bound by reference, because pop_back destroys it and the loop
        // still needs the element and its level afterwards.
        const auto [e, level] = todo.back();
        todo.pop_back();
        deepest = std::max (deepest, level);
        for (auto* child : e->getChildIterator())
            todo.push_back ({ child, level + 1 });
    }
    return deepest;
}

using safexml::Refusal;
// Far above the 64 levels that pass, so a text of this depth that slipped through the scan would
// drive the recursive parser 200,000 calls down.
constexpr int deep = 200000;

// The text is a function rather than a string, so each large document is built only when its row
// runs and is freed before the next one.
struct Case
{
    const char* what;
    std::function<juce::String()> text;
    Refusal expected;
    int parsedDepth; // for texts that pass: the depth of what JUCE makes of them (0: no document)
};

// Rows with 64 and 65 levels pin both sides of the depth limit, once with a plain innermost
// element and once with a self-closing one. Markup in a comment or processing instruction leaves
// depth 1, but in CDATA it becomes a text child, hence depth 2. For refused texts the last number
// is not read.
const Case cases[] = {
    { "one element", [] { return juce::String ("<a/>"); }, Refusal::none, 1 },
    { "declaration, comments and a processing instruction around the root",
      [] { return juce::String ("<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<r x=\"1\"><!-- <b> --></r>\n<!-- end -->"); },
      Refusal::none, 1 },
    { "64 levels", [] { return nested (64); }, Refusal::none, 64 },
    { "64 levels, the last one empty", [] { return nested (63, "<b/>"); }, Refusal::none, 64 },
    { "65 levels", [] { return nested (65); }, Refusal::tooDeep, 0 },
    { "65 levels, the last one empty", [] { return nested (64, "<b/>"); }, Refusal::tooDeep, 0 },
    { "200,000 levels", [] { return nested (deep); }, Refusal::tooDeep, 0 },
    { "200,000 levels, never closed", [] { return repeated ("<a>", deep); }, Refusal::tooDeep, 0 },
    { "20,000 siblings", [] { return "<r>" + repeated ("<a x='1'/><b></b>", 20000) + "</r>"; }, Refusal::none, 2 },
    { "200,000 levels inside a comment", [] { return "<r><!--" + nested (deep) + "--></r>"; }, Refusal::none, 1 },
    { "200,000 levels inside CDATA", [] { return "<r><![CDATA[" + nested (deep) + "]]></r>"; }, Refusal::none, 2 },
    { "200,000 levels inside a processing instruction", [] { return "<r><?x " + nested (deep) + " ?></r>"; }, Refusal::none, 1 },
    { "markup inside attribute values, both quotes",
      [] { return "<r a=\"" + repeated ("<b>", 1000) + "\" b='" + repeated ("<c x=\"1\">", 1000) + "'/>"; },
      Refusal::none, 1 },
    { "escaped markup in text and character numbers",
      [] { return "<r>" + repeated ("&lt;a&gt;&#60;&#x3C;&AMP;", 1000) + "</r>"; }, Refusal::none, 2 },
    { "a closing tag of another name closes", [] { return juce::String ("<r><a></b></r>"); }, Refusal::none, 2 },
    { "text only", [] { return juce::String ("no markup at all"); }, Refusal::none, 0 },
    { "empty", [] { return juce::String(); }, Refusal::none, 0 },

    { "DTD", [] { return juce::String ("<!DOCTYPE r><r/>"); }, Refusal::declaresDtd, 0 },
    { "DTD naming an outside file", [] { return juce::String ("<!DOCTYPE r SYSTEM \"/etc/passwd\"><r>&x;</r>"); },
      Refusal::declaresDtd, 0 },
    // The parser turns an entity whose value starts with '<' into elements.
    { "DTD entity expanding to 200,000 levels",
      [] { return "<!DOCTYPE r [<!ENTITY e \"" + repeated ("<a>", deep) + "\">]><r>&e;</r>"; }, Refusal::declaresDtd, 0 },

    // Each of these makes the parser read elements that a scan of quotes and tags alone
    // would not count, so it would recurse 200,000 times.
    { "unknown entity whose name holds markup", [] { return "<r>&" + repeated ("<a>", deep) + ";</r>"; },
      Refusal::malformed, 0 },
    { "closing tags hidden in entity names", [] { return "<r>" + repeated ("<a>&</a>;", deep) + "</r>"; },
      Refusal::malformed, 0 },
    { "closing tags hidden by broken character numbers", [] { return "<r>" + repeated ("<a>&#x</a>", deep) + "</r>"; },
      Refusal::malformed, 0 },
    { "a quote after an attribute name without '='", [] { return "<r><a x\"" + nested (deep) + "\"/></r>"; },
      Refusal::malformed, 0 },
    { "a stray character in a tag before a quote", [] { return "<r><a !\"" + nested (deep) + "\"/></r>"; },
      Refusal::malformed, 0 },
    { "an unquoted attribute value", [] { return "<r><a x=" + nested (deep) + "/></r>"; }, Refusal::malformed, 0 },
    { "an entity reaching past the closing quote", [] { return "<r><a x=\"&e\" y=\"" + nested (deep) + ";\"/></r>"; },
      Refusal::malformed, 0 },
    { "a closing tag cut before its '>'", [] { return juce::String ("<r><a></a"); }, Refusal::malformed, 0 },
    { "an unclosed root", [] { return juce::String ("<r><a/>"); }, Refusal::malformed, 0 },
    { "an unclosed comment", [] { return juce::String ("<r><!-- </r>"); }, Refusal::malformed, 0 },
    { "an unclosed CDATA section", [] { return juce::String ("<r><![CDATA[ </r>"); }, Refusal::malformed, 0 },
};
} // namespace

TEST (SafeXml, ScanAgreesWithTheParser)
{
    for (const auto& c : cases)
    {
        // Adds the row's description to each failure below, since all rows share the same checks.
        SCOPED_TRACE (c.what);
        const auto text = c.text();
        EXPECT_EQ (safexml::check (text), c.expected);

        juce::String error;
        auto xml = safexml::parse (text, &error);
        // A refused text must yield no document and exactly the message that describe gives for
        // that refusal. There is no tree to measure, so the row ends here.
        if (c.expected != Refusal::none)
        {
            EXPECT_EQ (xml, nullptr);
            EXPECT_EQ (error, safexml::describe (c.expected));
            continue;
        }
        // Refusal::none only means that the scan found nothing to object to. Empty text and text
        // without markup pass it and still give no document, and parse must then supply an error
        // of its own.
        if (c.parsedDepth == 0)
        {
            EXPECT_EQ (xml, nullptr);
            EXPECT_TRUE (error.isNotEmpty());
            continue;
        }
        // Stops the test on null, because depthOf dereferences the pointer below.
        ASSERT_NE (xml, nullptr) << error;
        EXPECT_TRUE (error.isEmpty());
        // Comparing depths also shows that markup inside attribute values stayed plain text: that
        // row would exceed depth 1 if any of it became elements.
        EXPECT_EQ (depthOf (*xml), c.parsedDepth);
    }
}

TEST (SafeXml, SizeCap)
{
    // A valid document of exactly the cap passes; one byte more is refused, as text and as a file.
    const juce::String head ("<r><!--"), tail ("--></r>");
    // Head and tail are 7 characters each, so the filler is the cap minus 14. All of it is ASCII,
    // which makes characters equal bytes, and it sits in a comment, so only the size matters.
    auto text = head + juce::String::repeatedString ("x", (int) safexml::maxTextBytes - head.length() - tail.length()) + tail;
    ASSERT_EQ (text.getNumBytesAsUTF8(), safexml::maxTextBytes);
    EXPECT_EQ (safexml::check (text), Refusal::none);
    EXPECT_NE (safexml::parse (text), nullptr);

    // The extra character goes right after the head, inside the comment. The document stays well
    // formed, so size is the only ground for refusing it.
    const auto over = head + "x" + text.substring (head.length());
    EXPECT_EQ (safexml::check (over), Refusal::tooLarge);
    EXPECT_EQ (safexml::parse (over), nullptr);

    const juce::TemporaryFile file;
    // Written as UTF-8 with line endings untouched, so the file holds exactly as many bytes as the
    // text and meets the cap precisely.
    ASSERT_TRUE (file.getFile().replaceWithText (text, false, false, nullptr));
    EXPECT_EQ (safexml::checkFile (file.getFile()), Refusal::none);
    EXPECT_NE (safexml::parseFile (file.getFile()), nullptr);
    ASSERT_TRUE (file.getFile().replaceWithText (over, false, false, nullptr));
    EXPECT_EQ (safexml::checkFile (file.getFile()), Refusal::tooLarge);
    juce::String error;
    EXPECT_EQ (safexml::parseFile (file.getFile(), &error), nullptr);
    EXPECT_EQ (error, safexml::describe (Refusal::tooLarge));

    // Multi-byte characters count as the bytes they take.
    const auto wide = "<r>" + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), (int) safexml::maxTextBytes / 2) + "</r>";
    // Each of these characters takes two bytes, so half the cap in characters already fills it,
    // and the 7 bytes of tags go over. A count of characters would see only about half the cap and
    // let the text pass.
    EXPECT_EQ (safexml::check (wide), Refusal::tooLarge);
}

TEST (SafeXml, FilesAreReadAsTheirOwnTextOnly)
{
    // A DTD naming a file beside the document: JUCE's file parser would read it.
    const juce::TemporaryFile folderFile;
    // TemporaryFile only picks an unused path here; the test makes a folder there so that the
    // document and its DTD can lie side by side.
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto outside = folder.getChildFile ("outside.dtd");
    ASSERT_TRUE (outside.replaceWithText ("<!ENTITY secret \"from the outside file\">"));
    const auto doc = folder.getChildFile ("doc.xml");
    ASSERT_TRUE (doc.replaceWithText ("<!DOCTYPE r SYSTEM \"outside.dtd\"><r a=\"&secret;\"/>"));
    // Confirms the premise first: JUCE's own file parser does pull the entity's value from the
    // neighbouring file. Without this, the refusal below could pass even if the document were
    // harmless.
    ASSERT_TRUE (juce::parseXML (doc) != nullptr
                 && juce::parseXML (doc)->getStringAttribute ("a") == "from the outside file"); // why it is refused

    juce::String error;
    EXPECT_EQ (safexml::checkFile (doc), Refusal::declaresDtd);
    EXPECT_EQ (safexml::parseFile (doc, &error), nullptr);
    EXPECT_EQ (error, safexml::describe (Refusal::declaresDtd));

    // UTF-8 with a byte-order mark reads as JUCE reads it.
    ASSERT_TRUE (doc.replaceWithText (juce::String::fromUTF8 ("<r a=\"\xc3\xa9\"><b/></r>"), false, true, nullptr));
    auto xml = safexml::parseFile (doc);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), juce::String::fromUTF8 ("\xc3\xa9"));
    // A missing file is no refusal: checkFile reports none and parseFile returns null. Callers
    // therefore cannot take none as proof that the file exists.
    EXPECT_EQ (safexml::checkFile (folder.getChildFile ("missing.xml")), Refusal::none);
    EXPECT_EQ (safexml::parseFile (folder.getChildFile ("missing.xml")), nullptr);
    // Removes the folder with its contents; the TemporaryFile destructor deletes just a single
    // file or an empty folder.
    folder.deleteRecursively();
}
