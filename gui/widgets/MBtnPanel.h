// The modulatable on/off button: a toggle for a unit's switch with three modulation slots
// in a strip under it; a modulation source can switch the parameter, and the button's
// text colour shows the modulated state.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/widgets/ModTargetPanel.h"

class BtnBase : public juce::TextButton
{
public:
    BtnBase();

    // Text on and off take the "on" colour when (state + sum) is above one half.
    void setModulatedValue (float sum);

    // Momentary: on while the mouse holds it down, off on release (each a notified change,
    // so each is written through the binding); otherwise an ordinary toggle.
    void setMomentary (bool shouldBeMomentary);
    bool isMomentary() const noexcept { return momentary; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr juce::uint32 onTextColour = 0xffd83473;
    static constexpr juce::uint32 offTextColour = 0xff202020;

private:
    bool momentary = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BtnBase)
};

class MBtnPanel : public ModTargetPanel
{
public:
    MBtnPanel (MasterData& data, juce::UndoManager& undo, const juce::String& name, int unused = 0);
    ~MBtnPanel() override;

    void setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undo, const juce::String& id);
    void resetToDefault();

    bool isExpanded() const { return anySlotHasSource() || slotsShown; }

    void resized() override;
    void handleCommandMessage (int commandId) override;
    void enablementChanged() override;

    BtnBase button;

private:
    void timerCallback() override { button.setModulatedValue (readModulationSum()); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MBtnPanel)
};
