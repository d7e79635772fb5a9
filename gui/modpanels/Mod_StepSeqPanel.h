// The step sequencer's panel: the 16 steps in a small editable display under the
// first/last-step range, Rate, Jitter, Gate and Level, "sync", "Bi", Dice (left click
// random steps, right click cleared) and "Open", which shows the large step editor in
// the routing view.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/SharedTable.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/modpanels/Mod_ContentPanel.h"
#include "gui/widgets/Mslider.h"
#include "gui/widgets/RangeSlider.h"

// The step display: the multi-slider over the whole area.
class StpSqDispPanel : public ZvGuiBase
{
public:
    StpSqDispPanel (int unitId, MasterData& data);
    void resized() override { steps.setBounds (getLocalBounds()); }

    Mslider steps;
};

class Mod_StepSeqPanel : public Mod_ContentPanel, public juce::MultiTimer
{
public:
    static constexpr int width = 262;
    static const PanelContent& table();

    Mod_StepSeqPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                      MasterData& model);
    ~Mod_StepSeqPanel() override;

    void resized() override;
    void handleCommandMessage (int id) override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;
    void refreshAfterSync() override;
    void aboutToBeRemoved() override;
    bool editToggleState() override { return open.getToggleState(); }
    void timerCallback (int id) override;

    void openClicked();
    void biClicked();
    void diceClicked();
    // Hands the display the links and shapes as the tree holds them.
    void refreshSteps();
    // The Rate text at v: the synced label with sync on, else the engine's free step rate.
    juce::String rateText (double v) const;

    StpSqDispPanel display;
    RangeSlider range;
    AniButton open;
    RndButton dice;

private:
    ZvShared<ZvCLAF_IconButton> iconLook;
    ZvShared<ZvCLAF_RangeSlider> rangeLook;
    SharedTablePtr curves;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_StepSeqPanel)
};
