// The narrow effect panels of one knob column: utility, limiter and ring modulator (three
// stacked knobs) and bass mono (a knob in each half). Each is its control table.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

class FX_UtilPnl : public FX_TablePnl
{
public:
    FX_UtilPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_LimiterPnl : public FX_TablePnl
{
public:
    FX_LimiterPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_RingPnl : public FX_TablePnl
{
public:
    FX_RingPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_BassMonoPnl : public FX_TablePnl
{
public:
    FX_BassMonoPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};
