// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/UnitLists.h"

#include "dsp/tables/SharedTable.h"

#include <cmath>
#include <set>

namespace
{
// Repairs unit lists and modulation slots stored in the master tree. One pass drops repeated units
// from the lane lists; the other two clear slots through clearSlots, each with its own predicate
// for the sources to remove. The lane pass and the missing-source pass write without undo and
// return whether they changed the tree.
constexpr int laneCount = 3;
constexpr int laneListPrefixLength = 3; // "FX:"
constexpr int firstSourceType = 10, lastSourceType = 25; // the modulation unit types

// A slot's stored source as the engines and the slots read it; 0 for none.
int storedSourceId (const juce::var& v)
{
    // Accepts text or a number and drops the fraction, so "12.9" reads as 12. The upper bound
    // keeps the cast within int.
    const double x = v.isString() ? v.toString().getDoubleValue() : (double) v;
    return std::isfinite (x) && x >= 1.0 && x <= 2.0e9 ? (int) x : 0;
}
} // namespace

bool keepEachLaneUnitOnce (juce::ValueTree& masterTree)
{
    if (! masterTree.isValid())
        return false;
    // Shared by all lanes, so the first occurrence in lane order wins: with "FX:5 6" in lane 0 and
    // "FX:6 7" in lane 1, lane 1 becomes "FX:7".
    std::set<int> seen;
    bool changed = false;
    for (int lane = 0; lane < laneCount; ++lane)
    {
        const juce::Identifier key ("Z_c" + juce::String (lane));
        if (! masterTree.hasProperty (key))
            continue;
        const auto text = masterTree.getProperty (key).toString();
        juce::StringArray tokens;
        tokens.addTokens (text.substring (laneListPrefixLength), " \n\r\t", "");
        tokens.removeEmptyStrings();
        juce::StringArray kept;
        for (const auto& token : tokens)
        {
            const int id = token.getIntValue();
            // Tokens that do not read as a positive number are kept, even when repeated.
            if (id > 0 && ! seen.insert (id).second)
                continue;
            kept.add (token);
        }
        // A list without repeats is not rewritten, so it keeps its exact spacing and notifies no
        // listener.
        if (kept.size() != tokens.size())
        {
            masterTree.setProperty (key, text.substring (0, laneListPrefixLength) + kept.joinIntoString (" "), nullptr);
            changed = true;
        }
    }
    return changed;
}

bool isSlotSourceProperty (const juce::Identifier& property, juce::Identifier& depthProperty)
{
    const auto name = property.toString();
    if (name.length() != 2 || ! juce::CharacterFunctions::isLetter (name[0]))
        return false;
    const auto digit = name[1];
    if (digit != '1' && digit != '3' && digit != '5')
        return false;
    // The depth sits one digit above its source, so "b3" yields "b4", matching the slot pairs in
    // ModParam::setField. On a false return depthProperty is left untouched.
    depthProperty = name.substring (0, 1) + juce::String::charToString ((juce::juce_wchar) (digit + 1));
    return true;
}

namespace
{
// Clears (depth first) every slot whose source the predicate picks; true when one changed.
template <typename Picks>
bool clearSlots (juce::ValueTree& masterTree, juce::UndoManager* undo, Picks&& picks)
{
    bool changed = false;
    for (auto unit : masterTree)
    {
        // Names are collected before any write, because setting a depth that is absent adds a
        // property and would alter the set being indexed.
        juce::Array<juce::Identifier> sources;
        for (int i = 0; i < unit.getNumProperties(); ++i)
        {
            const auto name = unit.getPropertyName (i);
            juce::Identifier depth;
            if (isSlotSourceProperty (name, depth))
                if (const int id = storedSourceId (unit.getProperty (name)); id > 0 && picks (id))
                    sources.add (name);
        }
        for (const auto& name : sources)
        {
            juce::Identifier depth;
            isSlotSourceProperty (name, depth);
            // Between the two writes the slot has a source with zero depth, which
            // ModParam::updateModulated counts as unmodulated.
            unit.setProperty (depth, 0.0, undo);
            unit.setProperty (name, 0, undo);
            changed = true;
        }
    }
    return changed;
}
} // namespace

void clearAssignmentsOf (juce::ValueTree& masterTree, int unitId, juce::UndoManager* undo)
{
    // The stored id is mapped by sourceUnitId before the comparison, so unitId must be a unit's
    // id. Zero or a negative one clears nothing.
    if (masterTree.isValid() && unitId > 0)
        clearSlots (masterTree, undo, [unitId] (int id) { return SharedTable::sourceUnitId (id) == unitId; });
}

bool clearAssignmentsOfMissingSources (juce::ValueTree& masterTree)
{
    if (! masterTree.isValid())
        return false;
    const juce::Identifier rackList ("Z_b");
    // Only ids of the modulation unit types are taken for sources; any other number is left
    // as it was written (it names nothing, and the engines read it as no source).
    return clearSlots (masterTree, nullptr, [&masterTree, &rackList] (int id)
    {
        // The thousands of the unit id are its type: 12003 gives 12 and is checked for existence,
        // while 7003 gives 7 and its slot stays.
        const int type = SharedTable::sourceUnitId (id) / 1000;
        return type >= firstSourceType && type <= lastSourceType && ! SharedTable::modSourceExists (masterTree, rackList, id);
    });
}
