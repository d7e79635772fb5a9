// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_RvrbPnl.h"

// Builds a 200-px table panel from the reverb family's shared rows and lays that section out anew
// on each resize.
FX_RvrbPnl::FX_RvrbPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_TablePnl (id, title, tree, undo, m, 200, fxlayout::reverbSectionRows ("h", "i", "j"))
{
}

void FX_RvrbPnl::layoutExtras()
{
    if (isFolded())
        return;
    areas = fxlayout::reverbSection (getBodyArea().reduced (theme->unitMargin), theme->unitRowHeight,
                                     theme->displayCornerRadius);
    // Replaces the paths that layoutSlots() has just set, so it must run after it.
    getCardPath().setPath (areas.background);
    getLabelPath().setPath (areas.captions);
    fxlayout::placeReverbSection (*this, areas, "h", "i", "j");
}
