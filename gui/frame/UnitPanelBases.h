// The two kinds of unit panel: effect panels in the FX lanes and modulation panels in the
// modulation rack. The frame (RackPanelBase) ties a unit to the container of its kind
// for duplicating and removing and takes unit drags of its kind; each kind here says
// what a dropped unit does and what else its frame shows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/CalcUtils.h"
#include "gui/frame/RackPanelBase.h"

class FX_UnitPanelBase : public RackPanelBase
{
public:
    FX_UnitPanelBase (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                      MasterData& model);

    // Moves the dropped unit here from whichever lane it comes from.
    void unitDropped (const SourceDetails&) override;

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

    // Swaps the dropped unit with this one.
    void unitDropped (const SourceDetails&) override;

    // Called on every panel after the rack followed an undo or redo.
    virtual void refreshAfterSync() {}
    // Whether the unit's advanced editor toggle is on (true for units without one).
    virtual bool editToggleState() { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_UnitPanelBase)
};
