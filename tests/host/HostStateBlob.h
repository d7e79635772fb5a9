// The processor's state blob as hosts carry it, for the tests through the built binaries:
// building, reading, and wrapping it the way each format's host state holds it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HostedPlugin.h"
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "tests/support/AllUnitsState.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace zvhosttest
{
//==============================================================================
// The two built binaries and how each format's host carries the processor's blob.
struct Format
{
    const char* name;
    const char* path;
    std::unique_ptr<zvhost::HostedPlugin> (*load) (const std::string&, std::string&);
    bool hostWrapsState;
};

inline const Format formats[] = {
    { "VST3", ZV_VST3_PATH, zvhost::loadVst3, true },
    { "VST2", ZV_VST2_PATH, zvhost::loadVst2, false },
};

inline void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

//==============================================================================
// The processor's host-state blob: "VC2!", little-endian text length, UTF-8 XML, zero byte.

inline juce::MemoryBlock blobOfText (const juce::String& text, std::optional<juce::uint32> lengthField = {})
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    const auto n = (juce::uint32) text.getNumBytesAsUTF8();
    out.writeInt ((int) lengthField.value_or (n));
    out.write (text.toRawUTF8(), n);
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    return blobOfText (xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

inline std::unique_ptr<juce::XmlElement> documentOf (const void* data, size_t size)
{
    if (size <= 8 || std::memcmp (data, "VC2!", 4) != 0)
        return nullptr;
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    const auto n = juce::jmin ((size_t) length, size - 8);
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, (int) n));
}

inline std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& blob)
{
    return documentOf (blob.getData(), blob.getSize());
}

// The document as one line of text, for messages.
inline std::string describe (const juce::MemoryBlock& blob)
{
    auto doc = documentOf (blob);
    return doc != nullptr ? doc->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString()
                          : std::string ("<no document>");
}

//==============================================================================
// How each format's host state carries the processor's blob.
//
// VST2: the chunk is the blob itself.
//
// VST3: JUCE's hosting side wraps the component and controller states in its own blob of the
// same kind, a "VST3PluginState" document whose "IComponent" text is the component state in
// JUCE's base-64 form. JUCE's VST3 wrapper writes the component state as the processor's blob
// followed by its private data: an int64 zero, a ValueTree, the int64 size of that tree and
// the text "JUCEPrivateData". A blob is delivered by putting it in place of the processor's
// part of a state the instance gave, keeping the private tail and every other element.

inline constexpr const char* privateDataMagic = "JUCEPrivateData";

struct ComponentState
{
    juce::MemoryBlock processor, privateTail;
};

inline ComponentState splitComponentState (const juce::MemoryBlock& component)
{
    const auto magicLength = std::strlen (privateDataMagic);
    const auto size = component.getSize();
    const auto* bytes = static_cast<const char*> (component.getData());
    if (size >= magicLength + 16 && std::memcmp (bytes + size - magicLength, privateDataMagic, magicLength) == 0)
    {
        juce::int64 privateSize = 0;
        std::memcpy (&privateSize, bytes + size - magicLength - 8, 8);
        privateSize = (juce::int64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) privateSize);
        const auto tail = (juce::int64) magicLength + 8 + privateSize + 8;
        if (privateSize >= 0 && tail <= (juce::int64) size)
        {
            const auto processorSize = (size_t) ((juce::int64) size - tail);
            return { juce::MemoryBlock (bytes, processorSize), juce::MemoryBlock (bytes + processorSize, (size_t) tail) };
        }
    }
    return { component, {} };
}

inline std::vector<uint8_t> bytesOf (const juce::MemoryBlock& mb)
{
    auto* p = static_cast<const uint8_t*> (mb.getData());
    return { p, p + mb.getSize() };
}

// The processor's blob inside a host state (VST3 states are wrapped by JUCE's hosting).
inline juce::MemoryBlock processorBlobOf (bool hostWrapsState, const std::vector<uint8_t>& hostState)
{
    juce::MemoryBlock raw (hostState.data(), hostState.size());
    if (! hostWrapsState)
        return raw;
    auto outer = documentOf (raw);
    if (outer == nullptr || ! outer->hasTagName ("VST3PluginState"))
        return {};
    auto* component = outer->getChildByName ("IComponent");
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};
    return splitComponentState (componentState).processor;
}

// A host state that delivers `blob` to the processor, made from a state
// that the plug-in gave.
inline std::vector<uint8_t> hostStateFor (bool hostWrapsState, zvhost::HostedPlugin& plugin, const juce::MemoryBlock& blob)
{
    if (! hostWrapsState)
        return bytesOf (blob);
    const auto given = plugin.getState();
    auto outer = documentOf (given.data(), given.size());
    if (outer == nullptr)
        return {};
    auto* component = outer->getChildByName ("IComponent");
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};
    auto replaced = blob;
    replaced.append (splitComponentState (componentState).privateTail.getData(),
                     splitComponentState (componentState).privateTail.getSize());
    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());
    return bytesOf (blobOf (*outer));
}
// The widest state there is (tests/support/AllUnitsState.h) over a state the plug-in gave.
inline juce::MemoryBlock allUnitsBlob (const juce::XmlElement& given)
{
    auto doc = std::make_unique<juce::XmlElement> (given);
    auto* tree = doc->getChildByName ("mastertree");
    if (tree == nullptr)
        tree = doc->createNewChildElement ("mastertree");
    zvtest::addAllUnits (*tree);
    return blobOf (*doc);
}
} // namespace zvhosttest
