// The 2-D LFO's panel: the figure selector, "sync", Rate, Shape and Size, the figure with
// its moving point, and the two handles "X" and "Y" that drag its two outputs (the unit
// id and the unit id + 1000) onto knobs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/Mod_ContentPanel.h"
#include "gui/modpanels/ShapeSelComp.h"

class Mod_TdLfoPanel : public Mod_ContentPanel
{
public:
    static constexpr int width = 180;
    static const PanelContent& table();

    Mod_TdLfoPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                    MasterData& model);
    ~Mod_TdLfoPanel() override;

    void resized() override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void refreshAfterSync() override;

    TdLfoDispPanel display;
    ShapeSelComp shapeSelector { 1 };
    juce::DrawablePath crosshair, letters;
    DdItem xHandle, yHandle;

    // Where the letters "X" and "Y" were fitted (their rows above the handles).
    juce::Rectangle<int> getLetterBox (int index) const { return letterBoxes[index]; }

private:
    TdLfoDispPanel::Controls readControls() const;
    void unitPropertyChanged (const juce::Identifier& id) override;

    juce::Rectangle<int> letterBoxes[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_TdLfoPanel)
};
