// The two kinds of unit panel: effect panels in the FX lanes and modulation panels in the
// modulation rack. Each kind finishes the frame (power, remove and fold buttons), ties
// its units to the container of its kind for duplicating, removing and moving, and
// decides which unit drags its panels take.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/CalcUtils.h"
#include "gui/frame/RackPanelBase.h"

class FX_UnitPanelBase : public RackPanelBase
{
public:
    FX_UnitPanelBase (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                      MasterData& model);

    void duplicateUnit() override;
    // A unit drag of another effect unit of this editor: an array whose first element
    // ends in "_panel"; the lane it comes from does not matter.
    bool isInterestedInDrop (const SourceDetails&) override;
    void unitDropped (const SourceDetails&) override;
    juce::String getUnitIdString() override { return juce::String (unitId); }
    void removeUnit() override;

    // Called on every panel after undo and redo; panels refresh their power state here.
    virtual void powerToggled() {}
    // Called just before the container deletes the panel.
    virtual void aboutToBeRemoved() {}

    const juce::String kindPrefix { "FX" };

protected:
    CalcUtils calcUtils;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX_UnitPanelBase)
};

class Mod_UnitPanelBase : public RackPanelBase
{
public:
    // The title gets the instance's number appended: "LFO" for instance 100 shows "LFO1".
    Mod_UnitPanelBase (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                       MasterData& model);

    void duplicateUnit() override;
    // A unit drag of another modulation unit of this editor: a text ending in "_panel".
    bool isInterestedInDrop (const SourceDetails&) override;
    void unitDropped (const SourceDetails&) override;
    juce::String getUnitIdString() override { return juce::String (unitId); }
    void removeUnit() override;

    virtual void powerToggled() {}
    // Called on every panel after the rack followed an undo or redo.
    virtual void refreshAfterSync() {}
    virtual void aboutToBeRemoved() {}
    // Whether the unit's advanced editor toggle is on (true for units without one).
    virtual bool editToggleState() { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_UnitPanelBase)
};
