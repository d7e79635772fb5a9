// The mod delay's panel: the delay section with a modulation column (Rate with its own
// sync, Depth, Stereo, the LFO wave and the Time / Amp target) under a "MODULATION" heading.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_DelayPnl.h"

class ModTypButton;

class FX_ModDlPnl : public FX_DelayPnl
{
public:
    FX_ModDlPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_ModDlPnl() override;

    void updatePowerState() override;

    // Whether the LFO rate follows the host tempo ("t").
    bool isModRateSynced() const;
    ModTypButton& getTargetSelector() const;
    juce::DrawablePath& getHeading() noexcept { return heading; }

protected:
    void layoutColumn (juce::Rectangle<int> column, juce::Path& background) override;

private:
    juce::DrawablePath heading;
};
