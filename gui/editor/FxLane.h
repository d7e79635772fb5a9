// One FX lane expanded: a horizontally scrolling row of add slots and unit panels
// (slot, unit, slot, ..., slot). The content owns the lane's unit panels and is the only
// writer of the lane order "Z_c" + lane; the lane view frames it, shows the drop highlight
// and keeps the scroll position in the master tree ("z_m", "z_n", "z_o").
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/AddComp.h"
#include "gui/editor/DelayedOrderWrite.h"
#include "gui/frame/UnitContainers.h"
#include "gui/frame/UnitPanelBases.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/ZvGuiBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class MasterData;
class FX_BandMainPanel;

// The ids of a lane order text: its first 3 characters dropped, the rest split at blanks,
// line feeds, carriage returns and tabs. Tokens that are no number read as 0.
// The unit drag form [unit id + "_panel", source lane]: its id and lane; false otherwise.
bool readUnitDrag (const juce::var& description, int& unitId, int& sourceLane);
// What a drop reads of it: the id of element 0 (0 when none) and the lane of element 1
// (-1 when the description has fewer than 2 elements).
void readUnitDrop (const juce::var& description, int& unitId, int& sourceLane);

// Whether a drag started in the same editor as the target (units of another editor window
// are not this master tree's).
bool isDragFromSameEditor (const juce::Component& target, const juce::DragAndDropTarget::SourceDetails& details);

juce::StringArray laneOrderTokens (const juce::String& orderText);
std::vector<int> laneOrderIds (const juce::String& orderText);

class FX_CenterContent : public ZvGuiBase,
                         public juce::MultiTimer,
                         public juce::DragAndDropTarget,
                         public FxUnitContainer,
                         public AddSlotTarget
{
public:
    FX_CenterContent (int lane, juce::Component& parent, juce::AudioProcessorValueTreeState&, juce::ValueTree& masterTree,
                      juce::UndoManager& undo, MasterData& model);
    ~FX_CenterContent() override;

    enum TimerIds
    {
        rebuildTilesTimer = 2
    };

    // One place of the lane. A unit whose panel could not be built keeps its place (and its
    // token in the order text) without a panel.
    struct Entry
    {
        int unitId = 0;
        juce::String token;
        std::unique_ptr<FX_UnitPanelBase> panel;
    };

    void addUnit (int unitId, int index, bool initialise);
    void addNewUnit (int type, int index) override;
    bool canAddUnitOfType (int type) const override { return nextFreeInstance (type) >= 0; }
    bool isModulationRack() const override { return false; }
    void duplicateUnit (int sourceUnitId) override;
    void removeUnit (int unitId) override;
    void moveUnit (int fromLane, int unitId, int targetUnitId) override;

    void syncFromModel();
    void resyncAfterLoad();
    // Writes the lane's order now, into the current transaction (a delayed write still
    // pending has nothing left to do).
    void writeLaneOrder();
    // Whether an edit of the lane still waits for its delayed order write.
    bool isOrderWritePending() const { return pendingOrderWrite.isPending(); }
    // Whether the lane has followed the tree once (500 ms after it was built, or earlier).
    bool hasSynced() const noexcept { return synced; }
    juce::String makeLaneOrderString() const;
    // The smallest instance 100..399 of the type unused in all three lanes; -1 when none is left.
    int nextFreeInstance (int type) const;
    void rebuildSlots();
    int layoutUnits (juce::Rectangle<int> area);

    int getLane() const noexcept { return lane; }
    int getSlotWidth() const noexcept { return slotWidth; }
    int getNumEntries() const noexcept { return (int) units.size(); }
    const std::vector<Entry>& getEntries() const noexcept { return units; }
    const std::vector<std::unique_ptr<AddComp>>& getSlots() const noexcept { return slots; }
    const juce::Array<juce::Rectangle<int>>& getElementRects() const noexcept { return elementRects; }
    FX_UnitPanelBase* findPanel (int unitId) const;
    std::vector<int> getUnitIds() const;

    // Component
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void visibilityChanged() override;
    void resized() override {}
    void timerCallback (int timerId) override;

    // DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    // The place of a unit in the lane; -1 when it is not there.
    int indexOf (int unitId) const;

private:
    std::unique_ptr<FX_UnitPanelBase> buildPanel (int unitId, juce::ValueTree child);
    void eraseEntry (size_t index);
    // Takes the unit's panel out of the lane without writing anything (a sync, or the other
    // lane's part of a move); false when the lane does not hold it.
    bool dropUnit (int unitId);
    void relayoutView();
    void showHighlight (bool show);

    juce::Array<juce::Rectangle<int>> elementRects;
    int lane;
    int slotWidth = 0;
    juce::Rectangle<int> layoutArea;
    std::vector<std::unique_ptr<AddComp>> slots;
    std::vector<Entry> units;
    juce::ValueTree masterTree;
    juce::UndoManager* undoManager;
    juce::Identifier orderProperty;
    const juce::String childPrefix { "F" };
    juce::Component* parent;
    MasterData* model;
    bool synced = false;
    DelayedOrderWrite pendingOrderWrite;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_CenterContent)
};

class FX_BandMainPanel : public ZvGuiBase,
                         public juce::MultiTimer,
                         public juce::ScrollBar::Listener,
                         public UnitScrollArea
{
public:
    FX_BandMainPanel (int lane, juce::AudioProcessorValueTreeState&, juce::ValueTree& masterTree, juce::UndoManager&,
                      MasterData&);
    ~FX_BandMainPanel() override;

    void restoreScrollPosition();
    void scrollToUnit (int unitId);
    // Stores the view's position as a fraction of the content width when it changed.
    void saveScrollPosition();
    void showDropHighlight (bool show) { dropHighlight.setVisible (show); }
    bool isDropHighlightShown() const { return dropHighlight.isVisible(); }
    // The stored fraction made safe: a missing, non-finite or out-of-range value reads 0..1.
    double storedScrollFraction() const;

    juce::Viewport* getUnitViewport() override { return &viewport; }
    int getLaneIndex() const override { return lane; }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void visibilityChanged() override;
    void resized() override;
    void timerCallback (int timerId) override;
    void scrollBarMoved (juce::ScrollBar*, double) override {}

    ZvShared<ZvCLAF_Base> baseLook;
    const int lane;
    juce::Rectangle<int> viewportArea;
    juce::DrawablePath dropHighlight;
    MyViewport viewport;
    FX_CenterContent content;

private:
    juce::ValueTree masterTree;
    juce::Identifier scrollProperty;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_BandMainPanel)
};
