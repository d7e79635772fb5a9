// Binding a widget to one property of a unit tree through the undo manager: a missing
// property is created with the default outside the undo history, then the widget's value
// refers to the property, so every user edit is one undoable change and every tree
// change (undo, redo, preset load) moves the widget. Plus the common widget set-ups.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZvGuiBase;

// Writes the default when the valid tree lacks the property; listeners hear it at once.
void createPropertyIfMissing (juce::ValueTree& tree, const juce::Identifier& id, const juce::var& defaultValue);

void bindSliderToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                           float defaultValue, juce::NormalisableRange<double> range, juce::Slider& slider);
// The default is stored as the integer 0 or 1; the button later writes true or false.
void bindButtonToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                           bool defaultValue, juce::Button& button);
void bindComboToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                          int defaultValue, juce::ComboBox& combo);
// The label shows the property (the default while it is missing) and writes only what the
// user types, each edit one undo step; it never writes the property on its own.
void bindLabelTextToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                              const juce::String& defaultValue, juce::Label& label);

void attachSliderToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::String& name,
                             float defaultValue, juce::NormalisableRange<double> range, juce::Slider& slider);
void attachButtonToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::String& name,
                             bool defaultValue, juce::Button& button);

// A rotary knob in the common form: visible child of parent, named, 1.25 pi .. 2.75 pi,
// range 0..1, no text box, the three colours, "fontface" Medium at fontSize.
void setupKnobSlider (juce::Slider& slider, const juce::String& name, juce::Colour textColour,
                      juce::Colour thumbColour, juce::Colour outlineColour, float fontSize, juce::Component& parent);

// A text button in the common form: visible child of parent, "fnth" and "cnr", its four colours.
void setupTextButton (juce::TextButton& button, const juce::String& text, bool clickingTogglesState,
                      float fontHeight, float cornerSize, int radioGroupId, juce::Colour buttonOn,
                      juce::Colour buttonOff, juce::Colour textOn, juce::Colour textOff,
                      const juce::String& tooltip, ZvGuiBase& parent);
