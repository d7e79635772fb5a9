// The dual comb's panel: its control table (the two delays read their comb's "Long" range
// switch whenever the text is formed) and the toggle row in the strip's place.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

class FX_DualCombPnl : public FX_TablePnl
{
public:
    FX_DualCombPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    ~FX_DualCombPnl() override;

private:
    bool isLong (const char* toggleProperty) const;

    ZvShared<ZvCLAF_IconButton> iconLook;
    ZvShared<ZvCLAF_TxtButton> textLook;
};
