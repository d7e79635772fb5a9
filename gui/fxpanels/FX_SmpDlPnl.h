// The simple delay's panel: the delay section alone, 262 px wide. Its N/T/D selector shows
// only while the unit is on and synced.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_DelayPnl.h"

class FX_SmpDlPnl : public FX_DelayPnl
{
public:
    FX_SmpDlPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    // The section's reset, and "N" as the synced character.
    void initialize() override;

protected:
    void attachExtras (juce::ValueTree&) override;
};
