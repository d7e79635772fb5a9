// Process-wide, read-only icon tables in 100 x 100 boxes, drawn from the same tables the
// sources run on: the 40 LFO wave shapes, the 6 figures of the 2-D LFO and the 10 step
// orders of the gate sequencer's 4 x 4 grid. Held through ZvShared (SharedResourcePointer).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class ZvIconTable
{
public:
    int size() const noexcept { return (int) paths.size(); }
    // The icon at an index clamped into the table (open polylines, to be stroked).
    const juce::Path& icon (int index) const noexcept { return paths[(size_t) juce::jlimit (0, size() - 1, index)]; }

protected:
    std::vector<juce::Path> paths;
};

// The LFO wave shapes 0..39, one cycle left to right, high values at the top.
class ZvStepWaveData : public ZvIconTable
{
public:
    static constexpr int numIcons = 40;
    ZvStepWaveData();
};

// The 2-D LFO figures 0..5 at full size and no deformation.
class ZvTdWaveData : public ZvIconTable
{
public:
    static constexpr int numIcons = 6;
    ZvTdWaveData();
};

// Appends the picture of a gate direction 0..9 in box: rows, columns or serpentine rows
// as a thick line with an arrowhead (odd directions mirrored), or one of the four inward
// spirals; other directions add nothing.
void addGateDirShapeToPath (juce::Path& path, int direction, juce::Rectangle<float> box);

// The gate sequencer's directions 1..10 (index 0..9), each the hollow outline of its
// picture (addGateDirShapeToPath in the 100 x 100 box).
class ZvGateDirData : public ZvIconTable
{
public:
    static constexpr int numIcons = 10;
    ZvGateDirData();
};

// Carries no data: the 2-D LFO display holds the shared one while it draws its figures.
class TwodLfoShapeHelper
{
};
