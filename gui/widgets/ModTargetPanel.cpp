// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/ModTargetPanel.h"

#include "gui/widgets/EditorServices.h"
#include "gui/widgets/ZvValueRead.h"
#include "model/MasterData.h"

// Holds the modulation slots of a control and keeps them in step with two shared values obtained
// from the editor. The constructor only fills the slots; linkToEditor() attaches the listeners
// once an editor is found, and can be called again until then. From there valueChanged() does the
// work: the refresh signal updates what the slots display, and the drag signal switches their
// outlines and lays the panel out again.
ModTargetPanel::ModTargetPanel (MasterData& data, juce::UndoManager& undo) : masterData (data), undoManager (undo)
{
    for (int i = 0; i < numSlots; ++i)
    {
        slots.push_back (std::make_unique<AsgmKnob> (*this, undoManager));
        addAndMakeVisible (*slots.back());
    }
}

ModTargetPanel::~ModTargetPanel()
{
    stopTimer();
    refreshValue.removeListener (this);
    dragValue.removeListener (this);
}

bool ModTargetPanel::anySlotHasSource() const
{
    for (auto& s : slots)
        if (s->hasSource())
            return true;
    return false;
}

void ModTargetPanel::refreshSlots()
{
    for (auto& s : slots)
        s->updateModTargetDisp();
}

void ModTargetPanel::linkSlots()
{
    for (auto& s : slots)
        s->tryLink();
}

bool ModTargetPanel::linkToEditor()
{
    // Runs on every call, even once linked, so the slots get another try whenever the panel is
    // shown or moved.
    linkSlots();

    if (linked)
        return true;

    // Hidden or not: a panel in a lane or rack that is not shown yet (the other lanes after
    // a restore) must still show its slots when a source is dragged once it is shown.
    auto* editor = findEditorServices (this);
    if (editor == nullptr)
        return false;

    linked = true;
    // Both values are pointed at their shared sources before the listeners are added, so the
    // switch itself causes no valueChanged().
    refreshValue.referTo (editor->getSlotRefreshValue());
    dragValue.referTo (editor->getSlotOutlineValue());
    refreshValue.addListener (this);
    dragValue.addListener (this);
    dragValue = 0.2; // wakes every listener of the outline signal
    refreshSlots();
    return true;
}

float ModTargetPanel::readModulationSum() const
{
    const float sum = modulationUnitKnob ? masterData.unitValues.read (displayKey) : masterData.fxValues.read (displayKey);
    return zvread::finiteIn (sum, -1.0e6f, 1.0e6f);
}

juce::String ModTargetPanel::getModRangeText (double, bool) const { return {}; }

void ModTargetPanel::setSlotOutlines (juce::Colour colour)
{
    for (auto& s : slots)
    {
        s->depthSlider.setColour (juce::Slider::textBoxOutlineColourId, colour);
        s->depthSlider.repaint();
    }
}

void ModTargetPanel::valueChanged (juce::Value& value)
{
    // A listener may be handed a copy of the Value, so the signals are told apart by source, not
    // by address.
    if (value.refersToSameSourceAs (refreshValue))
    {
        refreshSlots();
    }
    else if (value.refersToSameSourceAs (dragValue))
    {
        auto* editor = findEditorServices (this);
        slotsShown = editor != nullptr && editor->isModulationDragActive();
        // White at 60% opacity (0x99 of 0xff) during a drag, fully transparent otherwise.
        setSlotOutlines (juce::Colour (slotsShown ? 0x99ffffffu : 0x00000000u));
        resized();
    }
}
