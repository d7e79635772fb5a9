// The tape delay's panel: the delay section with a side column of the tape's wow and
// flutter knobs under the animated wow/flutter display.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_DelayPnl.h"
#include "gui/fxpanels/FX_WowFlutterPnl.h"

class FX_TapeDlPnl : public FX_DelayPnl
{
public:
    FX_TapeDlPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    void updatePowerState() override;
    void powerToggled() override;
    WowFlutterDispPanel& getDisplay() noexcept { return display; }

protected:
    void layoutColumn (juce::Rectangle<int> column, juce::Path& background) override;

private:
    WowFlutterDispPanel display;
};
