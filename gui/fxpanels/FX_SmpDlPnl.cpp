// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_SmpDlPnl.h"

#include "gui/fxpanels/FxSelector.h"

// Sets up the delay panel as the delay section alone, with its character selector hidden while
// off, and adds its own tooltips and a reset that selects the first character.
FX_SmpDlPnl::FX_SmpDlPnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_DelayPnl (id, title, tree, undo, m, 262, {}, 0)
{
    characterHiddenWhileOff = true;
}

void FX_SmpDlPnl::attachExtras (juce::ValueTree& tree)
{
    // The base's binding has by now given number boxes their table tooltips, so the texts set
    // below replace those.
    FX_DelayPnl::attachExtras (tree);
    // This unit's ducker boxes say what their values do.
    if (auto* s = dynamic_cast<juce::Slider*> (findControl ("m")))
        s->setTooltip ("The higher this value, the ducking will occur at a lower threshold level.");
    if (auto* r = dynamic_cast<juce::Slider*> (findControl ("n")))
        r->setTooltip ("Sets the time it takes the ducking signal to return to initial value.");
}

void FX_SmpDlPnl::initialize()
{
    FX_DelayPnl::initialize();
    getCharSelector().select (0);
    followSync();
}
