// The gate and compressor panels: Thresh and Ratio knobs that drive the transfer-curve
// display, attack and release boxes (and, on the compressor, OutGain, Mix and Makeup).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/DynamicsDisplay.h"
#include "gui/fxpanels/FX_TablePnl.h"

#include <memory>

// What the two panels share: the display follows Thresh ("b") and Ratio ("c") at once,
// shows and hides with the power, and is redrawn after the editor re-syncs, a while after
// the panel appears and shortly after it is enabled again.
class FX_DynamicsPnl : public FX_TablePnl
{
public:
    void updatePowerState() override;
    void powerToggled() override;

    // Redraws the curve from the Thresh and Ratio knobs.
    void refreshDisplay();
    DynamicsDispPanel& getDisplay() noexcept { return *display; }

protected:
    FX_DynamicsPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&, int width,
                    PanelContent content, std::unique_ptr<DynamicsDispPanel> display, int firstRefreshMs);

    void attachExtras (juce::ValueTree&) override { refreshDisplay(); }
    void visibilityChanged() override;
    void enablementChanged() override;
    // Places the display in the display area (its bounds: the area rounded, 1 px in).
    void placeDisplay (juce::Rectangle<float> displayArea);
    void refreshLater (int ms);

private:
    std::unique_ptr<DynamicsDispPanel> display;
};

class FX_GatePnl : public FX_DynamicsPnl
{
public:
    FX_GatePnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

protected:
    void layoutExtras() override;
};

class FX_CompPnl : public FX_DynamicsPnl
{
public:
    FX_CompPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_CompPnl() override;

protected:
    void visibilityChanged() override;
    void layoutExtras() override;

private:
    ZvShared<ZvCLAF_DirButton> dirLook;
};
