// The reverb's panel: the reverb family's section alone (ducker box, Gain strip, two knob rows).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FxReverbSection.h"

class FX_RvrbPnl : public FX_TablePnl
{
public:
    FX_RvrbPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);

    const fxlayout::ReverbSectionAreas& getAreas() const noexcept { return areas; }

protected:
    void layoutExtras() override;

private:
    fxlayout::ReverbSectionAreas areas;
};
