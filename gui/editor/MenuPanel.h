// The preset bar along the top of the main panel: plug-in menu, preset selector with the
// preset name, previous and next, Save, Save as, Undo and Redo. It holds no preset logic:
// every button calls the editor it sits in.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_IconButton.h"
#include "gui/widgets/ZvGuiBase.h"

class ZvPresetActions;

class MenuPanel : public ZvGuiBase, private juce::Value::Listener
{
public:
    MenuPanel();
    ~MenuPanel() override;

    void resized() override;

    // The preset button shows this value's text from now on ("Preset" while it is empty).
    void setPresetNameValue (juce::Value value);

    // The question of the Save button: "Overwrite" (the file it will write named) or "Save as new".
    void openOverWritePresetWndw();
    juce::PopupMenu createOverwriteMenu() const;
    // 0: write over the current preset; 1: save as a new one.
    void overwriteChoiceMade (int choice) override;

    juce::TextButton menuButton, presetButton, prevButton, nextButton, saveButton, saveAsButton, undoButton, redoButton;

    static constexpr int overwriteId = 1000, saveAsNewId = 1001;

private:
    void valueChanged (juce::Value&) override;
    ZvPresetActions* findActions() const;
    juce::Component* findEditorComponent() const;

    juce::SharedResourcePointer<ZvCLAF_PresetButton> look;
    juce::Value presetName;
    std::vector<juce::Rectangle<int>> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuPanel)
};
