// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/UnitPanelBases.h"

#include "gui/frame/UnitContainers.h"

//==============================================================================
FX_UnitPanelBase::FX_UnitPanelBase (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                    MasterData& m)
    : RackPanelBase (id, title, tree, undo, m)
{
    effectUnit = true;
    finishFrame ({});
    titleBar.dragHandle.setVisible (false);
}

void FX_UnitPanelBase::unitDropped (const SourceDetails& details)
{
    // A description that readDragDescription cannot read is taken whole as the dragged text.
    // sourceLane starts at -1, which moveUnit takes as a unit from outside a lane.
    juce::String text;
    int sourceLane = -1;
    if (! readDragDescription (details.description, text, sourceLane))
        text = details.description.toString();
    // This panel's own id is the target place. Without an FX lane content among the parents the
    // drop does nothing.
    if (auto* lane = findUnitAncestor<FxUnitContainer> (this))
        lane->moveUnit (sourceLane, unitIdFromDragText (text), unitId);
}

//==============================================================================
Mod_UnitPanelBase::Mod_UnitPanelBase (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                      MasterData& m)
    : RackPanelBase (id, title, tree, undo, m)
{
    // The remainder drops the thousands of the id, so id 1103 gives 103 - 99 = 4.
    titleBar.setTitle (titleBar.getTitle() + juce::String (id % 1000 - 99));
    // The container is looked up when the callback runs, because a panel under construction has no
    // parent yet.
    finishFrame ([this]
    {
        if (auto* content = findUnitAncestor<ModUnitContainer> (this))
            content->scheduleUnitOrderWrite (50);
    });
}

void Mod_UnitPanelBase::unitDropped (const SourceDetails& details)
{
    auto* rack = findUnitAncestor<ModUnitContainer> (this);
    if (rack == nullptr)
        return;
    // The rack skips a swap whose unit it does not hold; the list is written either way, as
    // one step of its own.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    // The swap comes before the write, so that the list written is the new order.
    rack->swapUnits (unitIdFromDragText (details.description.toString()), unitId);
    rack->writeUnitOrder();
}
