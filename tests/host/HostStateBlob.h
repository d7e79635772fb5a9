// The processor's state blob as hosts carry it, for the tests through the built binaries
// (building, reading and wrapping it is the host tool's, HostState.h), and the widest state.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HostState.h"
#include "HostedPlugin.h"
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "tests/support/AllUnitsState.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zvhosttest
{
using zvhost::blobOf;
using zvhost::blobOfText;
using zvhost::bytesOf;
using zvhost::documentOf;
using zvhost::hostStateFor;
using zvhost::processorBlobOf;
using zvhost::privateDataMagic;
using zvhost::splitComponentState;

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

// The document as one line of text, for messages.
inline std::string describe (const juce::MemoryBlock& blob)
{
    auto doc = documentOf (blob);
    return doc != nullptr ? doc->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString()
                          : std::string ("<no document>");
}

// A first lane of the given units (id and properties) in the document's master tree.
inline void addLaneUnits (juce::XmlElement& doc,
                          const std::vector<std::pair<int, std::vector<std::pair<const char*, juce::var>>>>& units)
{
    auto* tree = doc.getChildByName ("mastertree");
    if (tree == nullptr)
        tree = doc.createNewChildElement ("mastertree");
    juce::String order ("FX:");
    for (const auto& [id, properties] : units)
    {
        order << " " << id;
        auto* unit = tree->createNewChildElement ("F" + juce::String (id));
        for (const auto& [name, value] : properties)
            unit->setAttribute (name, value.toString());
    }
    tree->setAttribute ("Z_c0", order);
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
