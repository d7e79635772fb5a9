// The reverse's panel: the repeat's box around its reverse switch.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_RepeatPnl.h"

class FX_ReversePnl : public FX_RepeatPnl
{
public:
    FX_ReversePnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};
