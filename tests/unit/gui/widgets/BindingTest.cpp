// Binding widgets to unit properties: defaults outside the undo history, one undo step
// per user edit, return to the default, stored types.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/ZvBinding.h"
#include "gui/widgets/ZvGuiBase.h"
#include "gui/widgets/ZvValueRead.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Binds JUCE sliders, buttons, a combo box and labels to properties of a ValueTree and checks both
// directions of the link. A widget edit lands in the tree at once and, made through userEdit,
// forms one undo step; a change in the tree reaches the widget through the message loop, which is
// why the widget checks wait for zvtest::pump first. Creating a missing property or replacing an
// unusable stored value while binding stays out of the undo history. The remaining tests cover the
// set-up helpers and the reading of stored values as ids and finite numbers.
struct BindingFixture : ::testing::Test
{
    juce::UndoManager undo;
    juce::ValueTree unit { "F10100" };

    // A user edit as the editor makes it: a new transaction, then the change.
    template <typename Edit>
    void userEdit (Edit&& edit)
    {
        // Without this call the change would join the previous transaction, and one undo would
        // take back both.
        undo.beginNewTransaction();
        edit();
    }
};
} // namespace

TEST_F (BindingFixture, MissingPropertiesAreCreatedWithTheirDefaultAndStoredTypeOutsideTheHistory)
{
    juce::Slider slider;
    juce::TextButton offButton, onButton;
    juce::ComboBox combo;
    juce::Label label;
    combo.addItem ("one", 1);
    // Id 3 is the second item, so a binding that mixed up ids and positions would show.
    combo.addItem ("three", 3);

    struct Listener : juce::ValueTree::Listener
    {
        juce::StringArray heard;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { heard.add (id.toString()); }
    } listener;
    unit.addListener (&listener);

    bindSliderToProperty (unit, &undo, "c0", 0.25f, { 0.0, 1.0 }, slider);
    attachButtonToProperty (unit, &undo, "a", false, offButton);
    bindButtonToProperty (unit, &undo, "b", true, onButton);
    bindComboToProperty (unit, &undo, "d", 3, combo);
    bindLabelTextToProperty (unit, &undo, "n", "Macro 1", label);
    zvtest::pump (20);

    struct Case { const char* id; juce::var expected; bool isDouble, isInt, isString; };
    const Case cases[] = {
        { "c0", 0.25, true, false, false },
        { "a", 0, false, true, false },
        { "b", 1, false, true, false },
        { "d", 3, false, true, false },
        { "n", "Macro 1", false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto v = unit.getProperty (c.id);
        EXPECT_EQ (v, c.expected);
        // Equality between vars converts types, so 0 would also equal false or 0.0; the type has
        // to be checked on its own.
        EXPECT_EQ (v.isDouble(), c.isDouble);
        EXPECT_EQ (v.isInt(), c.isInt);
        EXPECT_EQ (v.isString(), c.isString);
    }

    // One entry for each property, in binding order: nothing was written a second time while the
    // messages ran.
    EXPECT_EQ (listener.heard, juce::StringArray ({ "c0", "a", "b", "d", "n" })); // heard at once
    EXPECT_FALSE (undo.canUndo());
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);
    EXPECT_FALSE (offButton.getToggleState());
    EXPECT_TRUE (onButton.getToggleState());
    EXPECT_EQ (combo.getSelectedId(), 3);
    EXPECT_EQ (label.getText(), "Macro 1");

    // A toggle afterwards stores a boolean, as one undoable step.
    userEdit ([&] { offButton.setToggleState (true, juce::sendNotificationSync); });
    // The property was created as the integer 0 and now holds a bool, so code that reads it must
    // cope with both.
    EXPECT_TRUE (unit.getProperty ("a").isBool());
    EXPECT_TRUE (undo.canUndo());
    unit.removeListener (&listener);
}

TEST_F (BindingFixture, ExistingValuesAreKeptAndAnInvalidTreeGetsNothing)
{
    // Written without the undo manager, so a step found in the history below could only come from
    // binding.
    unit.setProperty ("c0", 0.8, nullptr);
    unit.setProperty ("a", true, nullptr);
    unit.setProperty ("n", "Keep", nullptr);

    juce::Slider slider;
    juce::TextButton button;
    juce::Label label;
    bindSliderToProperty (unit, &undo, "c0", 0.1f, { 0.0, 1.0 }, slider);
    bindButtonToProperty (unit, &undo, "a", false, button);
    bindLabelTextToProperty (unit, &undo, "n", "Default", label);
    zvtest::pump (20);

    EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c0"), 0.8);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.8);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (label.getText(), "Keep");
    EXPECT_FALSE (undo.canUndo());

    juce::ValueTree none;
    juce::Slider other;
    bindSliderToProperty (none, &undo, "c0", 0.5f, { 0.0, 1.0 }, other);
    EXPECT_EQ (none.getNumProperties(), 0);
}

TEST_F (BindingFixture, AUserChangeIsOneUndoStepAndTreeChangesMoveTheWidget)
{
    juce::Slider slider;
    bindSliderToProperty (unit, &undo, "c0", 0.25f, { 0.0, 1.0 }, slider);

    userEdit ([&] { slider.setValue (0.7, juce::sendNotificationSync); });
    EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c0"), 0.7);

    EXPECT_TRUE (undo.undo());
    EXPECT_FALSE (undo.canUndo()); // the creation of the property was never a step
    EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c0"), 0.25);
    zvtest::pump (20);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);

    // Redo works only while no new action has been recorded, so this also shows that the slider,
    // when it followed the undo, wrote nothing back.
    EXPECT_TRUE (undo.redo());
    zvtest::pump (20);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.7);
}

TEST_F (BindingFixture, DoubleClickAndAltClickReturnToTheDefault)
{
    struct Case { const char* name; juce::ModifierKeys mods; int clicks; };
    const Case cases[] = {
        { "double click", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2 },
        { "alt click", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree tree ("F10100");
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, 40, 40);
        bindSliderToProperty (tree, &undo, "c0", 0.3f, { 0.0, 1.0 }, slider);
        userEdit ([&] { slider.setValue (0.9, juce::sendNotificationSync); });
        ASSERT_DOUBLE_EQ ((double) tree.getProperty ("c0"), 0.9);

        // Separates the return from the edit to 0.9; in one transaction the undo below would skip
        // 0.9 and go back to the default.
        undo.beginNewTransaction();
        const auto e = zvtest::mouseAt (slider, { 20.0f, 20.0f }, c.mods, c.clicks);
        if (c.clicks == 2)
            slider.mouseDoubleClick (e);
        else
            slider.mouseDown (e);
        slider.mouseUp (e);

        // The default is passed as a float, and 0.3f widened to double is about 0.300000012, hence
        // the tolerance; the 0.25f used elsewhere is exact.
        EXPECT_NEAR ((double) tree.getProperty ("c0"), 0.3, 1e-6);
        EXPECT_NEAR (slider.getValue(), 0.3, 1e-6);
        EXPECT_TRUE (undo.undo()); // the return is itself undoable
        EXPECT_NEAR ((double) tree.getProperty ("c0"), 0.9, 1e-6);
        // The undo manager is shared by both cases while each has its own tree, so the history is
        // emptied between them.
        undo.clearUndoHistory();
    }
}

TEST (WidgetSetup, KnobAndTextButtonSetUps)
{
    ZvGuiBase parent;
    juce::Slider knob;
    setupKnobSlider (knob, "Rate", juce::Colour (0xffd0d0d0), juce::Colour (0xff909090), juce::Colour (0xff707070), 12.0f, parent);
    EXPECT_EQ (knob.getParentComponent(), &parent);
    EXPECT_TRUE (knob.isVisible());
    EXPECT_EQ (knob.getName(), "Rate");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getProperties()["fontface"].toString(), "Medium");
    EXPECT_DOUBLE_EQ ((double) knob.getProperties()["fontsize"], 12.0);
    const auto rotary = knob.getRotaryParameters();
    // Angles run clockwise from the top: 1.25 pi is 225 degrees, lower left, and 2.75 pi is 495,
    // the same as 135, lower right. The sweep is 270 degrees with the gap at the bottom.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xffd0d0d0u);
    EXPECT_EQ (knob.findColour (juce::Slider::thumbColourId).getARGB(), 0xff909090u);
    EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xff707070u);

    juce::TextButton button;
    // The arguments after the text go to the toggle behaviour, the "fnth" and "cnr" properties and
    // the radio group; of the four colours, the third becomes the text colour of the on state.
    setupTextButton (button, "TRIG", true, 12.0f, 2.0f, 0, juce::Colour (0x00ffffff), juce::Colour (0x00ffffff),
                     juce::Colour (0xffd83473), juce::Colour (0xff202020), "Fire", parent);
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.getButtonText(), "TRIG");
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_EQ (button.getRadioGroupId(), 0);
    EXPECT_DOUBLE_EQ ((double) button.getProperties()["fnth"], 12.0);
    EXPECT_DOUBLE_EQ ((double) button.getProperties()["cnr"], 2.0);
    EXPECT_EQ (button.getTooltip(), "Fire");
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xffd83473u);
}

TEST_F (BindingFixture, NonFiniteStoredValuesBindAsTheDefaultOutsideTheHistory)
{
    struct Case { const char* id; juce::var stored; double expected; };
    // The text "nan" belongs here because JUCE reads it as a NaN when it is converted to a number;
    // 0.6 shows that a finite value survives.
    const Case cases[] = {
        { "h10", std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { "h11", std::numeric_limits<double>::infinity(), 0.0 },
        { "h12", "nan", 0.0 },
        { "h13", 0.6, 0.6 },
    };
    for (const auto& c : cases)
    {
        unit.setProperty (c.id, c.stored, nullptr);
        juce::Slider step (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
        bindSliderToProperty (unit, &undo, c.id, 0.0f, { 0.0, 1.0 }, step);
        zvtest::pump (10);
        EXPECT_TRUE (std::isfinite (step.getValue())) << c.id;
        EXPECT_DOUBLE_EQ (step.getValue(), c.expected) << c.id;
        EXPECT_DOUBLE_EQ ((double) unit.getProperty (c.id), c.expected) << c.id;
    }
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (BindingFixture, NonFiniteValuesWrittenAfterBindingSettleOnTheDefault)
{
    // A NaN never equals itself, so a bound slider and its property would hand it back and
    // forth for ever (one undo step each time); the binding turns it into the default.
    for (const juce::var bad : { juce::var (std::numeric_limits<double>::quiet_NaN()),
                                 juce::var (-std::numeric_limits<double>::infinity()), juce::var ("nan") })
    {
        juce::Slider slider;
        bindSliderToProperty (unit, &undo, "c0", 0.25f, { 0.0, 1.0 }, slider);
        // Moves the property away from the default, so that the undone value, 0.7, and the settled
        // one, 0.25, can be told apart. On later passes it already holds the 0.7 restored by the
        // undo.
        userEdit ([&] { slider.setValue (0.7, juce::sendNotificationSync); });
        // Leaves the bad write as the only step that can be undone.
        undo.clearUndoHistory();

        userEdit ([&] { unit.setProperty ("c0", bad, &undo); });
        zvtest::pump (60);
        EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c0"), 0.25) << bad.toString();
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.25) << bad.toString();

        // The bad write is one step at most, and undoing it gives the old value back.
        EXPECT_TRUE (undo.undo());
        zvtest::pump (20);
        // A single undo passes over the repair as well as the bad write.
        EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c0"), 0.7) << bad.toString();
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.7) << bad.toString();
        undo.clearUndoHistory();
    }
}

TEST (ValueRead, SourceIdsAndDisplayNumbersAreAlwaysUsable)
{
    // Text and doubles are accepted as long as they give a usable integer; negative, empty,
    // non-numeric and non-finite values give 0, and so does 1.0e30, which no int could hold.
    struct Case { juce::var stored; int id; };
    const Case cases[] = {
        { "10100", 10100 }, { 10100, 10100 }, { 20103.0, 20103 }, { juce::var(), 0 }, { "", 0 },
        { "abc", 0 }, { "-5", 0 }, { 0, 0 }, { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), 0 }, { 1.0e30, 0 }, { "1e30", 0 }, { true, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zvread::sourceId (c.stored), c.id) << c.stored.toString();

    EXPECT_DOUBLE_EQ (zvread::finiteVar ("35.5", -100.0, 100.0), 35.5);
    // The fourth argument replaces a NaN; a finite number out of range is clamped instead, as in
    // the next check.
    EXPECT_DOUBLE_EQ (zvread::finiteVar (std::numeric_limits<double>::quiet_NaN(), -100.0, 100.0, 7.0), 7.0);
    EXPECT_DOUBLE_EQ (zvread::finiteVar (-1.0e300, -100.0, 100.0), -100.0);
    // Infinity is treated as unusable, not as very large: the result is 0, not the upper limit 1.
    EXPECT_FLOAT_EQ (zvread::finiteIn (std::numeric_limits<float>::infinity(), -1.0f, 1.0f), 0.0f);
}
