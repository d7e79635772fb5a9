// The filter delay's panel: the delay section with a side column of the delay filter's
// "Freq" and "Width" knobs under the box of its response display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_DelayPnl.h"
#include "gui/fxpanels/FxFilterDispPanel.h"

#include <memory>

class FX_FltDlPnl : public FX_DelayPnl
{
public:
    FX_FltDlPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_FltDlPnl() override;

    void updatePowerState() override;
    FxFilterDispPanel& getDisplay() noexcept { return *display; }

    // The response display's box in the side column.
    juce::Rectangle<int> getDisplayArea() const noexcept { return displayArea; }

protected:
    void layoutColumn (juce::Rectangle<int> column, juce::Path& background) override;
    void lateStart() override;

private:
    juce::Rectangle<int> displayArea;
    std::unique_ptr<FxFilterDispPanel> display;
};
