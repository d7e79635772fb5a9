// The add slot: the thin insertion strip before every unit of an FX lane or of the
// modulation rack and after the last one. It draws a plus sign, lights up under the mouse
// and, on a click, opens a short quick-add menu; the chosen type becomes a new unit at the
// slot's position in the container the slot sits in.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_PopupMenu2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

// What an add slot inserts into: the FX lane content or the modulation rack content,
// found among the slot's parents.
class AddSlotTarget
{
public:
    virtual ~AddSlotTarget() = default;
    // True for the modulation rack (modulation-source menu), false for an FX lane.
    virtual bool isModulationRack() const = 0;
    // A new, initialised unit of the type at that position (slot i sits before unit i).
    virtual void addNewUnit (int type, int index) = 0;
    // Whether another unit of the type can still be made (every instance number taken: no).
    virtual bool canAddUnitOfType (int type) const { return type > 0; }
};

class AddComp : public juce::Component,
                public juce::ComponentListener,
                public juce::SettableTooltipClient
{
public:
    explicit AddComp (int slotIndex);

    static constexpr const char* tooltipText = "Click to insert an audio effect module here";
    static constexpr juce::uint32 hoverColour = 0x1affffff;
    static constexpr juce::uint32 iconColour = 0xff505050;

    // The quick-add entries (type id, text) of an effect lane and of the modulation rack.
    static const std::vector<std::pair<int, juce::String>>& effectEntries();
    static const std::vector<std::pair<int, juce::String>>& modulationEntries();

    // The menu the slot would open now (empty outside an editor or a container).
    juce::PopupMenu buildMenu() const;
    // Creates a unit of the type at the slot's position (nothing outside a container).
    void insertModule (int type);

    int getSlotIndex() const noexcept { return slotIndex; }
    bool isHovered() const noexcept { return hovered; }
    const juce::Path& getIconPath() const noexcept { return icon; }
    juce::Component& getMenuAnchor() noexcept { return menuAnchor; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void componentBeingDeleted (juce::Component&) override;

private:
    void openPopupMenu();

    juce::Path icon;
    bool hovered = false;
    int slotIndex;
    juce::Component menuAnchor;
    ZvShared<ZvCLAF_PopupMenu2> menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddComp)
};
