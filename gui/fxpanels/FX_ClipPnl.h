// The clipper's panel: a column of four clip modes, the chosen mode's transfer curve over
// centre axes, Drive / Gain / Mix and an HP / LP strip.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"
#include "gui/fxpanels/FxSelector.h"

// The clip modes "1" to "4", stacked; a click redraws the owning panel's curve.
struct ClipModeButton : FxSelector
{
    explicit ClipModeButton (int unitId = 0);
    const int unitId; // kept with the selector, not read
};

class FX_ClipPnl : public FX_TablePnl
{
public:
    FX_ClipPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void initialize() override;
    void updatePowerState() override;
    void powerToggled() override;

    // Rebuilds the curve of the selected mode; while the panel cannot draw (no room, or
    // disabled) it keeps the old curve and has one retry pending 800 ms later.
    void createShapePath();

    // The shape of mode 0..3 at input u.
    static float shape (int mode, float u);

    juce::DrawablePath& getCurve() noexcept { return curve; }
    juce::DrawablePath& getAxes() noexcept { return axes; }
    juce::Rectangle<float> getCurveArea() const noexcept { return curveArea; }
    bool isRetryPending() const noexcept { return retryPending; }
    int getRetriesScheduled() const noexcept { return retriesScheduled; }

protected:
    void layoutExtras() override;

private:
    juce::DrawablePath axes, curve;
    juce::Rectangle<float> curveArea;
    bool retryPending = false;
    int retriesScheduled = 0;
};
