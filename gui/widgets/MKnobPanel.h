// The modulatable knob: a rotary knob for a unit parameter's base value with its name and
// the live arc of the modulated position, and its three modulation slots beside it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/tables/SharedTable.h"
#include "gui/looks/ZvCLAF_Knob.h"
#include "gui/widgets/ModTargetPanel.h"

class KnobBase : public juce::Slider
{
public:
    KnobBase();
    ~KnobBase() override;

    // Redraws the arc from the knob's value to value + the shaped sum, within 0..1.
    void setModulatedValue (float sum);

    // The arc's centre line (empty when the modulated position equals the value) and its
    // angles in radians clockwise from 12 o'clock.
    const juce::Path& getModulationArc() const noexcept { return modArcCentre; }
    juce::Range<float> getModulationArcAngles() const noexcept { return modArcAngles; }

    static constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
    static constexpr float angleSpan = juce::MathConstants<float>::pi * 1.5f;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

private:
    void rebuildPaths();

    SharedTablePtr sharedTable;
    ZvShared<ZvCLAF_Base> baseLook;
    ZvShared<ZvCLAF_Knob> knobLook;
    juce::DrawablePath nameText, track, modArc;
    juce::Path outerDisc, innerDisc, modArcCentre;
    juce::ColourGradient innerGradient;
    juce::Point<float> centre;
    float radius = 0.0f;
    juce::Range<float> modArcAngles;
    const float nameTextSize = 10.5f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KnobBase)
};

class MKnobPanel : public ModTargetPanel
{
public:
    MKnobPanel (MasterData& data, juce::UndoManager& undo, const juce::String& name, int unused = 0);
    ~MKnobPanel() override;

    void setAttachment (juce::ValueTree& unitTree, juce::UndoManager* undo, const juce::String& id, float defaultValue,
                        juce::NormalisableRange<double> range, bool modUnitKnob);
    void resetToDefault();
    // used[k] = 1 for every macro k (0..7) a slot names.
    void markUsedMacros (int used[8]) const;
    juce::String getModRangeText (double depth, bool bipolar) const override;

    bool isExpanded() const { return anySlotHasSource() || slotsShown; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void handleCommandMessage (int commandId) override;
    void enablementChanged() override;

    KnobBase knob;

private:
    void timerCallback() override;
    bool panelAndParentEnabled() const;

    juce::String prefix;
    juce::DrawablePath sideBars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MKnobPanel)
};
