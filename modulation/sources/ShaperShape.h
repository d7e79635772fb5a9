// The shaper unit's shape as stored in its tree: child "edtrvt" of the unit, one text
// property "S1".."Sn" per point ("x,y,curve"), ended by "-1.,-1.,-1.". Reading, writing,
// the default shape, random shapes, and the hand-over of a point list to the engine.
// Everything here runs on the message thread, except sanitizeShaperPoints (any thread).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modulation/sources/ShaperParams.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class MasterData;

namespace shaper
{
constexpr int maxPoints = ShaperParams::maxPoints;
inline const char* const shapeTreeType = "edtrvt";
inline const char* const endMarkText = "-1.,-1.,-1.";
}

// Makes a list safe to play, in place: points with a non-finite position or level are
// dropped, a non-finite curvature reads 0; positions below 0 read 0, positions of 1 or
// more are dropped; levels are clamped to 0..1 and curvatures to -1..1; a point left of
// the one before it is dropped, so positions never decrease; at most 200 points are kept.
// Returns the new count. Does not allocate.
int sanitizeShaperPoints (ShaperPoint* points, int count) noexcept;

// "x,y,curve": missing or non-numeric fields read 0.
ShaperPoint parseShaperPoint (const juce::String& text);
juce::String shaperPointText (const ShaperPoint& p);

// Appends the sanitised points of "S1", "S2", ... (up to 200; empty properties skipped,
// a negative position ends the list) without touching the tree.
void parseShaperTree (const juce::ValueTree& shapeTree, std::vector<ShaperPoint>& points);
// As parseShaperTree; a result of fewer than two points writes the default shape to the
// tree and sets the vector to the two default points.
void readShaperPoints (juce::ValueTree& shapeTree, std::vector<ShaperPoint>& points, juce::UndoManager* undo);
// Sets "S" + n for every point whose stored text does not already parse to the same
// numbers (so an unchanged point makes no undo entry), then the end mark.
void writeShaperPoints (juce::ValueTree& shapeTree, const std::vector<ShaperPoint>& points, juce::UndoManager* undo);
void resetShaperShapeWithPoints (juce::ValueTree& shapeTree, std::vector<ShaperPoint>& points, juce::UndoManager* undo);
void resetShaperShape (juce::ValueTree& shapeTree, juce::UndoManager* undo);
void writeShaperPoint (juce::ValueTree& shapeTree, int index, float x, float y, float curve, juce::UndoManager* undo);

// Re-seeds random from the system, then writes a random shape as one undo transaction.
void randomizeShaperShape (juce::Random& random, juce::ValueTree& shapeTree, juce::UndoManager* undo);
// The same with the generator's current state (one of the three patterns).
void writeRandomShaperShape (juce::Random& random, juce::ValueTree& shapeTree, juce::UndoManager* undo);
// A level k/16 (k in 0..16) that differs from both a and b.
float randomShaperLevel (juce::Random& random, float a, float b);

// The parent's child of that type, created and appended without undo when missing.
juce::ValueTree ensureChildTree (const juce::Identifier& type, juce::ValueTree& parent);

// Hands a unit's point list to its engine: a sanitised copy whose first position is set
// to 0 when it is below 0.006 replaces the unit's list in MasterData's shaper point map.
// The caller then changes the unit's "Z" property so the engine takes it.
void storeShaperPoints (MasterData& master, const std::vector<ShaperPoint>& points, int unitId);
