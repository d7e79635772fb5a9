// The panels of the chorus, tri-chorus, flanger, BBP flanger, phaser, vibrato and pulse-mod
// units (card, selector strip and two knob rows) and of the envelope shaper and Haas units
// (the narrow knob column).
// Each is its control table; the frame does the rest.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/fxpanels/FX_TablePnl.h"

class FX_ChorusPnl : public FX_TablePnl
{
public:
    FX_ChorusPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_PhaserPnl : public FX_TablePnl
{
public:
    FX_PhaserPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_BbpFlangerPnl : public FX_TablePnl
{
public:
    FX_BbpFlangerPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_FlangerPnl : public FX_TablePnl
{
public:
    FX_FlangerPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_TriChorusPnl : public FX_TablePnl
{
public:
    FX_TriChorusPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_VibratoPnl : public FX_TablePnl
{
public:
    FX_VibratoPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_PlsMdPnl : public FX_TablePnl
{
public:
    FX_PlsMdPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
    void initialize() override;
};

class FX_EnvShprPnl : public FX_TablePnl
{
public:
    FX_EnvShprPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};

class FX_HaasPnl : public FX_TablePnl
{
public:
    FX_HaasPnl (int unitId, juce::String title, juce::ValueTree unitTree, juce::UndoManager&, MasterData&);
};
