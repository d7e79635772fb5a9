// The overdrive/distortion panel: a tone box with LO / MID / HI gain boxes, the OD / Dist /
// Satu character strip under it, and Drive / Gain / Mix at the bottom.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

class OdModeButton;

class FX_OdDistPnl : public FX_TablePnl
{
public:
    FX_OdDistPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void initialize() override;
    OdModeButton& getModeSelector() const;
    // The tone box less 1 px all round.
    juce::Rectangle<float> getDisplayArea() const noexcept { return displayArea; }

protected:
    void layoutExtras() override;

private:
    juce::Rectangle<float> displayArea;
};
