// The filter delay's panel: the delay section with a side column of the delay filter's
// "Freq" and "Width" knobs under the box of its response display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_DelayPnl.h"

class FX_FltDlPnl : public FX_DelayPnl
{
public:
    FX_FltDlPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    // The response display's box in the side column.
    juce::Rectangle<int> getDisplayArea() const noexcept { return displayArea; }

protected:
    void layoutColumn (juce::Rectangle<int> column, juce::Path& background) override;

private:
    juce::Rectangle<int> displayArea;
};
