// Rules that span the whole master tree: every effect unit in one lane list, once, and no
// modulation slot naming a rack unit that is gone.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Drops every repeated mention of an effect unit from the lane lists "Z_c0".."Z_c2": a unit
// stays in the first lane that names it, at its first place there. Tokens that name no unit
// stay as written, and a list without a repeat is not rewritten. True when a list changed.
// Written outside any undo history: it mends a document, it is no edit.
bool keepEachLaneUnitOnce (juce::ValueTree& masterTree);

// Clears every modulation slot in the tree's units (source and depth) that names the rack
// unit unitId or its Y output, through the undo manager (nullptr: outside the history).
// The depth goes first, so that a redo never passes a slot with no source and a depth.
void clearAssignmentsOf (juce::ValueTree& masterTree, int unitId, juce::UndoManager* undo);

// Clears every modulation slot that names a source (an id of a modulation unit type) the
// rack list "Z_b" does not hold (a document saved while a slot outlived its source),
// outside any undo history. True when a slot changed. Macros always exist.
bool clearAssignmentsOfMissingSources (juce::ValueTree& masterTree);

// Whether a property is a modulation slot's source ("c1", "c3", "c5") and, if so, the
// name of its depth ("c2", "c4", "c6").
bool isSlotSourceProperty (const juce::Identifier& property, juce::Identifier& depthProperty);
