// The gate sequencer's panel: a 4 x 4 grid of on/off steps painted by dragging, a disc on
// the playing step, Dice, the direction selector, the step count, Rate, Prob and "sync".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/SharedTable.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/Mod_ContentPanel.h"
#include "gui/modpanels/ShapeSelComp.h"

class GateSeqGridPanel : public ModDisplayBase
{
public:
    static constexpr int numSteps = 16;

    GateSeqGridPanel (int unitId, MasterData& data);
    ~GateSeqGridPanel() override;

    // Step k bound to prefix + (10 + k), default off.
    void attachSteps (juce::ValueTree& tree, juce::UndoManager* undo, const juce::String& prefix);
    // Reseeds, then sets every step off (clearOnly) or on when a draw is above 0.55.
    void randomizeSteps (bool clearOnly);
    juce::TextButton* stepButtonAt (juce::Point<int> p);
    // Moves the disc to the published playing step when it changed.
    void updateHighlight();
    void updateActivity();

    juce::TextButton& step (int k) { return *steps[k]; }
    const juce::Path& getHighlightPath() const { return highlight.getPath(); }
    bool isHighlightVisible() const { return highlight.isVisible(); }
    // Draws from this instead of a reseeded Random (tests); empty restores the Random.
    std::function<float()> drawForTest;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void visibilityChanged() override { updateActivity(); }
    void parentHierarchyChanged() override { updateActivity(); }
    void resized() override;

private:
    void timerCallback (int id) override;
    void setCurrent (juce::TextButton* b, bool over);

    ZvShared<ZvCLAF_GridButton> gridLook;
    juce::TextButton* current = nullptr;
    bool paintValue = false;
    juce::OwnedArray<juce::TextButton> steps;
    int lastStep = -1;
    juce::DrawablePath highlight;
    juce::Random random;
};

class Mod_GateSeqPanel : public Mod_ContentPanel
{
public:
    static constexpr int width = 148;
    static const PanelContent& table();

    Mod_GateSeqPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                      MasterData& model);
    ~Mod_GateSeqPanel() override;

    void resized() override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;

    // The Rate text at v: the synced label with sync on, else the engine's free rate.
    juce::String rateText (double v) const;

    GateSeqGridPanel grid;
    AniButton dice;
    ShapeSelComp direction { 2 };
    juce::Slider stepCount;

private:
    ZvShared<ZvCLAF_Numbox2> numboxLook;
    ZvShared<ZvCLAF_IconButton> iconLook;
    SharedTablePtr curves;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_GateSeqPanel)
};

namespace valuetext
{
// The step-count box: (int) v + 1 steps.
juce::String stepCountText (double v);
} // namespace valuetext
