// The modulation rack: one panel per modulation unit, side by side in rack order, with an
// add slot before each and one after the last, in a sideways-scrolling view. The rack is
// the only writer of the order list "Z_b" ("MOD:" and the unit ids, blank-separated); it
// keeps its panels in step with that list and with the unit children "M" + id, and keeps
// the view's position as a fraction of the content width in "Z_l" (outside the history).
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
class Mod_MainPanel;

// The ids of an order text: the first four characters are skipped, the rest is cut at
// blanks, tabs and line ends; each token reads as its leading decimal digits (0 when it
// has none). Empty tokens carry no unit and are skipped. Fewer than five characters: none.
juce::Array<int> parseUnitOrder (const juce::String& text);

class Mod_CenterContent : public ZvGuiBase,
                          public ModUnitContainer,
                          public AddSlotTarget
{
public:
    static constexpr int firstInstance = 100, lastInstance = 399;

    Mod_CenterContent (Mod_MainPanel& parent, juce::AudioProcessorValueTreeState& state, juce::ValueTree& masterTree,
                       juce::UndoManager& undo, MasterData& model);
    ~Mod_CenterContent() override;

    // Places slots and panels in area; returns the content width.
    int layoutUnits (juce::Rectangle<int> area);

    // The factory: replaces out with the panel of the type (out untouched for a type
    // without a panel).
    void createUnitPanel (std::unique_ptr<Mod_UnitPanelBase>& out, int unitId, int type, juce::ValueTree unitTree);

    // The smallest instance number of the type not in "Z_b" (100 when all are taken).
    int nextFreeInstance (int type) const;
    // Whether an instance of the type is still free in "Z_b".
    bool hasFreeInstance (int type) const;

    void addUnit (int unitId, int index, bool init, bool noCreate);
    void rebuildSlots();
    juce::String makeUnitOrderString() const;
    void syncFromModel();
    void resyncAfterLoad();

    // ModUnitContainer
    void duplicateUnit (int unitId) override;
    void removeUnit (int unitId) override;
    bool swapUnits (int firstId, int secondId) override;
    void writeUnitOrder() override;
    void scheduleUnitOrderWrite (int delayMs) override;
    // Whether an edit of the rack still waits for its delayed order write.
    bool isOrderWritePending() const { return pendingOrderWrite.isPending(); }
    // Whether the rack has followed the tree once (500 ms after it was built, or earlier).
    bool hasSynced() const noexcept { return synced; }

    // AddSlotTarget
    bool isModulationRack() const override { return true; }
    void addNewUnit (int type, int index) override;
    bool canAddUnitOfType (int type) const override { return type > 0 && hasFreeInstance (type); }

    // Reading the rack.
    int getNumEntries() const noexcept { return (int) entries.size(); }
    int getEntryId (int index) const { return entries[(size_t) index].id; }
    Mod_UnitPanelBase* getEntryPanel (int index) const { return entries[(size_t) index].panel.get(); }
    Mod_UnitPanelBase* findPanel (int unitId) const;
    int getNumSlots() const noexcept { return (int) slots.size(); }
    AddComp* getSlot (int index) const { return slots[(size_t) index].get(); }
    // Where the entry of a unit sits in the content (empty when it is not in the rack).
    juce::Rectangle<int> getEntryBounds (int unitId) const;
    int getSlotWidth() const noexcept { return slotWidth; }

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void resized() override {}

private:
    // A place in the rack: a unit's panel, or only its id when its type has no panel.
    struct Entry
    {
        int id = 0;
        std::unique_ptr<Mod_UnitPanelBase> panel;
    };

    int indexOf (int unitId) const;
    void deleteEntry (size_t index);
    // Takes the unit's panel out of the rack without writing anything (a sync); false when
    // the rack does not hold it.
    bool dropEntry (int unitId);
    void deleteAllEntries();
    void relayout();
    juce::String readOrder();
    // Removes the entries not in ids and puts the rest in the order of ids.
    void followOrder (const juce::Array<int>& ids);

    juce::Array<juce::Rectangle<int>> layoutCache;
    juce::Rectangle<int> lastArea;
    int slotWidth = 0;
    std::vector<std::unique_ptr<AddComp>> slots;
    std::vector<Entry> entries;
    juce::ValueTree masterTree;
    juce::UndoManager& undoManager;
    const juce::Identifier orderId { "Z_b" };
    Mod_MainPanel& parent;
    MasterData& model;
    DelayedOrderWrite pendingOrderWrite;
    bool synced = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Mod_CenterContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_CenterContent)
};

class Mod_MainPanel : public ZvGuiBase,
                      public juce::MultiTimer,
                      public juce::ScrollBar::Listener,
                      public UnitRackLayout,
                      public UnitScrollArea
{
public:
    static constexpr int scrollStoreTimer = 0;

    Mod_MainPanel (juce::AudioProcessorValueTreeState& state, juce::ValueTree& masterTree, juce::UndoManager& undo,
                   MasterData& model);
    ~Mod_MainPanel() override;

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void timerCallback (int timerId) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    void scrollToUnit (int unitId);
    void restoreScrollPosition();
    // Stores the view's position as a fraction of the content width when it changed.
    void storeScrollPosition();
    // The stored fraction: 0 when missing or not a finite number, else limited to 0..1.
    double getStoredScrollFraction() const;

    // UnitRackLayout, UnitScrollArea
    void relayoutUnits() override { resized(); }
    juce::Viewport* getUnitViewport() override { return &viewport; }
    int getLaneIndex() const override { return -1; }

    Mod_CenterContent& getContent() noexcept { return content; }
    MyViewport& getViewport() noexcept { return viewport; }
    int getContentWidth() const noexcept { return contentWidth; }

    // The rack's side of an editor load (rebuild every panel, then re-bind) and of an
    // undo or redo (keep the panels that stay, then refresh).
    void rebuildAfterLoad();
    void followUndoRedo();

private:
    ZvShared<ZvCLAF_Base> baseLook;
    juce::Rectangle<int> viewportRect;
    MyViewport viewport;
    Mod_CenterContent content;
    juce::ValueTree masterTree;
    juce::UndoManager& undoManager;
    const juce::Identifier scrollId { "Z_l" };
    int contentWidth = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Mod_MainPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_MainPanel)
};
