// The shaper's point editor: a grid, the shape's curve, one draggable marker per point and
// one curve handle per segment. A double click adds or deletes a point, points drag
// between their neighbours snapping to 1/64 x 1/16 (on the 832 x 192 area the window
// gives it), handles bend their segment. 100 ms after the last change the points go to
// the unit's "edtrvt" child through the undo manager and to the engine.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/ZvGuiBase.h"
#include "modulation/sources/ShaperParams.h"

#include <memory>
#include <vector>

class MasterData;
class ShapeEditPanel;

// Snap cells: (start, length) in pixels, laid side by side.
using SnapCells = std::vector<juce::Range<int>>;
// The start of the first cell whose middle is at or beyond value; past the last cell its
// end; an empty list returns the value.
int snapToCells (int value, const SnapCells& cells);

// Keeps a dragged marker inside its allowed rectangle, snapping points to the grids.
class MyConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool, bool, bool, bool) override;

    // For points other than P0: the centre's horizontal range is left .. left + width -
    // marker width, so the rectangle spans the neighbours' centres plus one marker.
    juce::Rectangle<int> allowed;
    SnapCells xGrid, yGrid;
    bool firstPoint = false, handle = false;
};

class ShaperPathPoint : public juce::Component,
                        public juce::TooltipClient
{
public:
    ShaperPathPoint (ShapeEditPanel& owner, int index, juce::Point<float> value, bool isHandle, float curve);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static juce::Path handleIcon();
    // The footer's hint: how this marker is moved, and deleted in the editor's mode.
    juce::String getTooltip() override;

    ShapeEditPanel& owner;
    int index;
    const bool handle, firstPoint;
    juce::Point<float> value;
    float curve = 0.0f;
    juce::Colour fill;
    MyConstrainer constrainer;
    bool hovered = false;
};

class ShapeEditPanel : public ZvGuiBase,
                       public juce::TooltipClient,
                       private juce::MultiTimer
{
public:
    static constexpr int commitDelayMs = 100;
    static constexpr int maxPoints = ShaperParams::maxPoints;

    ShapeEditPanel (MasterData& data, juce::UndoManager* undo);
    ~ShapeEditPanel() override;

    // The unit whose "edtrvt" child is edited (created without undo when missing).
    void setUnit (juce::ValueTree unitTree, int unitId);
    // The markers again from the shape tree; a marker being dragged is let go.
    void rebuildPoints();
    // A random shape (its own undo step) or the default one, then the markers follow.
    void randomizeShape();
    void resetShape();
    // 0: double click adds and deletes points; 1: a right-button press does.
    void setAddDeleteMode (int mode) noexcept { addDeleteMode = mode; }
    int getAddDeleteMode() const noexcept { return addDeleteMode; }

    // The point list as the markers hold it, and its hand-over (the 100 ms commit).
    std::vector<ShaperPoint> currentPoints() const;
    void commitPoints();

    void addPointAt (juce::Point<int> position);
    void deletePoint (int index);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;
    // The footer's hint: the gesture that adds a point in the current mode.
    juce::String getTooltip() override;
    // The gesture that adds and deletes points: "Double-click" or "Right-click".
    juce::String getAddDeleteGesture() const;

    // Marker gestures (called by the markers).
    void startMarkerDrag (ShaperPathPoint& marker, const juce::MouseEvent& e);
    void dragMarker (ShaperPathPoint& marker, const juce::MouseEvent& e);
    void endMarkerDrag (ShaperPathPoint& marker);
    bool isDragging (const ShaperPathPoint& marker) const noexcept { return dragging == &marker; }

    int getNumPoints() const noexcept { return (int) points.size(); }
    ShaperPathPoint& point (int i) { return *points[(size_t) i]; }
    ShaperPathPoint& handle (int i) { return *handles[(size_t) i]; }
    ShaperPathPoint* getDraggedMarker() const noexcept { return dragging; }
    juce::Rectangle<float> getDrawingArea() const noexcept { return { x0, y0, W, H }; }
    int getMarkerHalfSize() const noexcept { return d; }
    const SnapCells& getXGrid() const noexcept { return xGrid; }
    const SnapCells& getYGrid() const noexcept { return yGrid; }
    const juce::Path& getCurvePath() const { return curve.getPath(); }
    const juce::Path& getMajorGridPath() const { return majorGrid.getPath(); }
    juce::ValueTree getShapeTree() const;
    bool isCommitPending() const { return isTimerRunning (commitTimer); }
    juce::Colour getCurveColour() const { return curve.getFill().colour; }

private:
    static constexpr int commitTimer = 2;

    void timerCallback (int id) override;
    void drawGrid();
    void layoutHandles();
    void buildCurvePath();
    void placePoint (ShaperPathPoint& p);
    void setAllowedArea (ShaperPathPoint& marker);
    void readValueFromMarker (ShaperPathPoint& marker);
    void renumber();
    void clearMarkers();
    juce::Point<float> centreOf (const ShaperPathPoint& m) const;
    juce::Point<float> valueAt (juce::Point<int> centre) const;

    MasterData& masterData;
    juce::UndoManager* undoManager;
    juce::ValueTree unitTree;
    int unitId = 0;

    float x0 = 0.0f, y0 = 0.0f, W = 0.0f, H = 0.0f;
    int d = 3;
    float density = 1.0f;
    std::vector<std::unique_ptr<ShaperPathPoint>> points, handles;
    SnapCells xGrid, yGrid;
    juce::ComponentDragger dragger;
    ShaperPathPoint* dragging = nullptr;
    juce::DrawablePath fineGrid, minorGrid, majorGrid, curve;
    int addDeleteMode = 0;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeEditPanel)
};
