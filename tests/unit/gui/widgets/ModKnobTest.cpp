// The modulatable knob and button with their slots: drops of source handles, colours and
// bubble texts, source removal, linking when shown, the live arc and the button's state.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/MBtnPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/widgets/TestEditor.h"
#include "tests/unit/gui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using zvtest::pump;

// Binds one knob panel to parameter "c" of unit F10001 inside a test editor. The base value sits
// in c0, and the three slots follow as pairs of source id and depth: c1/c2, c3/c4 and c5/c6. The
// data, history and trees are declared before the editor and panel that are built from them, so
// they are also destroyed after them.
struct ModKnobFixture : ::testing::Test
{
    MasterData data;
    juce::UndoManager undo;
    juce::ValueTree master { "ZVKALDO3FREE" };
    juce::ValueTree unit { "F10001" };
    zvtest::TestEditor editor { data, master, undo };
    juce::Component handle; // a source's drag handle inside the editor
    std::unique_ptr<MKnobPanel> panel;

    void SetUp() override
    {
        // Passing no undo manager keeps the setup out of the history, so tests can expect an empty
        // one at the start.
        master.appendChild (unit, nullptr);
        // The list of existing source units. Tests remove a source by rewriting this property and
        // then toggling the editor's source list.
        master.setProperty ("Z_b", "MOD: 10100 13100", nullptr);
        editor.addAndMakeVisible (handle);
        panel = std::make_unique<MKnobPanel> (data, undo, "Rate");
        editor.addAndMakeVisible (*panel);
        panel->setBounds (10, 10, 64, 60);
        // Display keys are the unit id times 100 plus a parameter offset, here 1000100 for offset
        // 0.
        panel->displayKey = 10001 * 100;
        // Two decimals, the form in which the bubble cases expect positions such as 0.50.
        panel->knob.textFromValueFunction = [] (double v) { return juce::String (v, 2); };
        panel->setAttachment (unit, &undo, "c", 0.5f, { 0.0, 1.0 }, false);
    }

    // The panel goes while the editor, the tree and the history it was bound to are still alive.
    void TearDown() override { panel.reset(); }

    // Builds the details of a drag that starts at the fixture's handle unless another source is
    // given. A null argument selects that handle, so a drag without any source component has to be
    // written out by hand.
    juce::DragAndDropTarget::SourceDetails drag (const juce::String& description, juce::Component* source = nullptr)
    {
        return { description, source != nullptr ? source : &handle, { 5, 5 } };
    }

    // Runs a whole drop in the order a real drag has: interest, enter, drop. Entering first
    // switches the highlight on, which lets callers check that the drop switches it off. A failed
    // assertion here leaves only this helper; the calling test goes on.
    void drop (AsgmKnob& slot, const juce::String& description)
    {
        const auto d = drag (description);
        ASSERT_TRUE (slot.isInterestedInDragSource (d));
        slot.itemDragEnter (d);
        slot.itemDropped (d);
    }
};
} // namespace

// Binding fills in the base and the depths but leaves the source properties absent, and none of it
// may become an undo step.
TEST_F (ModKnobFixture, BindingCreatesTheBaseAndDepthsOutsideTheHistory)
{
    EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c0"), 0.5);
    for (auto id : { "c2", "c4", "c6" })
        EXPECT_DOUBLE_EQ ((double) unit.getProperty (id), 0.0) << id;
    for (auto id : { "c1", "c3", "c5" })
        EXPECT_FALSE (unit.hasProperty (id)) << id;
    EXPECT_FALSE (undo.canUndo());
    // A dash in "modsrc" stands for a slot without a source.
    EXPECT_EQ (panel->slot (0).depthSlider.getProperties()["modsrc"].toString(), "-");
}

// The stored id is the drag description without its "MA" prefix. The leading digits pick the
// colour and label, and the last two are a zero-based index shown from one: 13102 reads RND3.
TEST_F (ModKnobFixture, ADropWritesTheSourceInOneStepAndColoursTheRingBySourceType)
{
    struct Case { const char* description; const char* stored; juce::uint32 track; const char* label; };
    const Case cases[] = {
        { "MA10100", "10100", 0xff00a960, "LFO1" },
        { "MA13102", "13102", 0xfff8c100, "RND3" },
        { "MA20103", "20103", 0xfffa8128, "MACRO4" },
        { "MA16100", "16100", 0xfff8a39d, "XY-Y1" },
        { "MA17100", "17100", 0xff915da3, "STPSQ1" },
        { "MA23101", "23101", 0xffcbd4db, "M-CC2" },
    };

    auto& slot = panel->slot (1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The slot keeps the source redone by the previous case. It is removed outside the
        // history, which is then emptied, so the drop is the only step left to undo.
        unit.removeProperty ("c3", nullptr);
        undo.clearUndoHistory();
        drop (slot, c.description);

        EXPECT_FALSE (slot.isHighlighted());
        EXPECT_EQ (unit.getProperty ("c3").toString(), c.stored);
        EXPECT_EQ (slot.getSourceId(), juce::String (c.stored).getIntValue());
        EXPECT_EQ (slot.depthSlider.getProperties()["modsrc"].toString(), c.stored);
        const auto track = slot.depthSlider.findColour (juce::Slider::trackColourId);
        EXPECT_EQ (track.getARGB(), c.track);
        // The text takes a lighter shade of the source colour, so it has to follow whenever the
        // source changes.
        EXPECT_EQ (slot.depthSlider.findColour (juce::Slider::textBoxTextColourId).getARGB(), track.brighter (0.2f).getARGB());
        EXPECT_EQ (slot.depthSlider.findColour (juce::Slider::textBoxBackgroundColourId).getARGB(), 0xff000000u);
        // Only the start is compared: a zero depth has no sign, and the range after it is covered
        // by the bubble test.
        EXPECT_TRUE (slot.depthText (0.0).startsWith (juce::String (c.label) + ": 0 "));

        // One step: undoing it takes the source away again.
        EXPECT_TRUE (undo.undo());
        // Nothing may remain after one undo, so whatever the drop writes has to share a single
        // transaction.
        EXPECT_FALSE (undo.canUndo());
        EXPECT_FALSE (slot.hasSource());
        // Without a source the ring is fully transparent.
        EXPECT_EQ (slot.depthSlider.findColour (juce::Slider::trackColourId).getARGB(), 0x00000000u);
        EXPECT_TRUE (undo.redo());
        EXPECT_EQ (unit.getProperty ("c3").toString(), c.stored);
    }
}

// A drag is accepted only with the "MA" prefix, from a component inside the same editor, and while
// the panel is enabled. The cases break one of these conditions at a time.
TEST_F (ModKnobFixture, OnlyAssignmentHandlesOfThisEditorAreAccepted)
{
    auto& slot = panel->slot (0);
    juce::Component otherEditorsHandle; // a handle of another instance's editor

    EXPECT_TRUE (slot.isInterestedInDragSource (drag ("MA10100")));
    EXPECT_FALSE (slot.isInterestedInDragSource (drag ("_panel")));
    EXPECT_FALSE (slot.isInterestedInDragSource (drag ("10100")));
    EXPECT_FALSE (slot.isInterestedInDragSource (drag ("MA10100", &otherEditorsHandle)));
    EXPECT_FALSE (slot.isInterestedInDragSource ({ "MA10100", nullptr, { 0, 0 } }));

    // Enter is called here without asking for interest first, so the slot must check the
    // description itself before it lights up.
    slot.itemDragEnter (drag ("_panel"));
    EXPECT_FALSE (slot.isHighlighted());
    slot.itemDragEnter (drag ("MA10100"));
    EXPECT_TRUE (slot.isHighlighted());
    slot.itemDragExit (drag ("MA10100"));
    EXPECT_FALSE (slot.isHighlighted());

    panel->setEnabled (false);
    EXPECT_FALSE (slot.isInterestedInDragSource (drag ("MA10100")));
}

// The target is the base plus depth / 100, limited to the knob's range: 0.50 with depth 35 gives
// 0.85, and depth 100 stops at 1.00. A bipolar source spreads half the depth to each side, so
// depth 40 covers 0.30 to 0.70.
TEST_F (ModKnobFixture, TheBubbleNamesSourceDepthAndTheRangeItSweeps)
{
    auto& slot = panel->slot (0);
    drop (slot, "MA10100");

    struct Case { int polarity; double depth; const char* text; };
    const Case cases[] = {
        { 0, 35.0, "LFO1: +35 ( 0.50 > 0.85 )" },
        { 0, 0.0, "LFO1: 0 ( 0.50 > 0.50 )" },
        { 0, -20.0, "LFO1: -20 ( 0.50 > 0.30 )" },
        { 0, 100.0, "LFO1: +100 ( 0.50 > 1.00 )" },
        { 1, 40.0, "LFO1: +40 ( 0.50 -> 0.30 | 0.70 )" },
        // Damaged values never reach the text as NaN or beyond the depth range.
        { 0, std::numeric_limits<double>::quiet_NaN(), "LFO1: 0 ( 0.50 > 0.50 )" },
        { 0, 1.0e9, "LFO1: +100 ( 0.50 > 1.00 )" },
    };
    for (const auto& c : cases)
    {
        // Polarity is published per source id, and the slot is refreshed before its text is read
        // so that the new polarity counts.
        data.sourcePolarity.publish (10100, c.polarity);
        slot.updateModTargetDisp();
        EXPECT_EQ (slot.depthText (c.depth), c.text);
    }

    // The slider's own text is that text, so the bubble reads it.
    data.sourcePolarity.publish (10100, 0);
    slot.updateModTargetDisp();
    // Synchronous notification makes the depth reach c2 before the checks below, without pumping
    // messages.
    slot.depthSlider.setValue (35.0, juce::sendNotificationSync);
    EXPECT_EQ (slot.depthSlider.getTextFromValue (slot.depthSlider.getValue()), "LFO1: +35 ( 0.50 > 0.85 )");
    EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c2"), 35.0);
}

// Taking a unit out of the source list clears the slots that name it, both id and depth, and
// leaves slots with other sources alone.
TEST_F (ModKnobFixture, RemovingTheSourceUnitClearsTheSlotAndItsDepth)
{
    auto& slot = panel->slot (0);
    ASSERT_TRUE (slot.isLinked());
    drop (slot, "MA10100");
    drop (panel->slot (2), "MA13100");
    slot.depthSlider.setValue (35.0, juce::sendNotificationSync);

    undo.beginNewTransaction();
    // Changing the list comes first; the toggle announces it, and pumping gives the slots time to
    // react.
    master.setProperty ("Z_b", "MOD: 13100", nullptr);
    zvtest::TestEditor::toggle (editor.sourceList);
    pump (30);

    EXPECT_EQ ((int) unit.getProperty ("c1"), 0);
    EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c2"), 0.0);
    EXPECT_FALSE (slot.hasSource());
    EXPECT_EQ (slot.depthSlider.getProperties()["modsrc"].toString(), "-");
    EXPECT_TRUE (panel->slot (2).hasSource()); // its source still exists
    EXPECT_TRUE (undo.canUndo());

    // Macros always exist.
    drop (slot, "MA20100");
    // Id 20100 is missing from "Z_b", yet the slot must keep it when the list is announced again.
    zvtest::TestEditor::toggle (editor.sourceList);
    pump (30);
    EXPECT_EQ (slot.getSourceId(), 20100);
}

// Binding a hidden panel stores and accepts sources but does not link its slots; becoming visible
// does. After that, hovering and source removal must work as for a panel that was visible from the
// start.
TEST_F (ModKnobFixture, ASlotBoundWhileHiddenLinksWhenShownAndThenBlinksAndClears)
{
    MKnobPanel hidden (data, undo, "Depth");
    hidden.setVisible (false);
    editor.addChildComponent (hidden);
    hidden.setBounds (100, 10, 64, 60);
    hidden.setAttachment (unit, &undo, "e", 0.4f, { 0.0, 1.0 }, false);
    auto& slot = hidden.slot (0);
    EXPECT_FALSE (slot.isLinked());
    drop (slot, "MA10100");

    hidden.setVisible (true);
    EXPECT_TRUE (slot.isLinked());
    EXPECT_TRUE (hidden.isLinked());

    // Blink while the handle of its source is hovered, stop when it is left.
    editor.hovered = "10100";
    // The first tick comes after 10 ms (later on a loaded machine), the next 350 ms after it.
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return (int) slot.depthSlider.getProperties()["indicator"] == 1; }));
    // "-1" means no handle is hovered. The slot then has to reset the indicator and stop its own
    // blink timer.
    editor.hovered = "-1";
    pump (30);
    EXPECT_EQ ((int) slot.depthSlider.getProperties()["indicator"], 0);
    EXPECT_FALSE (slot.isTimerRunning (AsgmKnob::blinkTimer));

    master.setProperty ("Z_b", "MOD: 13100", nullptr);
    zvtest::TestEditor::toggle (editor.sourceList);
    pump (30);
    EXPECT_FALSE (slot.hasSource());
}

// Command 1000 makes the panel match its layout and timer to the current sources. It is handled
// directly here, so the result can be checked without pumping.
TEST_F (ModKnobFixture, LayoutTimerAndDragSignal)
{
    // No source: compact layout, the knob between the side bars; the command stops the timer.
    panel->resized();
    EXPECT_EQ (panel->knob.getBounds(), juce::Rectangle<int> (5, 8, 53, 44));
    panel->handleCommandMessage (1000);
    EXPECT_FALSE (panel->isTimerRunning());

    // A source: expanded layout with the slot strip, the live timer runs.
    drop (panel->slot (0), "MA10100");
    panel->handleCommandMessage (1000);
    EXPECT_TRUE (panel->isTimerRunning());
    // The expanded knob gives up 10 px of width and moves to the left edge, leaving room for the
    // slot strip from x = 45.
    EXPECT_EQ (panel->knob.getBounds(), juce::Rectangle<int> (0, 8, 43, 44));
    EXPECT_EQ (panel->slot (1).getBounds(), juce::Rectangle<int> (45, 20, 16, 17));

    // A disabled panel keeps no timer even with a source.
    panel->setEnabled (false);
    panel->handleCommandMessage (1000);
    EXPECT_FALSE (panel->isTimerRunning());
    panel->setEnabled (true);

    // While a source is dragged every slot shows as a drop target.
    panel->resetToDefault();
    panel->handleCommandMessage (1000);
    EXPECT_FALSE (panel->isExpanded());
    editor.dragActive = true;
    // The drag flag is set before the toggle because the toggle only signals a change; the panel's
    // reaction depends on the flag.
    zvtest::TestEditor::toggle (editor.outline);
    pump (30);
    EXPECT_TRUE (panel->isExpanded());
    EXPECT_EQ (panel->slot (2).depthSlider.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x99ffffffu);
    editor.dragActive = false;
    zvtest::TestEditor::toggle (editor.outline);
    pump (30);
    EXPECT_FALSE (panel->isExpanded());
    EXPECT_EQ (panel->slot (2).depthSlider.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);
}

// Menu result 0 changes nothing and result 1 clears source and depth together. Revealing happens
// once per visit of the pointer: two depth changes leave a single entry in the editor's list.
TEST_F (ModKnobFixture, TheSlotMenuClearsAndAHoveredDepthChangeRevealsTheSourceOnce)
{
    auto& slot = panel->slot (0);
    drop (slot, "MA10100");
    slot.depthSlider.setValue (40.0, juce::sendNotificationSync);

    slot.handleMenuResult (0); // dismissed
    EXPECT_EQ (slot.getSourceId(), 10100);

    // Pointer in the slot of an effect knob: the first depth change scrolls the rack to the source.
    slot.mouseEnter (zvtest::mouseAt (slot, { 2.0f, 2.0f }));
    slot.depthSlider.setValue (45.0, juce::sendNotificationSync);
    slot.depthSlider.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (editor.revealed, juce::Array<int> ({ 10100 }));

    // A separate transaction keeps the clearing apart from the depth changes, so one undo brings
    // back just the source and its depth.
    undo.beginNewTransaction();
    slot.handleMenuResult (1);
    EXPECT_FALSE (slot.hasSource());
    EXPECT_EQ ((int) unit.getProperty ("c1"), 0);
    EXPECT_DOUBLE_EQ ((double) unit.getProperty ("c2"), 0.0);
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (slot.getSourceId(), 10100);
}

// The last digit of a macro id is its index in the array, so 20103 marks entry 3 and 20107 entry
// 7.
TEST_F (ModKnobFixture, MacrosNamedBySlotsAreMarked)
{
    drop (panel->slot (0), "MA20103");
    drop (panel->slot (2), "MA20107");
    // Starting from zeros, a one can only come from the panel.
    int used[8] = {};
    panel->markUsedMacros (used);
    const int expected[8] = { 0, 0, 0, 1, 0, 0, 0, 1 };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (used[k], expected[k]) << k;
}

TEST (KnobBase, TheLiveArcRunsFromTheValueToTheModulatedPosition)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // The expected curve, odd around zero: the power is taken of the magnitude and the sign put
    // back, since a negative base with a fractional exponent would give NaN.
    auto shaped = [] (float m) { return (m < 0 ? -1.0f : 1.0f) * std::pow (std::abs (m), 0.95f); };

    struct Case { float value, sum; bool empty; float from, to; };
    const Case cases[] = {
        { 0.5f, 0.0f, true, 0, 0 },
        { 1.0f, 0.7f, true, 0, 0 },        // already at the end of travel
        { 0.0f, -0.3f, true, 0, 0 },
        { 0.8f, 1.0f, false, 0.8f, 1.0f },
        { 0.1f, -1.0f, false, 0.0f, 0.1f },
        { 0.3f, 0.5f, false, 0.3f, 0.3f + shaped (0.5f) },
        { 0.6f, -0.25f, false, 0.6f + shaped (-0.25f), 0.6f },
        { 0.4f, 5.0f, false, 0.4f, 1.0f }, // sums beyond one are clamped first
        { 0.4f, std::numeric_limits<float>::quiet_NaN(), true, 0, 0 },
    };

    KnobBase knob;
    knob.setRange (0.0, 1.0);
    // Higher than wide, so the circle is checked to follow the width and sit in the upper 44 px.
    knob.setBounds (0, 0, 44, 56);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " + " + juce::String (c.sum));
        knob.setValue (c.value, juce::dontSendNotification);
        knob.setModulatedValue (c.sum);
        EXPECT_EQ (knob.getModulationArc().isEmpty(), c.empty);
        if (c.empty)
            continue;

        const auto angles = knob.getModulationArcAngles();
        // Travel covers 1.5 pi from 1.25 pi at value 0 to 2.75 pi at value 1. The start is the
        // lower end, so with a negative sum the arc begins at the modulated position and ends at
        // the value.
        EXPECT_NEAR (angles.getStart(), 1.25f * pi + 1.5f * pi * c.from, 1.0e-4f);
        EXPECT_NEAR (angles.getEnd(), 1.25f * pi + 1.5f * pi * c.to, 1.0e-4f);

        // On the knob's circle: centre (22, 22), radius 0.47 x 44.
        const auto bounds = knob.getModulationArc().getBounds();
        const juce::Point<float> centre (22.0f, 22.0f);
        const float r = 0.47f * 44.0f;
        // Angles run clockwise from twelve o'clock and y grows downwards, hence sine for x and
        // minus cosine for y.
        const juce::Point<float> start (centre.x + r * std::sin (angles.getStart()), centre.y - r * std::cos (angles.getStart()));
        EXPECT_TRUE (bounds.expanded (0.5f).contains (start));
    }
}

TEST (MBtnPanel, TheTextShowsTheModulatedSwitchState)
{
    MasterData data;
    juce::UndoManager undo;
    juce::ValueTree unit ("F32001");
    MBtnPanel panel (data, undo, "TRIG");
    panel.setBounds (0, 0, 60, 64);
    panel.setAttachment (unit, &undo, "b");
    EXPECT_TRUE (unit.getProperty ("b0").isInt()); // the default as a whole number
    EXPECT_FALSE (undo.canUndo());

    struct Case { bool on; float sum; juce::uint32 text; };
    const Case cases[] = {
        { false, 0.6f, 0xffd83473 }, { true, -0.6f, 0xff202020 }, { true, -1.0f, 0xff202020 },
        { false, 1.0f, 0xffd83473 }, { false, 0.0f, 0xff202020 }, { true, 0.0f, 0xffd83473 },
        { false, 0.5f, 0xff202020 }, { true, -2.0f, 0xff202020 },
    };
    for (const auto& c : cases)
    {
        panel.button.setToggleState (c.on, juce::dontSendNotification);
        panel.button.setModulatedValue (c.sum);
        // Both text colours carry the modulated state, so the text is right whichever one the
        // toggle state selects. The toggle itself must not move.
        EXPECT_EQ (panel.button.findColour (juce::TextButton::textColourOnId).getARGB(), c.text) << c.on << " " << c.sum;
        EXPECT_EQ (panel.button.findColour (juce::TextButton::textColourOffId).getARGB(), c.text);
        EXPECT_EQ (panel.button.getToggleState(), c.on);
    }

    // The last source gone: timer stopped, standard colours back, compact layout.
    unit.setProperty ("b1", "10100", nullptr);
    panel.handleCommandMessage (1000);
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.slot (0).getBounds(), juce::Rectangle<int> (1, 47, 17, 16));
    // A stored 0 counts as no source, just like a missing property.
    unit.setProperty ("b1", 0, nullptr);
    panel.handleCommandMessage (1000);
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_EQ (panel.button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xffd83473u);
    EXPECT_EQ (panel.button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff202020u);
    EXPECT_EQ (panel.button.getBounds(), juce::Rectangle<int> (5, 10, 50, 44));
}
