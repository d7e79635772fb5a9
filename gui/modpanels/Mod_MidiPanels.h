// The MIDI source panels: note (root and range), velocity, and controller (cc); each
// shows its source's live value as a bar, and note and CC have the "Bi" toggle.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/SharedTable.h"
#include "gui/modpanels/ModDisplays.h"
#include "gui/modpanels/Mod_ContentPanel.h"

class Mod_MidiPanelBase : public Mod_ContentPanel
{
public:
    static constexpr int width = 89;

    enum class Kind
    {
        note,
        velocity,
        cc
    };

    Mod_MidiPanelBase (Kind kind, int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                       MasterData& model);
    ~Mod_MidiPanelBase() override;

    void resized() override;
    void initialize() override;
    void setAttaches (juce::ValueTree& tree) override;
    void updatePowerState() override;

    static const PanelContent& table (Kind kind);

    MidiValPanel display;
    // Note: "root" (c) and "range" (d); CC: "cc" (c); velocity: none.
    juce::OwnedArray<juce::Slider> boxes;

private:
    const Kind kind;
    ZvShared<ZvCLAF_Numbox2> numboxLook;
    SharedTablePtr noteNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_MidiPanelBase)
};

class Mod_MidiNotePanel : public Mod_MidiPanelBase
{
public:
    Mod_MidiNotePanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                       MasterData& model)
        : Mod_MidiPanelBase (Kind::note, unitId, title, unitTree, undo, model)
    {
    }
};

class Mod_MidiVelPanel : public Mod_MidiPanelBase
{
public:
    Mod_MidiVelPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                      MasterData& model)
        : Mod_MidiPanelBase (Kind::velocity, unitId, title, unitTree, undo, model)
    {
    }
};

class Mod_MidiCcPanel : public Mod_MidiPanelBase
{
public:
    Mod_MidiCcPanel (int unitId, juce::String title, juce::ValueTree& unitTree, juce::UndoManager& undo,
                     MasterData& model)
        : Mod_MidiPanelBase (Kind::cc, unitId, title, unitTree, undo, model)
    {
    }
};
