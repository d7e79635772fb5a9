// The LFO unit's panel: two waves picked from pictures with their phase boxes, Rate,
// Morph and Level, "sync" and "Bi", and the drawn cycle with the running dot.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/Mod_ContentPanel.h"
#include "gui/modpanels/ShapeSelComp.h"

class Mod_LfoPanel : public Mod_ContentPanel
{
public:
    static constexpr int width = 148;
    static const PanelContent& table();

    Mod_LfoPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo, MasterData& model);
    ~Mod_LfoPanel() override;

    void resized() override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void refreshAfterSync() override;

    LfoWaveDispPanel display;
    ShapeSelComp wave1 { 0 }, wave2 { 0 };
    juce::Slider phase1, phase2;
    juce::DrawablePath centreLine;

private:
    void setupPhaseSlider (juce::Slider& s, const juce::String& name, const juce::String& tooltip);
    void rebuildWave() { display.updateWavePath(); }
    void showCentreLine();
    LfoWaveDispPanel::Controls readControls() const;
    void unitPropertyChanged (const juce::Identifier& id) override;

    ZvShared<ZvCLAF_Numbox> numboxLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_LfoPanel)
};
