// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostState.h"

#include "model/SafeXml.h"

#include <cstring>

namespace zvhost
{
// Carries plug-in state between its forms: a plain XML document, the processor's framed blob, and
// a VST3 host state that holds that blob in base 64. For loading, readStateFile tells the form
// from the bytes and yields the document together with its blob; restoreState then builds what the
// plug-in's format expects, hands it over and reads the state back to compare. Failures travel as
// null documents or empty blocks until restoreState puts them into words.
juce::MemoryBlock blobOfText (const juce::String& text, std::optional<juce::uint32> lengthField)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    const auto n = (juce::uint32) text.getNumBytesAsUTF8();
    // A given lengthField changes only the number in the header; the whole text still follows.
    // Without one, "ab" gives 4 + 4 + 2 + 1 = 11 bytes with 2 in the field.
    out.writeInt ((int) lengthField.value_or (n));
    out.write (text.toRawUTF8(), n);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    return blobOfText (xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

namespace
{
// The size is tested first so that memcmp has its four bytes, and it must exceed 8 so that size -
// 8 in documentOf is at least 1.
bool isBlob (const void* data, size_t size) { return size > 8 && std::memcmp (data, "VC2!", 4) == 0; }

// The processor's blob inside a "VST3PluginState" document; empty when there is none.
juce::MemoryBlock processorBlobOfWrapper (const juce::XmlElement& outer)
{
    auto* component = outer.getChildByName ("IComponent");
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};
    return splitComponentState (componentState).processor;
}
} // namespace

std::unique_ptr<juce::XmlElement> documentOf (const void* data, size_t size)
{
    if (! isBlob (data, size))
        return nullptr;
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    // The field is capped by the bytes really present: 100 in a 20-byte blob reads 12. With an
    // honest field the cap does not bite, which keeps the closing zero out of the text.
    const auto n = juce::jmin ((size_t) length, size - 8);
    return safexml::parse (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, (int) n));
}

std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& blob)
{
    return documentOf (blob.getData(), blob.getSize());
}

ComponentState splitComponentState (const juce::MemoryBlock& component)
{
    const auto magicLength = std::strlen (privateDataMagic);
    const auto size = component.getSize();
    const auto* bytes = static_cast<const char*> (component.getData());
    // The split works backwards from the end, where the magic marks private data. Magic, size
    // field and leading zero take 15 + 8 + 8 = 31 bytes, so anything shorter cannot hold a tail.
    if (size >= magicLength + 16 && std::memcmp (bytes + size - magicLength, privateDataMagic, magicLength) == 0)
    {
        juce::int64 privateSize = 0;
        // Copied with memcpy because the number can sit at any alignment; it is stored
        // little-endian.
        std::memcpy (&privateSize, bytes + size - magicLength - 8, 8);
        privateSize = (juce::int64) juce::ByteOrder::swapIfBigEndian ((juce::uint64) privateSize);
        // The tail reaches back to the int64 zero before the tree. A 20-byte tree makes it 15 + 8
        // + 20 + 8 = 51 bytes, so a 100-byte component leaves 49 for the processor.
        const auto tail = (juce::int64) magicLength + 8 + privateSize + 8;
        if (privateSize >= 0 && tail <= (juce::int64) size)
        {
            const auto processorSize = (size_t) ((juce::int64) size - tail);
            return { juce::MemoryBlock (bytes, processorSize), juce::MemoryBlock (bytes + processorSize, (size_t) tail) };
        }
    }
    // Without private data the whole component counts as the processor's part and the tail is
    // empty.
    return { component, {} };
}

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& mb)
{
    auto* p = static_cast<const uint8_t*> (mb.getData());
    return { p, p + mb.getSize() };
}

juce::MemoryBlock processorBlobOf (bool hostWraps, const std::vector<uint8_t>& hostState)
{
    juce::MemoryBlock raw (hostState.data(), hostState.size());
    if (! hostWraps)
        return raw;
    auto outer = documentOf (raw);
    if (outer == nullptr || ! outer->hasTagName ("VST3PluginState"))
        return {};
    return processorBlobOfWrapper (*outer);
}

std::vector<uint8_t> hostStateFor (bool hostWraps, HostedPlugin& plugin, const juce::MemoryBlock& blob)
{
    if (! hostWraps)
        return bytesOf (blob);
    // The instance's own current state serves as the template, so the controller's part and the
    // private data stay those of this plug-in.
    const auto given = plugin.getState();
    auto outer = documentOf (given.data(), given.size());
    if (outer == nullptr)
        return {};
    auto* component = outer->getChildByName ("IComponent");
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};
    auto replaced = blob;
    // The tail comes from the template, not from the blob, and must follow the blob directly,
    // since splitComponentState looks for it at the very end.
    const auto tail = splitComponentState (componentState).privateTail;
    replaced.append (tail.getData(), tail.getSize());
    // addTextElement appends, so the old base-64 text has to go first or getAllSubText would
    // return both texts joined.
    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());
    return bytesOf (blobOf (*outer));
}

bool hostWrapsState (const HostedPlugin& plugin) { return plugin.format() == "VST3"; }

namespace
{
bool isStateDocument (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->getTagName().equalsIgnoreCase (stateRootTag);
}

// The document and the processor's blob that carries it.
struct StateFile
{
    std::unique_ptr<juce::XmlElement> document;
    juce::MemoryBlock processorBlob;
    bool isVst3HostState = false;
};

StateFile readStateFile (const std::vector<uint8_t>& bytes)
{
    StateFile f;
    if (isBlob (bytes.data(), bytes.size()))
    {
        auto outer = documentOf (bytes.data(), bytes.size());
        if (outer != nullptr && outer->hasTagName ("VST3PluginState"))
        {
            f.isVst3HostState = true;
            f.processorBlob = processorBlobOfWrapper (*outer);
            // The inner blob is parsed in turn, so the root tag tested below is that of the
            // plug-in's own document, not of the wrapper.
            outer = documentOf (f.processorBlob);
        }
        else
            f.processorBlob = juce::MemoryBlock (bytes.data(), bytes.size());
        if (isStateDocument (outer.get()))
            f.document = std::move (outer);
        return f;
    }
    // A plain document, as a preset file holds it.
    auto xml = safexml::parse (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()), (int) bytes.size()));
    if (isStateDocument (xml.get()))
    {
        // The blob is made before the move, which leaves xml null.
        f.processorBlob = blobOf (*xml);
        f.document = std::move (xml);
    }
    return f;
}
} // namespace

std::unique_ptr<juce::XmlElement> stateDocumentOf (const std::vector<uint8_t>& bytes)
{
    return readStateFile (bytes).document;
}

bool restoreState (HostedPlugin& plugin, const std::vector<uint8_t>& bytes, std::string& error)
{
    auto file = readStateFile (bytes);
    if (file.document == nullptr)
    {
        error = "not a state of this plug-in: expected its state document (<" + std::string (stateRootTag)
                + ">, as a main preset file holds it) or a state written by save-state";
        return false;
    }
    const bool wraps = hostWrapsState (plugin);
    // A VST3 host state goes to a VST3 plug-in whole (it carries the controller's part too).
    const auto hostState = wraps && file.isVst3HostState ? bytes : hostStateFor (wraps, plugin, file.processorBlob);
    // An empty hostState is how hostStateFor reports a failure, and setState is not called then.
    if (hostState.empty() || ! plugin.setState (hostState))
    {
        error = "the plug-in refused the state";
        return false;
    }

    // A true from setState does not prove much: the VST2 side returns it whatever the plug-in
    // answers. So the state is read back and compared.
    const auto after = stateDocumentOf (plugin.getState());
    if (after == nullptr)
    {
        error = "the plug-in gave no state document back after loading the state";
        return false;
    }
    const auto name = file.document->getStringAttribute ("pname");
    if (name.isNotEmpty() && after->getStringAttribute ("pname") != name)
    {
        error = "the plug-in did not take the state: its preset name is \""
                + after->getStringAttribute ("pname").toStdString() + "\", the state's \"" + name.toStdString() + "\"";
        return false;
    }
    if (auto* tree = file.document->getChildByName ("mastertree"))
    {
        auto* afterTree = after->getChildByName ("mastertree");
        // Units are compared by tag name alone, not by content. A document whose "mastertree" has
        // no children passes, even if the plug-in gives no such element back.
        for (auto* unit : tree->getChildIterator())
            if (afterTree == nullptr || afterTree->getChildByName (unit->getTagName()) == nullptr)
            {
                error = "the plug-in did not take the state: it holds no unit " + unit->getTagName().toStdString();
                return false;
            }
    }
    return true;
}
} // namespace zvhost
