// The notepad unit's panel: a text kept in the unit's "A_J_b" with undo, edited in the
// panel or in a larger floating window inside the editor. No engine reads it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/Mod_ContentPanel.h"

// The floating window's content: one text editor 12 px inside its bounds.
class NotePadFloatPanel : public ZvGuiBase
{
public:
    NotePadFloatPanel();

    void visibilityChanged() override {}
    void resized() override;

    juce::TextEditor editor;
    juce::ValueTree unitTree;
};

// The floating window: lives in the editor as a plain child (never on the desktop), closed
// by its close button, Escape (also from its text) or backspace by removing it from the editor.
class MyDocumentWindow : public juce::DocumentWindow,
                         public juce::MultiTimer
{
public:
    MyDocumentWindow();

    bool keyPressed (const juce::KeyPress& key) override;
    void moved() override;
    void childBoundsChanged (juce::Component*) override {}
    void closeButtonPressed() override;
    void timerCallback (int) override {}

    int unitId = 0;
};

class Mod_NotePanel : public Mod_ContentPanel,
                      private juce::ComponentListener,
                      private juce::MultiTimer
{
public:
    static constexpr int width = 180;
    static constexpr int storeDelayMs = 200;
    static constexpr int windowCheckMs = 100;

    Mod_NotePanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo, MasterData& model);
    ~Mod_NotePanel() override;

    void resized() override;
    void handleCommandMessage (int id) override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override {}
    void refreshAfterSync() override;

    // "A_J_b" into the panel's editor (with change notification).
    void reloadText();
    // Writes the panel editor's text to "A_J_b" as a new undo step when they differ.
    void storeText();
    // The "Open" click: opens the floating window in the editor, or closes it.
    void toggleWindow();
    bool isWindowOpen() const;

    juce::TextEditor editor;
    AniButton openButton, trashButton;
    NotePadFloatPanel floatPanel;
    MyDocumentWindow window;
    const juce::Identifier textId { "A_J_b" };

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void timerCallback (int id) override;

    ZvShared<ZvCLAF_IconButton> iconLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_NotePanel)
};
