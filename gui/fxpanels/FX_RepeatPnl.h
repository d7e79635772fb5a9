// The repeat's panel: a latching trigger in its box beside the Pan plate, the sync toggle
// and HP / LP boxes under them, and the Duration, Play Spd, Volume and Mix knobs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxTriggerBox.h"

class FX_RepeatPnl : public FX_TriggerBoxPnl
{
public:
    FX_RepeatPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_RepeatPnl() override;

    // Duration shows note values while "sync" is on.
    bool isRateSynced() const override;

protected:
    void layoutTriggerPanel (const fxlayout::TriggerBoxAreas&) override;

private:
    ZvShared<ZvCLAF_IconButton> iconLook;
};
