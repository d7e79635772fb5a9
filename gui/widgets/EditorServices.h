// What the widgets need of the editor that holds them. The plug-in editor implements it;
// widgets find it by walking up their parents, so no widget keeps a pointer to another.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MasterData;

class EditorServices
{
public:
    virtual ~EditorServices() = default;

    // The editor component itself: parent of value bubbles and menus, container of drags.
    virtual juce::Component& getEditorComponent() = 0;

    virtual MasterData& getMasterData() = 0;
    virtual juce::ValueTree getMasterTree() = 0;
    virtual juce::UndoManager& getUndoManager() = 0;

    // The shared widget signals: slot refresh, hovered source (unit id as text, "-1" for
    // none), slot outline (changes when a source drag starts or ends) and source list
    // (changes when modulation units are removed).
    virtual juce::Value& getSlotRefreshValue() = 0;
    virtual juce::Value& getHoveredSourceValue() = 0;
    virtual juce::Value& getSlotOutlineValue() = 0;
    virtual juce::Value& getSourceListValue() = 0;

    // Whether a modulation source's drag handle is pressed.
    virtual bool isModulationDragActive() = 0;
    // Set by the drag handles when a source drag starts and ends. By default it is the
    // model's flag (MasterData::sourceDragActive), and the knobs are told through the slot
    // outline value.
    virtual void setModulationDragActive (bool active);

    // The slot menu of the main panel (may be empty) and the main panel's size, which
    // sets the menu's item size.
    virtual juce::PopupMenu getSlotMenu() = 0;
    virtual juce::Rectangle<int> getMainPanelBounds() = 0;

    // Scrolls the modulation rack so that the panel of this source unit is in view.
    virtual void revealModulationSource (int sourceId) = 0;
};

// The nearest ancestor (or the component itself) that is the editor; nullptr outside one.
EditorServices* findEditorServices (const juce::Component* component);

// Whether the component and every parent up to the editor are visible (and the editor's
// window, when it has one, is not minimised).
bool isShownInEditor (const juce::Component& component, const EditorServices& editor);
