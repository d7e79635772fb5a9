// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/ZvBinding.h"

#include "gui/widgets/ZvGuiBase.h"

#include <cmath>

void createPropertyIfMissing (juce::ValueTree& tree, const juce::Identifier& id, const juce::var& defaultValue)
{
    // No undo manager: opening a panel must never become a step of the history.
    if (tree.isValid() && ! tree.hasProperty (id))
        tree.setProperty (id, defaultValue, nullptr);
}

namespace
{
// A NaN never equals itself: a slider sharing a property with it would write it back on
// every change message, each write a new message and undo step, for ever. The guard sets
// the default in its place the moment one arrives (outside the history, like a load's
// repair); it lives in the slider's properties, so it goes with the slider or its next binding.
struct NonFiniteGuard : juce::ReferenceCountedObject, juce::ValueTree::Listener
{
    NonFiniteGuard (const juce::ValueTree& t, const juce::Identifier& i, double d) : tree (t), id (i), fallback (d)
    {
        tree.addListener (this);
    }
    ~NonFiniteGuard() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        if (property == id && changed == tree && ! std::isfinite ((double) changed.getProperty (id)))
            changed.setProperty (id, fallback, nullptr);
    }

    juce::ValueTree tree;
    juce::Identifier id;
    double fallback;
};
} // namespace

void bindSliderToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                           float defaultValue, juce::NormalisableRange<double> range, juce::Slider& slider)
{
    // A stored NaN or infinity (a damaged state) would reach the slider's drawing and its
    // int conversions: it reads as the default, written outside the history like one.
    if (tree.isValid() && tree.hasProperty (id) && ! std::isfinite ((double) tree.getProperty (id)))
        tree.setProperty (id, (double) defaultValue, nullptr);

    createPropertyIfMissing (tree, id, (double) defaultValue);
    // A stepped slider snaps what it is given and writes the snapped value back: done here,
    // outside the history, so opening a panel leaves no undo step (a default off the grid,
    // such as Tune's 0.5, is stored as its nearest position).
    if (tree.isValid() && range.interval > 0.0)
    {
        const double stored = tree.getProperty (id);
        const double snapped = range.snapToLegalValue (stored);
        if (snapped != stored)
            tree.setProperty (id, snapped, nullptr);
    }
    slider.setNormalisableRange (range);
    slider.getProperties().set ("zvFiniteGuard", tree.isValid() ? juce::var (new NonFiniteGuard (tree, id, defaultValue))
                                                                : juce::var());
    slider.getValueObject().referTo (tree.getPropertyAsValue (id, undo));
    slider.setDoubleClickReturnValue (true, (double) defaultValue, juce::ModifierKeys::altModifier);
}

void bindButtonToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                           bool defaultValue, juce::Button& button)
{
    createPropertyIfMissing (tree, id, defaultValue ? 1 : 0);
    button.getToggleStateValue().referTo (tree.getPropertyAsValue (id, undo));
}

void bindComboToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                          int defaultValue, juce::ComboBox& combo)
{
    createPropertyIfMissing (tree, id, defaultValue);
    combo.getSelectedIdAsValue().referTo (tree.getPropertyAsValue (id, undo));
    combo.setSelectedId ((int) tree.getProperty (id, defaultValue), juce::sendNotificationSync);
}

namespace
{
// A label sharing its text value with the property would write its own text back when the
// property goes away (a loaded state that does not name it): an empty text, through the
// undo manager. So the label only shows the property, and only the user's typing is
// written. A property that disappears shows the default at once and is created again with
// it (outside the history, like any missing property) once the change has run its course.
// It lives in the label's properties, so it goes with the label or its next binding.
struct LabelTextLink : juce::ReferenceCountedObject, juce::ValueTree::Listener, juce::AsyncUpdater
{
    LabelTextLink (const juce::ValueTree& t, juce::UndoManager* u, const juce::Identifier& i, const juce::String& d,
                   juce::Label& l)
        : tree (t), undo (u), id (i), fallback (d), label (l)
    {
        tree.addListener (this);
    }
    ~LabelTextLink() override
    {
        cancelPendingUpdate();
        tree.removeListener (this);
    }

    void show()
    {
        label.setText (tree.hasProperty (id) ? tree.getProperty (id).toString() : fallback, juce::dontSendNotification);
    }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        if (property != id || changed != tree)
            return;
        show();
        if (! tree.hasProperty (id))
            triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        createPropertyIfMissing (tree, id, fallback);
        show();
    }

    // The user's edit: a step of its own.
    void textEdited()
    {
        const auto text = label.getText();
        if (! tree.isValid() || (tree.hasProperty (id) && tree.getProperty (id).toString() == text))
            return;
        if (undo != nullptr)
            undo->beginNewTransaction();
        tree.setProperty (id, text, undo);
    }

    juce::ValueTree tree;
    juce::UndoManager* undo;
    juce::Identifier id;
    juce::String fallback;
    juce::Label& label;
};
} // namespace

void bindLabelTextToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::Identifier& id,
                              const juce::String& defaultValue, juce::Label& label)
{
    createPropertyIfMissing (tree, id, defaultValue);
    juce::ReferenceCountedObjectPtr<LabelTextLink> link (new LabelTextLink (tree, undo, id, defaultValue, label));
    label.onTextChange = [raw = link.get()] { raw->textEdited(); };
    label.getProperties().set ("zvTextLink", link.get());
    link->show();
}

void attachSliderToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::String& name,
                             float defaultValue, juce::NormalisableRange<double> range, juce::Slider& slider)
{
    bindSliderToProperty (tree, undo, juce::Identifier (name), defaultValue, range, slider);
}

void attachButtonToProperty (juce::ValueTree& tree, juce::UndoManager* undo, const juce::String& name,
                             bool defaultValue, juce::Button& button)
{
    bindButtonToProperty (tree, undo, juce::Identifier (name), defaultValue, button);
}

void setupKnobSlider (juce::Slider& slider, const juce::String& name, juce::Colour textColour,
                      juce::Colour thumbColour, juce::Colour outlineColour, float fontSize, juce::Component& parent)
{
    parent.addAndMakeVisible (slider);
    slider.setName (name);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.getProperties().set ("fontface", "Medium");
    slider.getProperties().set ("fontsize", (double) fontSize);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 20);
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setColour (juce::Slider::textBoxOutlineColourId, outlineColour);
    slider.setColour (juce::Slider::textBoxTextColourId, textColour);
    slider.setColour (juce::Slider::thumbColourId, thumbColour);
}

void setupTextButton (juce::TextButton& button, const juce::String& text, bool clickingTogglesState,
                      float fontHeight, float cornerSize, int radioGroupId, juce::Colour buttonOn,
                      juce::Colour buttonOff, juce::Colour textOn, juce::Colour textOff,
                      const juce::String& tooltip, ZvGuiBase& parent)
{
    parent.addAndMakeVisible (button);
    button.setButtonText (text);
    button.setClickingTogglesState (clickingTogglesState);
    button.getProperties().set ("fnth", fontHeight);
    button.getProperties().set ("cnr", cornerSize);
    button.setTooltip (tooltip);

    if (radioGroupId > 0)
        button.setRadioGroupId (radioGroupId);

    button.setColour (juce::TextButton::buttonOnColourId, buttonOn);
    button.setColour (juce::TextButton::buttonColourId, buttonOff);
    button.setColour (juce::TextButton::textColourOnId, textOn);
    button.setColour (juce::TextButton::textColourOffId, textOff);
}
