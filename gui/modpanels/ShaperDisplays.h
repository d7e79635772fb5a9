// The shaper unit's two displays: the read-only picture of its shape (ShapeDispPanel) and
// the play-position bar (ShaperPosPanel) that the unit panel and the shape editor window
// both show. Plus the curve drawing both the picture and the editor use.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/ModDisplays.h"
#include "modulation/sources/ShaperParams.h"

#include <vector>

namespace shaperdraw
{
// The curvature a segment is drawn with: sign (c) * (3 c^2 - 2 |c|^3).
float shapedCurve (float c) noexcept;

// Continues p from (x0, y0) to (x1, y1) as the shaper plays it: a straight line when the
// shaped curve is 0 or the segment is narrower than 0.5 px, else samplesPerPixel samples
// per pixel (at least 4, at most maxSamples) with the levels kept within yMin .. yMax.
void appendSegment (juce::Path& p, float x0, float y0, float x1, float y1, float curve, float samplesPerPixel,
                    int maxSamples, float yMin, float yMax);
} // namespace shaperdraw

// The shape as the unit plays it, read from the unit's "edtrvt" child, with a frame and,
// while the engine reports the unit bipolar, a centre line.
class ShapeDispPanel : public ZvGuiBase
{
public:
    ShapeDispPanel (MasterData& data, int unitId, juce::ValueTree unitTree, juce::UndoManager& undo);

    // Reads the shape tree (repairing a missing or short one outside the undo history, as
    // reading is no edit), redraws, and hands the points to the engine.
    void rebuild();
    void drawFrame();
    void buildCurvePath();
    // Writes the default shape outside the undo history (the repair rebuild makes).
    void resetToDefaultShape();

    void enablementChanged() override;
    void resized() override;

    juce::ValueTree getShapeTree() const;
    const std::vector<ShaperPoint>& getPoints() const noexcept { return points; }
    const juce::Path& getCurvePath() const { return curve.getPath(); }
    const juce::Path& getFramePath() const { return frame.getPath(); }
    bool isCurveVisible() const { return curve.isVisible(); }
    juce::Rectangle<float> getDrawingArea() const noexcept { return area; }
    juce::Colour getCurveColour() const { return curve.getFill().colour; }

    juce::Random random;

private:
    MasterData& masterData;
    const int unitId;
    juce::ValueTree unitTree;
    juce::UndoManager& undoManager;
    juce::Rectangle<float> area;
    float thickness = 1.0f;
    // Points with y already flipped (0 at the top).
    std::vector<ShaperPoint> points;
    juce::DrawablePath frame, curve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeDispPanel)
};

// A thin bar whose length follows the shaper's play position (unit id * 100 + 50), updated
// once per display frame while showing and enabled.
class ShaperPosPanel : public ModDisplayBase
{
public:
    ShaperPosPanel (int unitId, MasterData& data);
    ~ShaperPosPanel() override;

    // Rebuilds the bar when the position changed.
    void updatePath();
    void updateAnimationState();

    const juce::Path& getBarPath() const { return bar.getPath(); }
    bool isBarVisible() const { return bar.isVisible(); }
    bool isAnimating() const noexcept { return frames.isRunning(); }
    juce::Rectangle<float> getBarArea() const noexcept { return barArea; }
    float getLastPosition() const noexcept { return lastPosition; }

    void visibilityChanged() override { updateAnimationState(); }
    void parentHierarchyChanged() override { updateAnimationState(); }
    void enablementChanged() override { updateAnimationState(); }
    void resized() override;

private:
    void timerCallback (int id) override;

    ZvFrameTicker frames;
    juce::Rectangle<float> barArea;
    float lastPosition = 0.0f;
    juce::DrawablePath bar;
};
