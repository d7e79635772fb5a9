// The display base: the ready flag is taken once, absent keys stay absent, and frames run
// only while the display is showing, enabled and its unit unfolded.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FxDisplayBase.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

#include <limits>

using namespace paneltest;

// Drives the display base first on a bare MasterData, then as a child of a unit panel in a fake
// lane. Values go in through fxValues, keyed by unit id times 100 plus an index, and come back
// through readValue and takeReadyFlag. In the panel, each state change is followed by
// updateRunning before the ticker is checked.
TEST (FxDisplayBase, ReadyFlagAndAbsentKeys)
{
    MasterData data;
    FxDisplayBase d (data, 24100);
    // Absent: reads 0, taking the flag neither succeeds nor creates the key.
    EXPECT_EQ (d.readValue (0), 0.0f);
    EXPECT_FALSE (d.takeReadyFlag());
    EXPECT_FALSE (data.fxValues.contains (2410050));
    EXPECT_FALSE (data.fxValues.contains (2410000));

    data.fxValues.publish (2410050, 1.0f);
    EXPECT_TRUE (d.takeReadyFlag());
    EXPECT_FALSE (d.takeReadyFlag()); // taken once
    // Taking the flag leaves its key reading 0, so a further take fails until 1 is published
    // again.
    EXPECT_EQ (data.fxValues.read (2410050), 0.0f);

    data.fxValues.publish (2410001, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (d.readValue (1), 0.0f);
    // Infinity is not 0, so a plain test for non-zero would take it as ready.
    data.fxValues.publish (2410050, std::numeric_limits<float>::infinity());
    EXPECT_FALSE (d.takeReadyFlag());
}

TEST (FxDisplayBase, IdleWhileHiddenDisabledOrFolded)
{
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    lane.setBounds (0, 0, 400, 220);
    std::unique_ptr<FX_UnitPanelBase> panel;
    createUnitPanel (panel, 15100, 15, rig.unit ("F", 15100), rig.undo, *rig.data, lane);
    ASSERT_NE (panel, nullptr);
    lane.addAndMakeVisible (*panel);
    panel->setAttaches (panel->getUnitTree());
    panel->setBounds (0, 0, 200, 200);

    FxDisplayBase display (*rig.data, 15100);
    // The folded case acts on the panel's button, not on the display, so the display must sit
    // inside the panel.
    panel->addAndMakeVisible (display);
    display.setBounds (30, 10, 100, 40);

    struct Case
    {
        const char* what;
        std::function<void()> set, undo;
    };
    const Case cases[] = {
        { "hidden", [&] { display.setVisible (false); }, [&] { display.setVisible (true); } },
        { "disabled", [&] { display.setEnabled (false); }, [&] { display.setEnabled (true); } },
        { "folded", [&] { panel->getFoldButton().setToggleState (true, juce::dontSendNotification); },
          [&] { panel->getFoldButton().setToggleState (false, juce::dontSendNotification); } },
    };
    display.updateRunning();
    const bool showing = display.shouldRun();
    EXPECT_TRUE (showing);
    EXPECT_TRUE (display.getTicker().isRunning());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.set();
        display.updateRunning();
        EXPECT_FALSE (display.getTicker().isRunning());
        // Each case restores what it changed, so the next one starts from a running display.
        c.undo();
        display.updateRunning();
        EXPECT_EQ (display.getTicker().isRunning(), showing);
    }
    display.setVisible (false);
    display.updateRunning();
    EXPECT_FALSE (display.getTicker().isRunning());
    // The panel does not own the display, a local, so it is detached while both still exist.
    panel->removeChildComponent (&display);
}
