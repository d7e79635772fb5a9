// The panel of the ladder filter unit: Cutoff, Q and Drive knobs under a three-way filter
// type strip beside the "Smooth" box, and the response area above them.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxFilterDispPanel.h"

#include <memory>

class FX_LadderPnl : public FX_TablePnl
{
public:
    FX_LadderPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    ~FX_LadderPnl() override;

    void initialize() override;
    void updatePowerState() override;
    // Where the response curve goes (the area above the type strip).
    juce::Rectangle<int> getDisplayArea() const noexcept { return displayArea; }
    FxFilterDispPanel& getDisplay() noexcept { return *display; }

protected:
    void layoutExtras() override;
    void lateStart() override;

private:
    juce::Rectangle<int> displayArea;
    std::unique_ptr<FxFilterDispPanel> display;
};
