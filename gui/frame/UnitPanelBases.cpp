// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/frame/UnitPanelBases.h"

#include "gui/frame/UnitContainers.h"

namespace
{
template <typename Panel>
void finishFrame (Panel& panel, TitleBar& bar, juce::TextButton& fold, const ZvKALDO3_ColorTheme& theme,
                  std::function<void()> onFold)
{
    const auto on = theme.titleButtonOn, off = theme.titleButtonOff;
    const auto textOn = theme.titleButtonTextOn, textOff = theme.titleButtonTextOff;
    bar.initPowerButton ("Power", on, off, textOn, textOff);
    juce::Component::SafePointer<Panel> safe (&panel);
    bar.powerButton.onClick = [safe]
    {
        if (safe != nullptr)
            safe->updatePowerState();
    };
    bar.initDelButton ("Remove", on, off, textOn, textOff);
    panel.initFoldButton (fold, "Minimize", on, off, textOn, textOff);
    fold.onClick = std::move (onFold);
}

// Reads an effect unit drag: its text and source lane; false when it is no such array.
bool readFxDrag (const juce::var& description, juce::String& text, int& lane)
{
    const auto* items = description.getArray();
    if (items == nullptr || items->size() < 2)
        return false;
    text = (*items)[0].toString();
    lane = (int) (*items)[1];
    return true;
}
} // namespace

//==============================================================================
FX_UnitPanelBase::FX_UnitPanelBase (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                    MasterData& m)
    : RackPanelBase (id, title, tree, undo, m)
{
    effectUnit = true;
    finishFrame (*this, titleBar, foldButton, *theme, [this]
    {
        if (auto* rack = findUnitAncestor<UnitRackLayout> (this))
            rack->relayoutUnits();
    });
    titleBar.dragHandle.setVisible (false);
}

void FX_UnitPanelBase::duplicateUnit()
{
    if (auto* lane = findUnitAncestor<FxUnitContainer> (this))
        lane->duplicateUnit (unitId);
}

void FX_UnitPanelBase::removeUnit()
{
    if (auto* lane = findUnitAncestor<FxUnitContainer> (this))
        lane->removeUnit (unitId);
}

bool FX_UnitPanelBase::isInterestedInDrop (const SourceDetails& details)
{
    juce::String text;
    int lane = -1;
    if (! readFxDrag (details.description, text, lane))
        return false;
    if (! text.endsWith ("_panel") || unitIdFromDragText (text) == unitId)
        return false;
    return isUnitDragFromThisEditor (details);
}

void FX_UnitPanelBase::unitDropped (const SourceDetails& details)
{
    juce::String text;
    int sourceLane = -1;
    if (! readFxDrag (details.description, text, sourceLane))
    {
        text = details.description.toString();
        sourceLane = -1;
    }
    if (auto* lane = findUnitAncestor<FxUnitContainer> (this))
        lane->moveUnit (sourceLane, unitIdFromDragText (text), unitId);
}

//==============================================================================
Mod_UnitPanelBase::Mod_UnitPanelBase (int id, juce::String title, juce::ValueTree& tree, juce::UndoManager& undo,
                                      MasterData& m)
    : RackPanelBase (id, title, tree, undo, m)
{
    titleBar.setTitle (titleBar.getTitle() + juce::String (id % 1000 - 99));
    finishFrame (*this, titleBar, foldButton, *theme, [this]
    {
        if (auto* rack = findUnitAncestor<UnitRackLayout> (this))
            rack->relayoutUnits();
        if (auto* content = findUnitAncestor<ModUnitContainer> (this))
            content->scheduleUnitOrderWrite (50);
    });
}

void Mod_UnitPanelBase::duplicateUnit()
{
    if (auto* rack = findUnitAncestor<ModUnitContainer> (this))
        rack->duplicateUnit (unitId);
}

void Mod_UnitPanelBase::removeUnit()
{
    if (auto* rack = findUnitAncestor<ModUnitContainer> (this))
        rack->removeUnit (unitId);
}

bool Mod_UnitPanelBase::isInterestedInDrop (const SourceDetails& details)
{
    if (details.description.isArray())
        return false;
    const auto text = details.description.toString();
    if (! text.endsWith ("_panel") || unitIdFromDragText (text) == unitId)
        return false;
    return isUnitDragFromThisEditor (details);
}

void Mod_UnitPanelBase::unitDropped (const SourceDetails& details)
{
    auto* rack = findUnitAncestor<ModUnitContainer> (this);
    if (rack == nullptr)
        return;
    // The rack skips a swap whose unit it does not hold; the list is written either way.
    rack->swapUnits (unitIdFromDragText (details.description.toString()), unitId);
    rack->writeUnitOrder();
}
