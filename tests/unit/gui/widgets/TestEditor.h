// A stand-in for the plug-in editor in widget tests: the services the widgets ask of it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/widgets/EditorServices.h"
#include "model/MasterData.h"

namespace zvtest
{
// Gives widgets what they ask of an editor: the model, tree and undo manager come from the test,
// which must keep the model and undo manager alive, while the shared juce::Value objects live
// here. A test drives a widget by changing those values or dragActive, and reads back from
// revealed which source ids the widget asked to show, in call order.
struct TestEditor : juce::Component, EditorServices, juce::DragAndDropContainer
{
    TestEditor (MasterData& d, juce::ValueTree& tree, juce::UndoManager& u) : data (d), master (tree), undo (u)
    {
        setSize (800, 600);
        setVisible (true);
        hovered = "-1";
    }

    juce::Component& getEditorComponent() override { return *this; }
    MasterData& getMasterData() override { return data; }
    juce::ValueTree getMasterTree() override { return master; }
    juce::UndoManager& getUndoManager() override { return undo; }
    juce::Value& getSlotRefreshValue() override { return refresh; }
    juce::Value& getHoveredSourceValue() override { return hovered; }
    juce::Value& getSlotOutlineValue() override { return outline; }
    juce::Value& getSourceListValue() override { return sourceList; }
    bool isModulationDragActive() override { return dragActive; }
    juce::PopupMenu getSlotMenu() override { return {}; }
    juce::Rectangle<int> getMainPanelBounds() override { return getLocalBounds(); }
    void revealModulationSource (int id) override { revealed.add (id); }

    // Going 0 to 1 and back makes each call a real change. Listeners hear of it asynchronously, so
    // pump messages before checking a widget.
    static void toggle (juce::Value& v) { v = 1 - (int) v.getValue(); }

    MasterData& data;
    juce::ValueTree master;
    juce::UndoManager& undo;
    juce::Value refresh { juce::var (0) }, hovered, outline { juce::var (0.0) }, sourceList { juce::var (0) };
    bool dragActive = false;
    juce::Array<int> revealed;
};
} // namespace zvtest
