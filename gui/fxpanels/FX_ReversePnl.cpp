// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FX_ReversePnl.h"

// Passes its arguments on to the repeat's panel, with two strings for the reverse switch.
FX_ReversePnl::FX_ReversePnl (int id, juce::String title, juce::ValueTree tree, juce::UndoManager& undo, MasterData& m)
    : FX_RepeatPnl (id, title, tree, undo, m, { "reverse", "Controls the output volume." })
{
}
