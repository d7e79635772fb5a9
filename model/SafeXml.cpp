// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeXml.h"

#include <cstring>

namespace safexml
{
namespace
{
using Ptr = juce::String::CharPointerType;

// The parser's own rule for tag and attribute names.
bool isNameChar (juce::juce_wchar c) noexcept
{
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
    if (c < 0)
        return false;
    if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
        return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

void skipName (Ptr& p) noexcept
{
    while (isNameChar (*p))
        ++p;
}

bool skipPast (Ptr& p, const char* terminator) noexcept
{
    const auto at = p.indexOf (juce::CharPointer_ASCII (terminator));
    if (at < 0)
        return false;
    p += at + (int) std::strlen (terminator);
    return true;
}

// What the parser skips between markup: white space, comments, processing instructions.
// False when one of them is not closed.
bool skipMisc (Ptr& p) noexcept
{
    for (;;)
    {
        p.incrementToEndOfWhitespace();
        if (*p != '<')
            return true;
        if (p[1] == '!' && p[2] == '-' && p[3] == '-')
        {
            p += 4;
            if (! skipPast (p, "-->"))
                return false;
            continue;
        }
        if (p[1] == '?')
        {
            p += 2;
            if (! skipPast (p, "?>"))
                return false;
            continue;
        }
        return true;
    }
}

// A reference at '&'. Only the five named ones and character numbers are taken: the
// parser hands any other name to the DTD and, without one, treats the name itself (up to
// the next ';', markup included) as content; a broken number makes it skip characters.
bool skipReference (Ptr& p) noexcept
{
    ++p;
    for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
    {
        const auto n = (int) std::strlen (named);
        if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), n) == 0)
        {
            p += n;
            return true;
        }
    }
    if (*p != '#')
        return false;
    ++p;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;
    int digits = 0;
    for (; *p != ';'; ++p)
    {
        const bool isDigit = hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9');
        if (! isDigit || ++digits > (hex ? 8 : 12))
            return false;
    }
    ++p;
    return digits > 0;
}

// An attribute value at its opening quote.
bool skipQuoted (Ptr& p) noexcept
{
    const auto quote = p.getAndAdvance();
    for (;;)
    {
        const auto c = *p;
        if (c == 0)
            return false;
        if (c == quote)
        {
            ++p;
            return true;
        }
        if (c == '&')
        {
            if (! skipReference (p))
                return false;
            continue;
        }
        ++p;
    }
}

// The parser's reading order, with a counter in place of its recursion. Whatever it would
// read differently from the form it writes is refused, so that the count is its depth.
Refusal scan (Ptr p)
{
    // Before the root: an optional declaration, comments, and possibly a DTD.
    if (! skipMisc (p))
        return Refusal::malformed;
    if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        return Refusal::declaresDtd;
    if (*p != '<')
        return Refusal::none; // no element: the parser reads nothing

    int depth = 0;
    for (;;)
    {
        // A start tag at its '<'.
        ++p;
        if (! isNameChar (*p))
            return Refusal::malformed;
        if (++depth > maxDepth)
            return Refusal::tooDeep;
        skipName (p);

        for (;;)
        {
            if (! skipMisc (p))
                return Refusal::malformed;
            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                --depth;
                break;
            }
            if (*p == '>')
            {
                ++p;
                break;
            }
            if (! isNameChar (*p))
                return Refusal::malformed;
            skipName (p);
            if (! skipMisc (p) || *p != '=')
                return Refusal::malformed;
            ++p;
            if (! skipMisc (p) || (*p != '"' && *p != '\''))
                return Refusal::malformed;
            if (! skipQuoted (p))
                return Refusal::malformed;
        }

        // Content up to the next start tag; closing tags end elements.
        for (;;)
        {
            if (depth == 0)
                return Refusal::none; // the root is closed; the parser reads no further
            if (! skipMisc (p) || *p == 0)
                return Refusal::malformed;
            if (*p == '<')
            {
                if (p[1] == '/')
                {
                    // The parser does not match the name: any closing tag closes.
                    if (! skipPast (p, ">"))
                        return Refusal::malformed;
                    --depth;
                    continue;
                }
                if (p[1] == '!')
                {
                    if (juce::CharacterFunctions::compareUpTo (p + 2, juce::CharPointer_ASCII ("[CDATA["), 7) != 0)
                        return Refusal::malformed;
                    p += 9;
                    if (! skipPast (p, "]]>"))
                        return Refusal::malformed;
                    continue;
                }
                break;
            }

            // Text, which may hold comments.
            for (;;)
            {
                const auto c = *p;
                if (c == 0)
                    return Refusal::malformed;
                if (c == '<')
                {
                    if (p[1] == '!' && p[2] == '-' && p[3] == '-')
                    {
                        p += 4;
                        if (! skipPast (p, "-->"))
                            return Refusal::malformed;
                        continue;
                    }
                    break;
                }
                if (c == '&')
                {
                    if (! skipReference (p))
                        return Refusal::malformed;
                    continue;
                }
                ++p;
            }
        }
    }
}
} // namespace

Refusal check (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > maxTextBytes)
        return Refusal::tooLarge;
    return scan (text.getCharPointer());
}

namespace
{
// At most one byte past the cap is read, so a file that grows after its size was asked,
// or a device that never ends, cannot make the read unbounded.
bool readCapped (const juce::File& file, juce::String& text)
{
    if (file.getSize() > (juce::int64) maxTextBytes)
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        text = {};
        return true;
    }
    juce::MemoryBlock block;
    const auto got = in.readIntoMemoryBlock (block, (ssize_t) maxTextBytes + 1);
    if (got > maxTextBytes)
        return false;
    text = juce::String::createStringFromData (block.getData(), (int) block.getSize());
    return true;
}
} // namespace

Refusal checkFile (const juce::File& file)
{
    juce::String text;
    if (! readCapped (file, text))
        return Refusal::tooLarge;
    return check (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* error)
{
    if (const auto refusal = check (text); refusal != Refusal::none)
    {
        if (error != nullptr)
            *error = describe (refusal);
        return nullptr;
    }
    juce::XmlDocument doc (text);
    doc.setInputSource (nullptr);
    auto xml = doc.getDocumentElement();
    if (doc.getLastParseError().isNotEmpty() || xml == nullptr)
    {
        if (error != nullptr)
            *error = "The document is not valid XML: " + (doc.getLastParseError().isNotEmpty() ? doc.getLastParseError()
                                                                                               : juce::String ("no element"));
        return nullptr;
    }
    return xml;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error)
{
    juce::String text;
    if (! readCapped (file, text))
    {
        if (error != nullptr)
            *error = describe (Refusal::tooLarge);
        return nullptr;
    }
    return parse (text, error);
}

juce::String describe (Refusal refusal)
{
    switch (refusal)
    {
        case Refusal::none:        return {};
        case Refusal::tooLarge:    return "The document is larger than " + juce::String ((int) (maxTextBytes >> 20)) + " MB.";
        case Refusal::tooDeep:     return "The document nests elements deeper than " + juce::String (maxDepth) + " levels.";
        case Refusal::declaresDtd: return "The document declares a DTD, which is not read.";
        case Refusal::malformed:   return "The document is not well-formed XML.";
    }
    return {};
}
} // namespace safexml
