// The eight macros of the routing view: an editable name ("D_a".."D_h" of the master tree),
// a knob on the host parameter "A_a".."A_h", and the handle that drags the macro ("MA20100"..)
// onto a modulation slot. Twice a second the panel dims every macro no slot uses.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/looks/ZvCLAF_Knob2_flat.h"
#include "gui/looks/ZvCLAF_McrLabel.h"
#include "gui/looks/ZvSharedLooks.h"
#include "gui/widgets/ZvGuiBase.h"
#include "gui/widgets/ZvSliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MasterData;

// The drag handle of a modulation source: starts a drag described "MA" + the source id,
// tells the knobs a source is being dragged, and publishes the hovered source.
class SourceDragHandle : public juce::Component
{
public:
    SourceDragHandle (juce::Colour iconColour, juce::Colour backColour);

    void setDescription (const juce::String& d) { description = d; }
    const juce::String& getDescription() const noexcept { return description; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void signalDrag (bool active);
    juce::String description;
    juce::Colour iconColour, backColour;
    bool dragStarted = false;
};

class MacroUnit : public ZvGuiBase
{
public:
    static constexpr int firstId = 20100;
    static constexpr juce::uint32 nameColour = 0xffdddddd;

    MacroUnit (int macroId, juce::AudioProcessorValueTreeState& params, juce::ValueTree& masterTree, MasterData& model,
               juce::UndoManager& undo);
    ~MacroUnit() override;

    // Row 0..7 of a macro id (clamped), its host parameter, name property and default name.
    static int rowOf (int macroId) { return juce::jlimit (0, 7, macroId - firstId); }
    static juce::String parameterId (int macroId) { return juce::String ("A_") + (char) ('a' + rowOf (macroId)); }
    static juce::String nameProperty (int macroId) { return juce::String ("D_") + (char) ('a' + rowOf (macroId)); }
    static juce::String defaultName (int macroId) { return "Macro " + juce::String (rowOf (macroId) + 1); }

    void setActive (bool used);
    bool isActive() const noexcept { return active; }
    void resized() override;

    juce::Colour getHeaderColour() const;

    ZvShared<ZvCLAF_McrLabel> labelLook;
    ZvShared<ZvCLAF_Knob2_flat> knobLook;
    const int macroId;
    juce::Label name;
    juce::Slider knob;
    SourceDragHandle handle;
    juce::DrawablePath body, header;

private:
    bool active = false;
    juce::Colour headerBase;
    MasterData& model;
    std::unique_ptr<ZvSliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroUnit)
};

class MacroPanel : public ZvGuiBase,
                   private juce::Timer
{
public:
    static constexpr int numMacros = 8;
    static constexpr int scanMs = 500;

    MacroPanel (juce::AudioProcessorValueTreeState& params, juce::ValueTree& masterTree, MasterData& model,
                juce::UndoManager& undo);
    ~MacroPanel() override;

    void resized() override;

    // used[k] = 1 for every macro k that a unit panel below root uses (as the panel's own
    // collectUsedMacros tells) or a knob outside the unit panels names in a slot.
    static void collectUsedMacros (const juce::Component& root, int used[numMacros]);
    // One usage scan now (what the timer does every 500 ms).
    void scanUsage();
    // Where the scan looks; by default the main panel that holds this one.
    void setScanRoot (juce::Component* root) { scanRoot = root; }

    MacroUnit& unit (int i) { return *units[(size_t) juce::jlimit (0, numMacros - 1, i)]; }

private:
    void timerCallback() override { scanUsage(); }
    juce::Component* findScanRoot() const;

    std::array<std::unique_ptr<MacroUnit>, numMacros> units;
    MasterData& model;
    juce::Component::SafePointer<juce::Component> scanRoot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroPanel)
};
