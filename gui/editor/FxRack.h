// The FX rack: the three lanes stacked (Hi, Mid, Lo), each with its strip at the left.
// The focused lane ("Z_f") shows its lane view; the other two show a row of unit tiles
// that can be clicked to focus the lane and that take and start unit drags.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/FxLane.h"
#include "gui/editor/FxLaneStrip.h"
#include "gui/fxpanels/FxPanelFactory.h"

#include <array>
#include <memory>

class FX_UnFocusBndPnl;
class FX_UnFocusBndPnlView;
class FX_UnFocusComp;

// The grip bar at a tile's left: the tile is dragged by it.
class TitleBar2 : public juce::Component, public juce::SettableTooltipClient
{
public:
    TitleBar2 (int unitId, FX_UnFocusComp& tile);

    void setDropHighlight (bool on);
    juce::Colour getBackgroundFill() const;
    juce::Colour getAccent() const noexcept { return accent; }
    static juce::Path dotsIcon();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

private:
    SharedColorTheme theme;
    int unitId;
    juce::Colour accent;
    juce::DrawablePath icon, background;
    FX_UnFocusComp* tile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleBar2)
};

class FX_UnFocusComp : public ZvGuiBase, public juce::DragAndDropTarget
{
public:
    FX_UnFocusComp (int unitId, FX_UnFocusBndPnl& row);

    void startTileDrag (const juce::MouseEvent&);
    // [unit id + "_panel", the row's lane or -1]
    juce::var makeDragDescription() const;
    int getUnitId() const noexcept { return unitId; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    bool isDragOver() const noexcept { return dragOver; }
    bool isOutlineShown() const { return outline.isVisible(); }
    TitleBar2& getGrip() noexcept { return grip; }
    FX_UnFocusBndPnl* getRow() const noexcept { return row; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

private:
    void unitPaelIsDropped (const SourceDetails&);

    std::shared_ptr<FxNameData> names;
    bool dragOver = false;
    int unitId;
    juce::DrawablePath background, outline, namePath;
    TitleBar2 grip;
    juce::String displayName;
    FX_UnFocusBndPnl* row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_UnFocusComp)
};

class FX_UnFocusBndPnl : public ZvGuiBase, public juce::DragAndDropTarget
{
public:
    FX_UnFocusBndPnl (int lane, FX_UnFocusBndPnlView& view, juce::ValueTree& masterTree);

    void rebuildTiles();
    void readLaneUnitIds (std::vector<int>& ids) const;
    int getLane() const noexcept { return lane; }
    int getNumTiles() const noexcept { return tiles.size(); }
    FX_UnFocusComp* getTile (int i) const { return tiles[i]; }
    bool isHoverOutlineShown() const { return hoverOutline.isVisible(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void visibilityChanged() override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

private:
    int lane;
    juce::OwnedArray<FX_UnFocusComp> tiles;
    juce::ValueTree masterTree;
    juce::Identifier orderProperty;
    FX_UnFocusBndPnlView* view;
    juce::DrawablePath hoverOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_UnFocusBndPnl)
};

class FX_UnFocusBndPnlView : public ZvGuiBase
{
public:
    FX_UnFocusBndPnlView (int lane, juce::ValueTree& masterTree);
    ~FX_UnFocusBndPnlView() override;

    void showHighlight (bool show) { highlight.setVisible (show); }
    bool isHighlightShown() const { return highlight.isVisible(); }

    void resized() override;

    ZvShared<ZvCLAF_Base> baseLook;
    MyViewport viewport;
    juce::DrawablePath highlight;
    FX_UnFocusBndPnl row;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_UnFocusBndPnlView)
};

class FX_MainPanel : public ZvGuiBase, public UnitRackLayout
{
public:
    FX_MainPanel (juce::AudioProcessorValueTreeState&, juce::ValueTree& masterTree, juce::UndoManager&, MasterData&);
    ~FX_MainPanel() override;

    void focusLane (int lane);
    int getFocusedLane() const;
    void rebuildAllTiles();

    FX_CenterContent& getLaneContent (int lane) { return laneViews[(size_t) juce::jlimit (0, 2, lane)]->content; }
    FX_BandMainPanel& getLaneView (int lane) { return *laneViews[(size_t) juce::jlimit (0, 2, lane)]; }
    FX_UnFocusBndPnlView& getCollapsedView (int lane) { return *collapsedViews[(size_t) juce::jlimit (0, 2, lane)]; }
    FX_BandCtrlPanel& getStrip (int lane) { return *strips[(size_t) juce::jlimit (0, 2, lane)]; }

    // Whether an edit of some lane still waits for its delayed order write.
    bool isOrderWritePending();

    // After undo or redo: the lanes follow their order lists, the panels their power state.
    void refreshAfterUndo();
    // After a state or preset load: every panel rebuilt and bound again, the stored focus shown.
    void refreshAfterLoad();

    void resized() override;
    void relayoutUnits() override { resized(); }

private:
    std::array<std::unique_ptr<FX_BandCtrlPanel>, 3> strips;
    std::array<std::unique_ptr<FX_BandMainPanel>, 3> laneViews;
    std::array<std::unique_ptr<FX_UnFocusBndPnlView>, 3> collapsedViews;
    juce::ValueTree masterTree;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_MainPanel)
};
