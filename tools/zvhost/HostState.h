// The plug-in's state as hosts carry it and as users hold it: the processor's blob
// ("VC2!", little-endian text length, UTF-8 XML, zero byte), the wrapping each format's
// host state puts around it, and the plain state document (what a main preset file holds).
//
// VST2: the chunk is the blob itself.
//
// VST3: JUCE's hosting side wraps the component and controller states in its own blob of the
// same kind, a "VST3PluginState" document whose "IComponent" text is the component state in
// JUCE's base-64 form. JUCE's VST3 wrapper writes the component state as the processor's blob
// followed by its private data: an int64 zero, a ValueTree, the int64 size of that tree and
// the text "JUCEPrivateData". A blob is delivered by putting it in place of the processor's
// part of a state the instance gave, keeping the private tail and every other element.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HostedPlugin.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zvhost
{
// The root tag of the plug-in's state document.
inline constexpr const char* stateRootTag = "ZVKALDO3FREE";
inline constexpr const char* privateDataMagic = "JUCEPrivateData";

juce::MemoryBlock blobOfText (const juce::String& text, std::optional<juce::uint32> lengthField = {});
juce::MemoryBlock blobOf (const juce::XmlElement& xml);

// The document inside a blob; nullptr when it is none or its text is refused (too deep,
// too large, a DTD) or does not parse.
std::unique_ptr<juce::XmlElement> documentOf (const void* data, size_t size);
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& blob);

struct ComponentState
{
    juce::MemoryBlock processor, privateTail;
};
ComponentState splitComponentState (const juce::MemoryBlock& component);

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& mb);

// The processor's blob inside a host state (VST3 states are wrapped by JUCE's hosting).
juce::MemoryBlock processorBlobOf (bool hostWrapsState, const std::vector<uint8_t>& hostState);

// A host state that delivers `blob` to the processor, made from a state that the plug-in gave.
std::vector<uint8_t> hostStateFor (bool hostWrapsState, HostedPlugin& plugin, const juce::MemoryBlock& blob);

// Whether the plug-in's host state comes wrapped (VST3).
bool hostWrapsState (const HostedPlugin& plugin);

// The plug-in's state document in the bytes of a file: a plain document (a main preset
// file), the processor's blob (a VST2 state) or a VST3 host state. nullptr for anything
// else, a document under another root tag included (the tag's case does not matter).
std::unique_ptr<juce::XmlElement> stateDocumentOf (const std::vector<uint8_t>& bytes);

// Gives the plug-in the state held in a file's bytes (any form stateDocumentOf takes) and
// checks that it took it: its state afterwards holds the document's units and preset
// name. false with the reason in error otherwise.
bool restoreState (HostedPlugin& plugin, const std::vector<uint8_t>& bytes, std::string& error);
} // namespace zvhost
