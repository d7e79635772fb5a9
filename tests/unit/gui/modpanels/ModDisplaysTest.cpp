// The modulation panels' live displays, driven by hand: geometry read from their paths.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_LfoPanel.h"
#include "gui/modpanels/Mod_MidiPanels.h"
#include "gui/modpanels/Mod_RndPanel.h"
#include "gui/modpanels/Mod_TdLfoPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// Drives one panel's display at a time by hand and checks the bounds, points and text of the paths
// it builds. Scene makes the unit tree, builds the panel on it and attaches it to the rig's
// editor; the Rig has to be declared first, because the panel uses its undo manager and data and
// must be destroyed before them. A test then either writes a tree property or control, which
// rebuilds the drawing, or publishes live values under the unit id times 100 plus an offset and
// calls the display's update method. Live values go unseen until that call.
template <typename Panel>
struct Scene
{
    Scene (Rig& rig, int id, const juce::String& title, int height = 200)
    {
        // The assignment inside the argument list yields the member tree itself, so the panel is
        // built on that and not on a temporary.
        panel = std::make_unique<Panel> (id, title, tree = rig.unit ("M", id), rig.undo, *rig.data);
        rig.editor->addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        panel->setBounds (0, 0, panel->getPanelHeight(), height);
    }
    juce::ValueTree tree;
    std::unique_ptr<Panel> panel;
};

// Whether the stroked outline p covers the point (x, y).
bool covers (const juce::Path& p, float x, float y) { return p.contains (x, y); }
} // namespace

TEST (ModDisplays, LfoWaveGeometry)
{
    Rig rig;
    Scene<Mod_LfoPanel> s (rig, 10100, "LFO");
    auto& disp = s.panel->display;
    // All expected positions below are fractions of this area, so the test does not depend on the
    // panel's exact layout.
    const auto a = disp.getDrawingArea();
    ASSERT_GT (a.getWidth(), 50.0f);
    ASSERT_GT (a.getHeight(), 10.0f);

    // Defaults: table 0 alone, from the left to the right edge; at Morph 0 the second
    // wave does not matter.
    const auto defaults = disp.getWavePath();
    EXPECT_NEAR (defaults.getBounds().getX(), a.getX(), 1.0f);
    EXPECT_NEAR (defaults.getBounds().getRight(), a.getRight(), 1.5f);
    // Item ids count from one, so id 13 picks table 12.
    s.panel->wave2.getComboBox().setSelectedId (13, juce::sendNotificationSync);
    EXPECT_EQ (disp.getWavePath().toString(), defaults.toString());
    // At Morph 1 the second wave must show, which proves that the equal paths above came from
    // Morph and not from an ignored selection.
    s.tree.setProperty ("g0", 1.0, &rig.undo);
    EXPECT_NE (disp.getWavePath().toString(), defaults.toString());
    s.tree.setProperty ("g0", 0.0, &rig.undo);

    // A rising ramp (table 12): Ph1 0.25 shifts it left by a quarter.
    s.panel->wave1.getComboBox().setSelectedId (13, juce::sendNotificationSync);
    // The y axis points down, so a ramp value of 0 lies at the bottom and 0.25 lies at 0.75 of the
    // height from the top.
    const float y0 = a.getBottom(), yq = a.getY() + 0.75f * a.getHeight();
    // The point sits 0.3 px inside the corner, near enough to the ramp's start to fall within the
    // stroke.
    EXPECT_TRUE (covers (disp.getWavePath(), a.getX() + 0.3f, y0 - 0.3f));
    s.tree.setProperty ("i", 0.25, &rig.undo);
    EXPECT_TRUE (covers (disp.getWavePath(), a.getX() + 0.3f, yq));
    EXPECT_FALSE (covers (disp.getWavePath(), a.getX() + 0.3f, y0 - 0.3f));
    // The phase is shown in degrees: 0.25 times 360 is 90.
    EXPECT_EQ (s.panel->phase1.getTextFromValue (0.25), "90");
    s.tree.setProperty ("i", 0.0, &rig.undo);

    // Level 0.5 with Bi: the wave lies within 0.25..0.75 of the height, centre line shown.
    s.tree.setProperty ("h0", 0.5, &rig.undo);
    // The click is posted, not run at once, so the loop has to turn before the toggle state and
    // centre line are read.
    s.panel->toggle ("c")->triggerClick();
    zvtest::pump (20);
    ASSERT_TRUE (s.panel->toggle ("c")->getToggleState());
    EXPECT_TRUE (s.panel->centreLine.isVisible());
    const auto b = disp.getWavePath().getBounds();
    EXPECT_GE (b.getY(), a.getY() + 0.25f * a.getHeight() - 1.0f);
    EXPECT_LE (b.getBottom(), a.getY() + 0.75f * a.getHeight() + 1.0f);
    // The two limits above would also pass for a collapsed wave; this one demands most of the
    // expected half height.
    EXPECT_GT (b.getHeight(), 0.4f * a.getHeight());
}

TEST (ModDisplays, LfoDotFollowsPublishedPhase)
{
    Rig rig;
    Scene<Mod_LfoPanel> s (rig, 10100, "LFO");
    auto& disp = s.panel->display;
    const auto a = disp.getDrawingArea();

    disp.updatePosPath();
    EXPECT_TRUE (disp.getDotPath().isEmpty()) << "nothing published: no dot";

    // The key ending in 50 carries the phase, which sets x, and the one ending in 51 the value,
    // which sets y. Phase 0.5 and value 0.25 put the dot at half the width and 0.75 of the height
    // from the top.
    rig.data->unitValues.publish (1010050, 0.5f);
    rig.data->unitValues.publish (1010051, 0.25f);
    disp.updatePosPath();
    auto c = disp.getDotPath().getBounds().getCentre();
    EXPECT_NEAR (c.x, a.getX() + 0.5f * a.getWidth(), 0.1f);
    EXPECT_NEAR (c.y, a.getY() + 0.75f * a.getHeight(), 0.1f);
    EXPECT_NEAR (disp.getDotPath().getBounds().getWidth(), 2.0f * disp.getDotRadius(), 0.1f);

    // The same phase with another value changes nothing.
    rig.data->unitValues.publish (1010051, 0.9f);
    disp.updatePosPath();
    EXPECT_NEAR (disp.getDotPath().getBounds().getCentre().y, c.y, 0.01f);

    rig.data->unitValues.publish (1010050, -0.1f);
    disp.updatePosPath();
    EXPECT_TRUE (disp.getDotPath().isEmpty()) << "a negative phase empties the dot";
}

TEST (ModDisplays, RandomTraceStepsOnHeldValue)
{
    Rig rig;
    Scene<Mod_RndPanel> s (rig, 13100, "RND");
    auto& disp = s.panel->display;
    const auto p = disp.getPlotArea();

    disp.updatePath();
    EXPECT_TRUE (disp.getTracePath().isEmpty()) << "no phase change yet: nothing drawn";

    rig.data->unitValues.publish (1310050, 0.3f);
    rig.data->unitValues.publish (1310051, 0.6f);
    disp.updatePath(); // restarts at the left edge
    EXPECT_EQ (disp.getTraceX(), 0.0f);
    // Value 0.6 lies 1 - 0.6 = 0.4 of the height below the top.
    const float y = p.getY() + 0.4f * p.getHeight();
    EXPECT_NEAR (disp.getTracePath().getBounds().getY(), y, 0.01f);
    for (int tick = 1; tick <= 10; ++tick)
    {
        // Each call moves the trace on by 1/128 of the width even though nothing new is published,
        // so after ten calls it reaches 10/128.
        disp.updatePath();
        EXPECT_NEAR (disp.getTraceX(), tick / 128.0f, 1e-6f);
    }
    const auto b = disp.getTracePath().getBounds();
    EXPECT_NEAR (b.getHeight(), 0.0f, 0.01f) << "a held value draws a flat line";
    EXPECT_NEAR (b.getRight(), p.getX() + 10.0f / 128.0f * p.getWidth(), 0.01f);

    // A new value (the phase moved) is reached one step later; the trace wraps after 127 points.
    rig.data->unitValues.publish (1310050, 0.31f);
    // The value 1.0 maps to the top edge, so the trace's upper bound becomes the plot's own.
    rig.data->unitValues.publish (1310051, 1.0f);
    disp.updatePath();
    EXPECT_NEAR (disp.getTracePath().getBounds().getY(), p.getY(), 0.01f);
    float last = disp.getTraceX();
    // The position grows on each call until it falls back to 0, which ends the loop with the
    // largest position in last. Positions 0 to 126 in steps of 1/128 make the 127 points.
    while (disp.getTraceX() >= last)
    {
        last = disp.getTraceX();
        disp.updatePath();
    }
    EXPECT_NEAR (last, 126.0f / 128.0f, 1e-5f) << "the trace wraps after 127 points";
    EXPECT_EQ (disp.getTraceX(), 0.0f);
    // After the wrap the old trace is gone: what is left is a single point at the left edge, with
    // no width.
    EXPECT_NEAR (disp.getTracePath().getBounds().getX(), p.getX(), 0.01f);
    EXPECT_NEAR (disp.getTracePath().getBounds().getWidth(), 0.0f, 0.01f);
}

TEST (ModDisplays, TdLfoFigureAndPoint)
{
    Rig rig;
    Scene<Mod_TdLfoPanel> s (rig, 11100, "2DLFO");
    auto& disp = s.panel->display;
    const auto box = disp.getInnerBox();
    // The expected positions below count from this margin in both directions, with the inner box
    // supplying only the size.
    const float d = disp.getMargin();
    ASSERT_GT (box.getWidth(), 20.0f);

    const auto full = disp.getFigurePath().getBounds();
    EXPECT_GT (full.getWidth(), 0.8f * box.getWidth());

    // Size 0 collapses the figure to the centre of the inner box.
    s.tree.setProperty ("f0", 0.0, &rig.undo);
    const auto collapsed = disp.getFigurePath().getBounds();
    EXPECT_LT (collapsed.getWidth(), 3.0f);
    EXPECT_NEAR (collapsed.getCentreX(), d + 0.5f * box.getWidth(), 1.0f);
    EXPECT_NEAR (collapsed.getCentreY(), d + 0.5f * box.getHeight(), 1.0f);

    // No value: the point at the centre; then at the published X and Y.
    disp.updateCirclePath();
    auto c = disp.getPointPath().getBounds().getCentre();
    EXPECT_NEAR (c.x, d + 0.5f * box.getWidth(), 0.01f);
    EXPECT_NEAR (c.y, d + 0.5f * box.getHeight(), 0.01f);
    // X and Y run from -1 to 1 with up positive. X 1 lands on the right edge, and Y -0.5 lands at
    // (1 + 0.5) / 2 = 0.75 of the height from the top.
    rig.data->unitValues.publish (1110050, 1.0f);
    rig.data->unitValues.publish (1110051, -0.5f);
    disp.updateCirclePath();
    c = disp.getPointPath().getBounds().getCentre();
    EXPECT_NEAR (c.x, d + box.getWidth(), 0.01f);
    EXPECT_NEAR (c.y, d + 0.75f * box.getHeight(), 0.01f);

    // Shape id 0 (nothing selected) draws no figure; power off empties both paths.
    s.tree.setProperty ("f0", 1.0, &rig.undo);
    s.tree.setProperty ("c", 0, &rig.undo);
    EXPECT_TRUE (disp.getFigurePath().isEmpty());
    s.panel->shapeSelector.getComboBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (disp.getFigurePath().isEmpty());
    s.panel->getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (disp.getFigurePath().isEmpty());
    EXPECT_TRUE (disp.getPointPath().isEmpty());
}

TEST (ModDisplays, MidiBarTable)
{
    Rig rig;
    Scene<Mod_MidiNotePanel> s (rig, 21100, "MIDI NOTE");
    auto& disp = s.panel->display;
    const auto a = disp.getDrawingArea();
    ASSERT_GT (a.getHeight(), 20.0f);
    const int key = 2110050;

    disp.updateValue();
    EXPECT_TRUE (disp.getLinePath().isEmpty()) << "no value yet";
    // A zero published before any other value counts as nothing received yet, so even the line
    // stays hidden.
    rig.data->unitValues.publish (key, 0.0f);
    disp.updateValue();
    EXPECT_TRUE (disp.getLinePath().isEmpty()) << "nothing before the first non-zero value";

    // One row of the table: the published polarity and value, and the exact bounds expected for
    // the filled bar and for the one-pixel line at its end.
    struct Case
    {
        int polarity;
        float v;
        juce::Rectangle<float> bar, line;
    };
    // With polarity 1 a value of 0.5 or -0.5 fills the whole half above or below the centre, so e
    // is the longest bar there.
    const float e = a.getHeight() * 0.5f, centre = a.getCentreY();
    // The order counts: the first row's 1.0 is the first non-zero value, and without it the rows
    // with value 0 would draw no line. An empty pair of braces stands for the bounds of an empty
    // path. For -0.5 the line lies inside the bar's lower end, at centre + e - 1.
    const Case cases[] = {
        { 0, 1.0f, a, { a.getX(), a.getY(), a.getWidth(), 1.0f } },
        { 0, 0.0f, {}, { a.getX(), a.getBottom(), a.getWidth(), 1.0f } },
        { 1, 0.5f, { a.getX(), a.getY(), a.getWidth(), e }, { a.getX(), a.getY(), a.getWidth(), 1.0f } },
        { 1, -0.5f, { a.getX(), centre, a.getWidth(), e }, { a.getX(), centre + e - 1.0f, a.getWidth(), 1.0f } },
        { 1, 0.0f, {}, { a.getX(), centre - 0.5f, a.getWidth(), 1.0f } },
    };
    for (const auto& c : cases)
    {
        // The polarity is stored under the plain unit id, the value under the longer key. Both
        // must be in place before updateValue reads them.
        rig.data->sourcePolarity.publish (21100, c.polarity);
        rig.data->unitValues.publish (key, c.v);
        disp.updateValue();
        const auto bar = disp.getBarPath().getBounds(), line = disp.getLinePath().getBounds();
        EXPECT_EQ (bar, c.bar) << "polarity " << c.polarity << " value " << c.v;
        EXPECT_EQ (line, c.line) << "polarity " << c.polarity << " value " << c.v;
    }
}

TEST (ModDisplays, LfoPowerOffKeepsTheWaveUntilTheNextRebuild)
{
    Rig rig;
    Scene<Mod_LfoPanel> s (rig, 10100, "LFO");
    auto& disp = s.panel->display;
    // The path's text form is kept, so any change to a single point would show in the later
    // comparison.
    const auto drawn = disp.getWavePath().toString();
    ASSERT_FALSE (drawn.isEmpty());

    // Off: the display is disabled and the dot hidden; the wave stays as it was drawn.
    s.panel->getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (disp.isEnabled());
    EXPECT_FALSE (disp.isDotVisible());
    EXPECT_EQ (disp.getWavePath().toString(), drawn);
    // The casts give the list one common element type, which the loop needs to deduce it.
    for (auto* c : { (juce::Component*) s.panel->knob ("f"), (juce::Component*) &s.panel->phase1,
                     (juce::Component*) &s.panel->wave2 })
        EXPECT_FALSE (c->isEnabled());

    // The next rebuild while off (a resize) leaves it empty; power on draws it again.
    disp.setSize (disp.getWidth() - 1, disp.getHeight());
    EXPECT_TRUE (disp.getWavePath().isEmpty());
    s.panel->getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (disp.getWavePath().isEmpty());
    EXPECT_TRUE (disp.isDotVisible());
}
