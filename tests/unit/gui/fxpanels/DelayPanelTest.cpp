// The delay section (through the filter delay panel, its first member): value texts, the
// sync toggle driving the Time text and the N/T/D selector through undo and loads,
// Initialize, the left part's layout and the side column's frame, low lanes, power.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_FltDlPnl.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
struct FilterDelayScene : EffectPanelScene<FX_FltDlPnl>
{
    explicit FilterDelayScene (Rig& rig) : EffectPanelScene (rig, 12) {}
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (panel->findControl (p)); }
    juce::Button& button (const char* p) { return *dynamic_cast<juce::Button*> (panel->findControl (p)); }
    juce::Slider& box (const char* p) { return *dynamic_cast<juce::Slider*> (panel->findControl (p)); }
    juce::String text (const char* p, double x)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (panel->findControl (p)))
            return k->knob.getTextFromValue (x);
        return box (p).getTextFromValue (x);
    }
    // The text of the value the binding stored (the float default, as a host would reload it).
    juce::String stored (const char* p)
    {
        const auto id = dynamic_cast<MKnobPanel*> (panel->findControl (p)) != nullptr ? juce::String (p) + "0"
                                                                                       : juce::String (p);
        return text (p, (double) panel->getUnitTree()[juce::Identifier (id)]);
    }
};
} // namespace

TEST (DelayPanel, ValueTextsAtDefaultsAndEnds)
{
    Rig rig;
    FilterDelayScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    EXPECT_EQ (s.panel->getPanelHeight(), 383);
    EXPECT_EQ (s.panel->getNumControls(), 16);
    ASSERT_TRUE (s.panel->isSynced());

    // Defaults, read back from the stored values.
    struct Default { const char* p; const char* text; };
    for (const auto& d : { Default { "e", "1/8" }, { "f", "0.0 %" }, { "g", "0.0 %" }, { "h", "41" }, { "i", "20 Hz" },
                           { "j", "9.56 kHz" }, { "k", "0.0 dB" }, { "l", "30 %" }, { "m", "0" }, { "n", "141.9 ms" },
                           { "p", "1058 Hz" }, { "q", "89" } })
        EXPECT_EQ (s.stored (d.p), d.text) << d.p;

    struct Case { const char* p; double x; const char* text; };
    const Case cases[] = {
        { "e", 0.0, "1/128" }, { "e", 0.13, "1/128" }, { "e", 0.14, "1/64" }, { "e", 0.94, "1/1" }, { "e", 1.0, "1/1" },
        { "f", 0.0, "-30.0 %" }, { "f", 1.0, "+30.0 %" }, { "g", 0.0, "-30.0 %" }, { "g", 1.0, "+30.0 %" },
        { "h", 1.0, "120" }, { "h", 0.0, "0" }, { "i", 0.5, "155.1 Hz" }, { "i", 1.0, "1.2 kHz" },
        { "j", 0.0, "500 Hz" }, { "j", 1.0, "20 kHz" }, { "k", 0.0, "-12.0 dB" }, { "k", 1.0, "+12.0 dB" },
        { "l", 1.0, "100 %" }, { "m", 1.0, "100" }, { "n", 0.0, "20 ms" }, { "n", 1.0, "1.5 s" },
        { "p", 0.0, "80   Hz" }, { "p", 1.0, "14000Hz" }, { "q", 0.0, "0" }, { "q", 1.0, "100" },
        // Bad stored values still give one of the panel's own texts.
        { "e", std::nan (""), "1/128" }, { "n", 7.0, "1.5 s" }, { "p", -3.0, "80   Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (s.text (c.p, c.x), c.text) << c.p << " " << c.x;

    s.button ("b").setToggleState (false, juce::sendNotificationSync);
    for (const auto& c : { Case { "e", 0.0, "30 ms" }, Case { "e", 0.55f, "206 ms" }, Case { "e", 1.0, "1000 ms" } })
        EXPECT_EQ (s.text (c.p, c.x), c.text) << c.x;

    // Tooltips, centre marks, display keys of all ten knobs.
    EXPECT_EQ (s.knob ("e").knob.getTooltip(), "Sets the delay time.");
    EXPECT_EQ (s.knob ("p").knob.getTooltip(), "Sets the center frequency.");
    EXPECT_EQ (s.button ("b").getTooltip(), "BPM synced speed");
    EXPECT_EQ (s.button ("c").getTooltip(), "Activates stereo pingpong mode.");
    EXPECT_EQ (s.box ("m").getTooltip(), "Sets the ducker sensitivity");
    EXPECT_EQ (s.box ("n").getTooltip(), "Sets the ducker release time");
    for (auto* p : { "f", "g", "k" })
        EXPECT_EQ ((int) s.knob (p).knob.getProperties()["cent"], 1) << p;
    EXPECT_EQ ((int) s.knob ("h").knob.getProperties()["cent"], 0);
    const char* const knobs[] = { "e", "f", "g", "h", "i", "j", "k", "l", "p", "q" };
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (s.knob (knobs[k]).displayKey, 12100 * 100 + k) << knobs[k];
    for (auto [p, flags] : { std::pair<const char*, const char*> { "b", "0010" }, { "c", "0000" }, { "d", "0001" } })
        EXPECT_EQ (s.button (p).getProperties()["cnrflg"].toString(), flags);
}

TEST (DelayPanel, SyncTogglesTimeTextAndSelectorThroughUndo)
{
    Rig rig;
    FilterDelayScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto tree = p.getUnitTree();
    zvtest::pump (350);
    EXPECT_FALSE (rig.undo.canUndo());
    auto& selector = p.getCharSelector();
    auto& time = s.knob ("e");
    EXPECT_TRUE (selector.isVisible());
    EXPECT_EQ (time.knob.getTextFromValue (time.knob.getValue()), "1/8");
    EXPECT_EQ (selector.getSelectedIndex(), 2);

    rig.undo.beginNewTransaction();
    s.button ("b").setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) tree["b"]);
    EXPECT_FALSE (selector.isVisible());
    EXPECT_EQ (time.knob.getTextFromValue (time.knob.getValue()), "206 ms");
    EXPECT_NEAR ((double) tree["e0"], 0.55, 1e-6); // the knob keeps its value

    rig.undo.beginNewTransaction();
    ASSERT_TRUE (rig.undo.undo());
    // The toggle reads the property at once; the selector follows the change's message.
    EXPECT_TRUE (s.button ("b").getToggleState());
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return selector.isVisible(); }));
    EXPECT_EQ (time.knob.getTextFromValue (time.knob.getValue()), "1/8");
    ASSERT_TRUE (rig.undo.redo());
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! selector.isVisible(); }));

    // Initialize with sync off: sync on, the selector shown with its letter kept; the
    // ducker boxes keep their values; the knobs and PP/Rev return to their defaults.
    selector.select (0);
    tree.setProperty ("m", 0.7, nullptr);
    tree.setProperty ("n", 0.2, nullptr);
    tree.setProperty ("c", true, nullptr);
    tree.setProperty ("h0", 0.9, nullptr);
    tree.setProperty ("p0", 0.1, nullptr);
    zvtest::pump (250);
    rig.undo.beginNewTransaction();
    p.initialize();
    zvtest::pumpUntil ([&] { return selector.isVisible(); });
    zvtest::pump (150);
    EXPECT_TRUE ((bool) tree["b"]);
    EXPECT_FALSE ((bool) tree["c"]);
    EXPECT_FALSE ((bool) tree["d"]);
    EXPECT_TRUE (selector.isVisible());
    EXPECT_EQ ((int) tree["o"], 0);
    EXPECT_EQ (selector.getSelectedIndex(), 0);
    EXPECT_NEAR ((double) tree["m"], 0.7, 1e-9);
    EXPECT_NEAR ((double) tree["n"], 0.2, 1e-9);
    EXPECT_NEAR ((double) tree["h0"], 0.35, 1e-6);
    EXPECT_NEAR ((double) tree["p0"], 0.5, 1e-6);
}

TEST (DelayPanel, UnitLoadedWithSyncOffShowsNoSelector)
{
    Rig rig;
    auto tree = rig.unit ("F", 12100);
    tree.setProperty ("b", false, nullptr);
    tree.setProperty ("e0", 0.0, nullptr);
    FilterDelayScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    zvtest::pump (350);
    EXPECT_FALSE (s.panel->isSynced());
    EXPECT_FALSE (s.panel->getCharSelector().isVisible());
    EXPECT_EQ (s.stored ("e"), "30 ms");
    // Folding hides it too; unfolding with sync on shows it.
    tree.setProperty ("b", true, nullptr);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return s.panel->getCharSelector().isVisible(); }));
    s.panel->getFoldButton().setToggleState (true, juce::sendNotificationSync);
    s.panel->resized();
    EXPECT_FALSE (s.panel->getCharSelector().isVisible());
}

TEST (DelayPanel, LeftPartAndSideColumnLayout)
{
    Rig rig;
    FilterDelayScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    using R = juce::Rectangle<int>;
    // 383 px: area 351 wide from x 28; left part 230, gutter 9, column 112 from x 267.
    struct Place { const char* p; R bounds; };
    for (const auto& c : { Place { "e", R (28, 90, 56, 52) },   Place { "h", R (202, 90, 56, 52) },
                           Place { "i", R (28, 144, 56, 52) },  Place { "l", R (202, 144, 56, 52) },
                           Place { "b", R (28, 63, 56, 22) },   Place { "o", R (88, 66, 50, 16) },
                           Place { "c", R (142, 63, 56, 22) },  Place { "d", R (199, 63, 59, 22) },
                           Place { "m", R (45, 27, 86, 29) },   Place { "n", R (155, 27, 86, 29) },
                           Place { "p", R (267, 144, 56, 52) }, Place { "q", R (325, 144, 54, 52) } })
        EXPECT_EQ (p.findControl (c.p)->getBounds(), c.bounds) << c.p;
    EXPECT_EQ (p.getColumnArea(), R (267, 4, 112, 192));
    EXPECT_EQ (p.getDisplayArea(), R (267, 4, 112, 136));
    EXPECT_EQ (p.getDuckerBox(), juce::Rectangle<float> (29.0f, 5.0f, 228.0f, 56.0f));
    // Background: ducker box, 1 px divider at x 262, display box, N/T/D slot.
    const auto& bg = p.getCardPath().getPath();
    EXPECT_TRUE (bg.contains (262.5f, 100.0f));
    EXPECT_FALSE (bg.contains (261.5f, 100.0f));
    EXPECT_FALSE (bg.contains (263.5f, 100.0f));
    EXPECT_TRUE (bg.contains (100.0f, 30.0f));
    EXPECT_TRUE (bg.contains (300.0f, 50.0f));
    EXPECT_TRUE (bg.contains (86.0f, 64.0f));
    EXPECT_FALSE (bg.contains (30.0f, 75.0f));
    EXPECT_FALSE (p.getLabelPath().getPath().isEmpty());
    EXPECT_LE (p.getLabelPath().getPath().getBounds().getBottom(), 5.0f + 0.3f * 56.0f + 1.0f);

    // Low lanes: every rectangle clamps, none negative; the knob rows keep what is left.
    for (int h : { 120, 60, 20, 8, 0 })
    {
        p.setBounds (0, 0, 383, h);
        for (int i = 0; i < p.getNumControls(); ++i)
        {
            const auto b = p.getControl (i)->getBounds();
            EXPECT_GE (b.getWidth(), 0) << h << " " << i;
            EXPECT_GE (b.getHeight(), 0) << h << " " << i;
        }
        EXPECT_GE (p.getDuckerBox().getHeight(), 0.0f);
        EXPECT_GE (p.getDisplayArea().getHeight(), 0);
        EXPECT_EQ (p.findControl ("i")->getHeight(), juce::jmin (52, juce::jmax (0, h - 8))) << h;
        // Nothing is left where a taller lane put it (an empty box may sit anywhere).
        for (auto* c : { "e", "i", "m", "p", "q" })
            if (! p.findControl (c)->getBounds().isEmpty())
                EXPECT_LE (p.findControl (c)->getBottom(), juce::jmax (h, 4)) << h << " " << c;
        EXPECT_LE (p.getDisplay().getBottom(), juce::jmax (h, 4)) << h;
    }
}

TEST (DelayPanel, PowerGreysControlsAndHidesLabelsAndRepublishRequest)
{
    Rig rig;
    rig.data->fxValues.publish (12100 * 100 + 60, 1.0f);
    FilterDelayScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    // The deferred update asks the engine to publish the filter once more.
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return rig.data->fxValues.read (12100 * 100 + 60) == 0.0f; }));

    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.updatePowerState();
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    EXPECT_TRUE (p.getCharSelector().isVisible());
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_TRUE (p.getCardPath().isVisible());
    p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p.updatePowerState();
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_TRUE (p.getControl (i)->isEnabled()) << i;
    EXPECT_TRUE (p.getLabelPath().isVisible());
}

TEST (DelayPanel, SectionWithoutSideColumnAndHoverToggles)
{
    // The section alone (a delay panel with no column, 262 px): the left part takes the
    // whole area, no divider, an empty column.
    Rig rig;
    FakeLane lane (0);
    rig.editor->addAndMakeVisible (lane);
    lane.setBounds (0, 0, 400, 220);
    FX_DelayPnl p (10100, "DELAY", rig.unit ("F", 10100), rig.undo, *rig.data, 262, {}, 0);
    lane.addAndMakeVisible (p);
    p.setAttaches (p.getUnitTree());
    p.setBounds (0, 0, 262, 200);
    EXPECT_EQ (p.getNumControls(), 14);
    EXPECT_EQ (p.findControl ("l")->getBounds(), juce::Rectangle<int> (202, 144, 56, 52));
    EXPECT_EQ (p.findControl ("d")->getBounds(), juce::Rectangle<int> (199, 63, 59, 22));
    EXPECT_EQ (p.getColumnArea().getWidth(), 0);
    EXPECT_LE (p.getCardPath().getPath().getBounds().getRight(), 258.0f);
    EXPECT_EQ ((int) p.getUnitTree()["o"], 2);
    EXPECT_NEAR ((double) p.getUnitTree()["l0"], 0.3, 1e-6);

    for (auto* t : { "b", "c", "d" })
    {
        expectHoverToggle (p.findControl (t), t);
        EXPECT_EQ (p.findControl (t)->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff171819)) << t;
    }
}
