// The panel of the biquad filter unit: Cutoff, Q and Gain knobs under a seven-way filter
// type strip and the response area. Gain is shown only for the shelf and bell types.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxFilterDispPanel.h"
#include "gui/fxpanels/FxSelector.h"

#include <memory>

// Filter type LP, BP, HP, NOTCH, LO, BELL, HI; after each sync it tells its biquad panel
// which type is current, so the Gain knob follows undo, presets and state loads too.
struct BiquadModeButton : FxSelector
{
    BiquadModeButton();
};

class FX_BiquadPnl : public FX_TablePnl
{
public:
    FX_BiquadPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_BiquadPnl() override;

    void initialize() override;
    void updatePowerState() override;

    // Shows the Gain knob exactly for the types that use a gain (above NOTCH).
    void showGainFor (int type);
    BiquadModeButton& getModeSelector() const;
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
