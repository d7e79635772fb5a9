// The random unit's panel: "sync", "Bi" and "lin", Rate, Smooth and Level, and the
// sample-and-hold trace of its output.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/Mod_ContentPanel.h"

class Mod_RndPanel : public Mod_ContentPanel
{
public:
    static constexpr int width = 148;
    static const PanelContent& table();

    Mod_RndPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo, MasterData& model);
    ~Mod_RndPanel() override;

    void resized() override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void refreshAfterSync() override;

    SahDispPanel display;
    juce::DrawablePath centreLine;

private:
    void showCentreLine();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_RndPanel)
};
