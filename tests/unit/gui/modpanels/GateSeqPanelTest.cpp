// The gate sequencer's panel on a master tree with its undo manager: painting the grid by
// dragging, Dice, the disc on the playing step, the value texts and the layout.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_GateSeqPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// Drives a gate sequencer panel inside a test editor through mouse events, button clicks and
// direct calls, then checks what reached the unit's tree, the undo history, the painted picture
// and the value texts. The rig builds the tree first, then the panel on it, and attaches the
// controls before any test touches them. Clicks made with triggerClick arrive through the message
// queue, so the tests pump it before they look at the result.
constexpr int unitId = 18100;

struct GateRig
{
    GateRig() : tree (rig.unit ("M", unitId))
    {
        panel = std::make_unique<Mod_GateSeqPanel> (unitId, "GATESQ", tree, rig.undo, *rig.data);
        rig.editor->addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        panel->setBounds (0, 0, Mod_GateSeqPanel::width, 200);
    }
    // The centre is in the grid's own coordinates, which is what the mouse events sent to the grid
    // need.
    juce::Point<float> cellCentre (int k) { return panel->grid.step (k).getBounds().getCentre().toFloat(); }
    // Reads properties g10 to g25 from the tree rather than the buttons, so a step counts once its
    // change has been written through. A missing property reads as 0.
    juce::String steps() const
    {
        juce::String s;
        for (int k = 0; k < 16; ++k)
            s << ((bool) tree.getProperty ("g" + juce::String (10 + k)) ? "1" : "0");
        return s;
    }

    // Declaration order matters: the tree is made from the rig, and the panel uses both.
    // Destruction runs in reverse, so the panel goes before the editor, data and undo manager it
    // refers to.
    Rig rig;
    juce::ValueTree tree;
    std::unique_ptr<Mod_GateSeqPanel> panel;
};
} // namespace

TEST (GateSeqPanel, GridGesturesPaintSteps)
{
    struct Case
    {
        const char* what;
        const char* before;
        std::vector<int> path; // press on the first, drag over the rest
        const char* after;
    };
    // The press flips the first step, and the drag gives that new state to the steps it crosses
    // instead of flipping them. Crossing 4 and 5 twice therefore leaves them on.
    const Case cases[] = {
        { "off step, drag over three", "0000000000000000", { 0, 1, 2, 3 }, "1111000000000000" },
        { "on step paints off", "1111000000000000", { 1, 2, 3, 7 }, "1000000000000000" },
        { "revisiting keeps it", "0000000000000000", { 4, 5, 4, 5, 9 }, "0000110001000000" },
        { "off paints on over on steps", "0100000000000000", { 0, 1 }, "1100000000000000" },
    };
    for (const auto& c : cases)
    {
        GateRig g;
        // The synchronous notification writes the starting pattern to the tree before the gesture
        // begins.
        for (int k = 0; k < 16; ++k)
            g.panel->grid.step (k).setToggleState (c.before[k] == '1', juce::sendNotificationSync);
        auto& grid = g.panel->grid;
        grid.mouseDown (zvtest::mouseAt (grid, g.cellCentre (c.path.front())));
        for (size_t i = 1; i < c.path.size(); ++i)
            grid.mouseDrag (zvtest::mouseAt (grid, g.cellCentre (c.path[i])));
        grid.mouseUp (zvtest::mouseAt (grid, g.cellCentre (c.path.back())));
        EXPECT_EQ (g.steps(), c.after) << c.what;
    }

    // Outside every step and while off, presses are ignored.
    GateRig g;
    // The steps start 4 px inside the grid, so (1, 1) falls in its border.
    g.panel->grid.mouseDown (zvtest::mouseAt (g.panel->grid, { 1.0f, 1.0f }));
    g.panel->getTitleBar().powerButton.triggerClick();
    zvtest::pump (20);
    g.panel->grid.mouseDown (zvtest::mouseAt (g.panel->grid, g.cellCentre (0)));
    EXPECT_EQ (g.steps(), "0000000000000000");
}

TEST (GateSeqPanel, DiceAndClear)
{
    GateRig g;
    // A step turns on when its draw is above 0.55: 0.56 and 0.551 do, 0.55 itself does not. One
    // draw is used per step, in step order; an extra draw would shift the pattern.
    const float draws[16] = { 0.55f, 0.56f, 0.0f, 0.99f, 0.5f, 0.551f, 1.0f, 0.2f,
                              0.7f, 0.55f, 0.55f, 0.6f, 0.1f, 0.3f, 0.9f, 0.54f };
    int n = 0;
    g.panel->grid.drawForTest = [&] { return draws[n++ % 16]; };
    // A fresh transaction puts the whole roll into one undo step, so the single undo below clears
    // it.
    g.rig.undo.beginNewTransaction();
    g.panel->dice.triggerClick();
    zvtest::pump (20);
    EXPECT_EQ (g.steps(), "0101011010010010");
    // The writes go through the undo manager.
    g.rig.undo.beginNewTransaction();
    g.rig.undo.undo();
    EXPECT_EQ (g.steps(), "0000000000000000");
    g.rig.undo.redo();
    g.panel->grid.randomizeSteps (true);
    EXPECT_EQ (g.steps(), "0000000000000000");

    // Without an injected draw, two clicks are not the same sequence (16 fair-ish draws).
    g.panel->grid.drawForTest = nullptr;
    std::set<juce::String> seen;
    for (int i = 0; i < 4; ++i)
    {
        g.panel->grid.randomizeSteps (false);
        seen.insert (g.steps());
    }
    // This fails only if four rolls in a row give the same sequence.
    EXPECT_GT (seen.size(), 1u);
}

TEST (GateSeqPanel, DiscOnThePlayingStep)
{
    GateRig g;
    auto& grid = g.panel->grid;
    // The published position is truncated and held within 0..15: 15.9 gives 15, 20 gives 15 and -1
    // gives 0. The row for step 3 must stay last, because the pixel probe below looks at that
    // step.
    const std::pair<float, int> cases[] = { { 5.0f, 5 }, { 20.0f, 15 }, { -1.0f, 0 }, { 15.9f, 15 }, { 3.0f, 3 } };
    for (auto [published, cell] : cases)
    {
        g.rig.data->unitValues.publish (unitId * 100 + 50, published);
        grid.updateHighlight();
        const auto bounds = grid.step (cell).getBounds().toFloat();
        EXPECT_EQ (grid.getHighlightPath().getBounds(), bounds.reduced (1.0f)) << published;
    }
    EXPECT_TRUE (grid.isHighlightVisible());

    // Pixel probe at the cell centre: the disc's pink over the step fill, gone while off.
    auto probe = [&]
    {
        auto image = g.panel->createComponentSnapshot (g.panel->getLocalBounds(), true, 1.0f);
        // The snapshot covers the whole panel, so the grid's position is added to the step's
        // centre.
        const auto c = grid.getPosition() + grid.step (3).getBounds().getCentre();
        return image.getPixelAt (c.x, c.y);
    };
    EXPECT_EQ (probe(), juce::Colour (0xffefa1d2));
    // A look at 1x and 2x with a few steps on.
    for (int k : { 0, 5, 10, 15, 6 })
        grid.step (k).setToggleState (true, juce::sendNotificationSync);
    for (float scale : { 1.0f, 2.0f })
    {
        auto image = g.panel->createComponentSnapshot (g.panel->getLocalBounds(), true, scale);
        EXPECT_TRUE (zvtest::keepPng (image, scale == 1.0f ? "gatepanel-1x.png" : "gatepanel-2x.png"));
    }
    g.panel->getTitleBar().powerButton.triggerClick();
    zvtest::pump (20);
    EXPECT_FALSE (grid.isHighlightVisible());
    EXPECT_NE (probe(), juce::Colour (0xffefa1d2));
    EXPECT_FALSE (g.panel->getTitleBar().dragHandle.isVisible());
}

TEST (GateSeqPanel, TextsAndLayout)
{
    GateRig g;
    auto& p = *g.panel;
    auto& rate = p.knob ("e")->knob;
    // The same knob reads as a note length now and in Hz once toggle b is clicked: 0.0 is "64"
    // here and "0.01 Hz" there.
    EXPECT_EQ (rate.getTextFromValue (rate.getValue()), "1/16");
    EXPECT_EQ (rate.getTextFromValue (0.0), "64");
    EXPECT_EQ (rate.getTextFromValue (1.0), "1/64");
    p.toggle ("b")->triggerClick();
    zvtest::pump (20);
    const std::pair<double, const char*> free[] = { { 0.85, "27.09 Hz" }, { 1.0, "64.00 Hz" }, { 0.0, "0.01 Hz" } };
    for (auto [v, text] : free)
        EXPECT_EQ (rate.getTextFromValue (v), text) << v;
    EXPECT_EQ (p.knob ("f")->knob.getTextFromValue (1.0), "100%");
    // The control stores the count less one and drops fractions: 7.9 becomes 7 and shows as 8.
    const std::pair<double, const char*> counts[] = { { 1.0, "2" }, { 7.9, "8" }, { 15.0, "16" } };
    for (auto [v, text] : counts)
        EXPECT_EQ (p.stepCount.getTextFromValue (v), text) << v;
    EXPECT_EQ (p.stepCount.getTextFromValue (p.stepCount.getValue()), "16");

    const int x = 24 + 4;
    EXPECT_EQ (p.grid.getBounds().getWidth(), 92);
    EXPECT_EQ (p.grid.getBounds().getHeight(), 92);
    EXPECT_EQ (p.grid.getX(), x + 12);
    // 4 px of border plus three steps of 21 gives 67; a fourth step and the far border make up the
    // 92 px grid.
    EXPECT_EQ (p.grid.step (15).getBounds(), juce::Rectangle<int> (67, 67, 21, 21));
    EXPECT_EQ (p.toggle ("b")->getWidth(), 24);
    EXPECT_EQ (p.direction.getBounds().getX(), x + 26);
    // The y is taken from the control itself, so x, width and height are what is tested.
    EXPECT_EQ (p.stepCount.getBounds(), juce::Rectangle<int> (x + 63, p.stepCount.getY(), 24, 23));
    EXPECT_EQ (p.dice.getWidth(), 28);
    EXPECT_FALSE (p.toggle ("c")->isVisible());

    // initialize: steps off, 16 steps, sync back on.
    p.grid.step (2).setToggleState (true, juce::sendNotificationSync);
    p.stepCount.setValue (3.0, juce::sendNotificationSync);
    // Toggle b is still off from the click above, so step, count and sync all have something to
    // restore.
    p.initialize();
    zvtest::pump (20);
    EXPECT_EQ (g.steps(), "0000000000000000");
    EXPECT_EQ ((double) g.tree.getProperty ("h0"), 15.0);
    EXPECT_TRUE ((bool) g.tree.getProperty ("b"));
}
