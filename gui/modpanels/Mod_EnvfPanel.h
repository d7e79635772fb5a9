// The envelope follower's panel: "SC", "DYN" (which relabels the time knobs and enables
// Thresh), the four-way input filter (which enables Freq), five knobs and the trace.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/Mod_ContentPanel.h"

// Four buttons "--", "LP", "BP", "HP" writing the index of the lit one to a property.
class EnvFiltButton : public ZvGuiBase,
                      private juce::Button::Listener,
                      private juce::Value::Listener,
                      private juce::AsyncUpdater
{
public:
    EnvFiltButton();
    ~EnvFiltButton() override;

    void attach (juce::ValueTree unitTree, juce::UndoManager* undo, const juce::String& property);
    int getSelectedIndex() const noexcept { return selected; }
    void setIndex (int index, juce::NotificationType notification);

    juce::OwnedArray<juce::TextButton> buttons;
    juce::Slider value;

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void valueChanged (juce::Value&) override;
    void handleAsyncUpdate() override;

    ZvShared<ZvCLAF_TxtButton> look;
    int selected = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvFiltButton)
};

class Mod_EnvfPanel : public Mod_ContentPanel
{
public:
    static constexpr int width = 200;
    static const PanelContent& table();

    Mod_EnvfPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                   MasterData& model);
    ~Mod_EnvfPanel() override;

    void resized() override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void dynBtnClicked();

    EnvfDispPanel display;
    EnvFiltButton filter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_EnvfPanel)
};
