// What the modulatable knob and button panels share: the three slots, the display key of
// their modulation sum, the link to the editor's refresh and slot-outline signals, and the
// slots shown as drop targets while a source is dragged.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/widgets/AsgmKnob.h"

#include <memory>
#include <vector>

class MasterData;

class ModTargetPanel : public ZvGuiBase,
                       public juce::Timer,
                       public juce::Value::Listener
{
public:
    static constexpr int numSlots = 3;
    static constexpr int liveTimerMs = 60;
    static constexpr int refreshCommand = 1000;

    ModTargetPanel (MasterData& data, juce::UndoManager& undo);
    ~ModTargetPanel() override;

    AsgmKnob& slot (int index) { return *slots[(size_t) index]; }
    bool anySlotHasSource() const;
    void refreshSlots();

    // Links the refresh and slot-outline signals of the editor (when inside one, shown or not).
    bool linkToEditor();
    bool isLinked() const noexcept { return linked; }
    bool areSlotsShown() const noexcept { return slotsShown; }

    // The modulation sum of this control as the engines last published it; 0 when absent.
    float readModulationSum() const;

    // The range text of a slot's bubble; empty for controls that have no value range.
    virtual juce::String getModRangeText (double depth, bool bipolar) const;
    bool isModulationUnitKnob() const noexcept { return modulationUnitKnob; }

    int displayKey = 1000;

protected:
    void valueChanged (juce::Value&) override;
    // Shown or moved into the editor: link now rather than wait for the delayed link.
    void visibilityChanged() override { linkToEditor(); }
    void parentHierarchyChanged() override { linkToEditor(); }
    void setSlotOutlines (juce::Colour colour);
    void linkSlots();

    MasterData& masterData;
    juce::UndoManager& undoManager;
    std::vector<std::unique_ptr<AsgmKnob>> slots;
    bool modulationUnitKnob = true;
    bool slotsShown = false;
    bool linked = false;
    juce::Value refreshValue, dragValue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModTargetPanel)
};
