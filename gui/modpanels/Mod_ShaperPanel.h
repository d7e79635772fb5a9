// The shaper unit's panel: the shape it plays (read-only) over the play-position bar,
// Rate, Jitter, Smooth and Level, "sync", "Bi", "Dice" for a random shape and "Open" for
// the large shape editor in the routing view.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/Mod_ContentPanel.h"
#include "gui/modpanels/ShaperDisplays.h"

class Mod_ShaperPanel : public Mod_ContentPanel
{
public:
    static constexpr int width = 262;
    static const PanelContent& table();

    Mod_ShaperPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                     MasterData& model);
    ~Mod_ShaperPanel() override;

    void resized() override;
    void handleCommandMessage (int id) override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void refreshAfterSync() override;
    void aboutToBeRemoved() override;
    bool editToggleState() override { return openButton.getToggleState(); }

    // The Rate text at v: the synced label with sync on, else 0.01 .. 10 Hz.
    juce::String rateText (double v) const;
    // The "Open" click, also run when the editor closes (command 1000).
    void openClicked();
    // The "Dice" click: a random shape as one undo step, then the picture follows.
    void diceClicked();

    ShapeDispPanel display;
    ShaperPosPanel position;
    AniButton diceButton, openButton;

private:
    ZvShared<ZvCLAF_IconButton> iconLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_ShaperPanel)
};
