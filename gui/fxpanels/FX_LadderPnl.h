// The panel of the ladder filter unit: Cutoff, Q and Drive knobs under a three-way filter
// type strip beside the "Smooth" box, and the response area above them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

class FX_LadderPnl : public FX_TablePnl
{
public:
    FX_LadderPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void initialize() override;
    // Where the response curve goes (the area above the type strip).
    juce::Rectangle<int> getDisplayArea() const noexcept { return displayArea; }

protected:
    void layoutExtras() override;

private:
    juce::Rectangle<int> displayArea;
};
