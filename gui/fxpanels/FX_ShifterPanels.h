// The pitch shifter and frequency shifter panels: two knob rows under a read-out box
// showing the shift the unit's engine applies now, modulation included.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

class FX_PchShftrPnl : public FX_TablePnl
{
public:
    FX_PchShftrPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_FrqShftrPnl : public FX_TablePnl
{
public:
    FX_FrqShftrPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    // Redraws the read-out from the shift last read.
    void updateShiftReadout() { rebuildReadout(); }
};
