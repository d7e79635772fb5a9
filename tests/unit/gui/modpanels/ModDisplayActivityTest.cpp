// Under a display server: each live display updates only while it is showing and enabled,
// and stops within a second of power-off or folding.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/modpanels/Mod_EnvfPanel.h"
#include "gui/modpanels/Mod_LfoPanel.h"
#include "gui/modpanels/Mod_MidiPanels.h"
#include "gui/modpanels/Mod_RndPanel.h"
#include "gui/modpanels/Mod_TdLfoPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>


using namespace paneltest;

namespace
{

// Shows five modulation panels in a real desktop window and compares how often their displays
// update while showing, after being switched off or folded, and after being brought back. The
// place lambda hands each new panel to owned and records a Probe with raw pointers into it, so
// probes may only be used until owned is cleared. The order of creation matters: index 2 is cast
// to the envelope display, indices 0 to 2 are powered off and the last two are folded. Each phase
// pumps the message loop and then checks isActive and getUpdateCount.
struct Probe
{
    Mod_ContentPanel* panel;
    ModDisplayBase* display;
};
} // namespace

TEST (ModDisplayActivity, UpdatesOnlyWhileShowingAndEnabled)
{
    // Without a display no component can be showing, so the update checks would have nothing to
    // measure.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    Rig rig;
    ignoreXErrors();
    juce::DocumentWindow window ("activity", juce::Colours::black, 0);
    window.setContentNonOwned (rig.editor.get(), true);
    window.setVisible (true);

    std::vector<std::unique_ptr<Mod_ContentPanel>> owned;
    std::vector<Probe> probes;
    // Takes over the raw pointer from the caller's new. The display is a member of that panel, so
    // its address stays valid as long as owned holds the panel.
    auto place = [&] (auto* panel, ModDisplayBase& display)
    {
        owned.emplace_back (panel);
        rig.editor->addAndMakeVisible (*panel);
        panel->setAttaches (panel->getUnitTree());
        // getPanelHeight() is passed as the width. The probe is added afterwards, so the panels
        // start at x 0, 10, 20, 30 and 40.
        panel->setBounds ((int) probes.size() * 10, 0, panel->getPanelHeight(), 200);
        probes.push_back ({ panel, &display });
    };
    auto tree = [&] (int id) { return rig.unit ("M", id); };
    juce::ValueTree t[5] = { tree (10100), tree (13100), tree (14100), tree (11100), tree (21100) };
    { auto* p = new Mod_LfoPanel (10100, "LFO", t[0], rig.undo, *rig.data); place (p, p->display); }
    { auto* p = new Mod_RndPanel (13100, "RND", t[1], rig.undo, *rig.data); place (p, p->display); }
    { auto* p = new Mod_EnvfPanel (14100, "ENVF", t[2], rig.undo, *rig.data); place (p, p->display); }
    { auto* p = new Mod_TdLfoPanel (11100, "2DLFO", t[3], rig.undo, *rig.data); place (p, p->display); }
    { auto* p = new Mod_MidiNotePanel (21100, "MIDI NOTE", t[4], rig.undo, *rig.data); place (p, p->display); }

    // The key is the unit id times 100 plus 50: 14100 gives 1410050. Holding 0.5 makes the trace a
    // flat line at mid-height, which the centre check below relies on.
    rig.data->unitValues.publish (1410050, 0.5f);
    // A loaded machine delays frames and ticks: wait for the updates, not a fixed time.
    const auto allUpdatedSince = [&] (const std::vector<int>& before)
    {
        // Strictly more than before plus two, so each display needs at least three new updates;
        // one late tick is not taken for running.
        for (size_t i = 0; i < probes.size(); ++i)
            if (probes[i].display->getUpdateCount() <= before[i] + 2)
                return false;
        return true;
    };
    zvtest::pump (600);
    zvtest::pumpUntil ([&] { return allUpdatedSince (std::vector<int> (probes.size(), 0)); }, 10000);
    {
        auto& envf = static_cast<EnvfDispPanel&> (*probes[2].display);
        EXPECT_TRUE (envf.isTraceVisible());
        EXPECT_FALSE (envf.getTracePath().isEmpty());
        EXPECT_NEAR (envf.getTracePath().getBounds().getCentreY(), envf.getPlotArea().getCentreY(), 0.01f);
    }
    for (auto& pr : probes)
    {
        EXPECT_TRUE (pr.display->isActive()) << pr.panel->getUnitId();
        EXPECT_GT (pr.display->getUpdateCount(), 2) << pr.panel->getUnitId() << " runs while showing";
    }

    // Power off the first three, fold the last two: all stop within a second.
    for (size_t i = 0; i < probes.size(); ++i)
    {
        // triggerClick only posts the click, so the power change happens during the pump below,
        // while the fold toggle acts at once.
        if (i < 3)
            probes[i].panel->getTitleBar().powerButton.triggerClick();
        else
        {
            // Folded, the rack gives the unit its title strip's width.
            probes[i].panel->getFoldButton().setToggleState (! probes[i].panel->isFolded(), juce::sendNotificationSync);
            probes[i].panel->setSize (24, 200);
        }
    }
    zvtest::pump (1100);
    // They stop on a timer, later on a loaded machine: wait for it, bounded.
    zvtest::pumpUntil ([&]
                       {
                           for (auto& pr : probes)
                               if (pr.display->isActive())
                                   return false;
                           return true;
                       });
    std::vector<int> counts;
    for (auto& pr : probes)
    {
        // The count is taken only after the wait for inactivity, so the later comparison can
        // demand exact equality.
        EXPECT_FALSE (pr.display->isActive()) << pr.panel->getUnitId();
        counts.push_back (pr.display->getUpdateCount());
    }
    zvtest::pump (500);
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ (probes[i].display->getUpdateCount(), counts[i]) << probes[i].panel->getUnitId() << " stopped";

    // Back on and unfolded: running again.
    for (size_t i = 0; i < probes.size(); ++i)
    {
        if (i < 3)
            probes[i].panel->getTitleBar().powerButton.triggerClick();
        else
        {
            // The same negated toggle as before now unfolds. The width has to be restored by hand
            // too, as no rack does it here.
            probes[i].panel->getFoldButton().setToggleState (! probes[i].panel->isFolded(), juce::sendNotificationSync);
            probes[i].panel->setSize (probes[i].panel->getPanelHeight(), 200);
        }
    }
    zvtest::pumpUntil ([&] { return allUpdatedSince (counts); }, 10000);
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_GT (probes[i].display->getUpdateCount(), counts[i] + 2) << probes[i].panel->getUnitId() << " resumed";

    // The panels go while their parent editor still exists, and the pointers in probes dangle from
    // here on. The window does not own the editor, so it only lets go of it.
    owned.clear();
    window.clearContentComponent();
}
