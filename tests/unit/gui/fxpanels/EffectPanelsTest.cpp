// The chorus, phaser, vibrato, pulse-mod, envelope-shaper, Haas, biquad, ladder, gate and
// compressor panels on bare unit trees: defaults, undo, Initialize, power, macro marks,
// display keys and layout.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_BiquadPnl.h"
#include "gui/fxpanels/FX_LadderPnl.h"
#include "gui/fxpanels/FX_ModFxPanels.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/AsgmKnob.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
struct PanelRow
{
    int type;
    const char* cls;
    int width;
    std::vector<std::pair<const char*, double>> defaults; // stored property -> value
    std::vector<const char*> knobTexts;                   // the knobs' texts at their defaults
    const char* firstKnob;                                // letter of knob 0
};

const std::vector<PanelRow>& panelRows()
{
    static const std::vector<PanelRow> rows = {
        { 15, "FX_ChorusPnl", 200,
          { { "b", 0 }, { "c0", 0.7 }, { "d0", 0.2 }, { "e0", 0.4 }, { "f0", 0 }, { "g0", 1 }, { "h0", 1 }, { "i", 0 }, { "j", 0.8 } },
          { "0.97 Hz", "2.7 ms", "40 %", "0 %", "100 %", "100 %" }, "c" },
        { 20, "FX_PhaserPnl", 200,
          { { "b", 0 }, { "c0", 0.4 }, { "d0", 0.481 }, { "e0", 0.5 }, { "f0", 0.4 }, { "g0", 0.1 }, { "h0", 1 }, { "i", 0 }, { "j", 0 } },
          { "1.22 Hz", "1 kHz", "50 %", "40 %", "10 %", "100 %" }, "c" },
        { 17, "FX_VibratoPnl", 148,
          { { "b", 0 }, { "c0", 0.5 }, { "d0", 0.35 }, { "e0", 0 }, { "f0", 0.5 }, { "g", 0 }, { "h", 1 } },
          { "0.64 Hz", "35 %", "0 %", "0.0 dB" }, "c" },
        { 33, "FX_PlsMdPnl", 200,
          { { "b", 0 }, { "c0", 0.5 }, { "d0", 0.5 }, { "e0", 0.8 }, { "f0", 0.5 }, { "g0", 1 }, { "h", (double) 0.1033f }, { "i", (double) 0.96731f } },
          { "50", "50", "80", "0.0 dB", "100 %" }, "c" },
        { 39, "FX_EnvShprPnl", 89, { { "b0", 0.5 }, { "c0", 0.5 }, { "d0", 1 } }, { "0", "0", "100 %" }, "b" },
        { 49, "FX_HaasPnl", 89, { { "b0", 0.5 } }, { "---" }, "b" },
        { 24, "FX_BiquadPnl", 200, { { "b", 0 }, { "c0", 0.7 }, { "d0", 0.5 }, { "e0", 0.5 } },
          { "2.69 kHz", "5.0", "0.0 dB" }, "c" },
        { 25, "FX_LadderPnl", 200, { { "b", 0 }, { "c0", 0.7 }, { "d0", 0.5 }, { "e0", 0 }, { "f", 0.3 } },
          { "2.69 kHz", "50", "0" }, "c" },
        { 38, "FX_GatePnl", 148, { { "b0", 0.3 }, { "c0", 0.552 }, { "d", 0.09 }, { "e", 0.43 } },
          { "-31.59 dB", "3.17  :  1" }, "b" },
        { 37, "FX_CompPnl", 262,
          { { "b0", 0.8728 }, { "c0", 0.552 }, { "d0", 0.5 }, { "e0", 1 }, { "f", 0.15 }, { "g", 0.43 }, { "h", 0 } },
          { "0 dB", "3  :  1", "0 dB", "100 %" }, "b" },
    };
    return rows;
}

struct Scene
{
    Scene (Rig& rig, const PanelRow& row) : lane (0)
    {
        rig.editor->addAndMakeVisible (lane);
        lane.setBounds (0, 0, 800, 220);
        const int id = row.type * 1000 + 100;
        createUnitPanel (owned, id, row.type, rig.unit ("F", id), rig.undo, *rig.data, lane);
        panel = dynamic_cast<FX_TablePnl*> (owned.get());
        if (panel != nullptr)
        {
            lane.addAndMakeVisible (*panel);
            panel->setAttaches (panel->getUnitTree());
            panel->setBounds (0, 0, panel->getPanelHeight(), 200);
        }
    }
    FakeLane lane;
    std::unique_ptr<FX_UnitPanelBase> owned;
    FX_TablePnl* panel = nullptr;
};
} // namespace

TEST (EffectPanels, DefaultsUndoInitializePowerMacrosAndKeys)
{
    for (const auto& row : panelRows())
    {
        SCOPED_TRACE (row.cls);
        Rig rig;
        Scene scene (rig, row);
        ASSERT_NE (scene.panel, nullptr);
        auto& p = *scene.panel;
        auto tree = p.getUnitTree();
        const int id = p.getUnitId();
        EXPECT_EQ (p.getPanelHeight(), row.width);

        // Bare tree: every property with its default, no undo step.
        for (auto [name, value] : row.defaults)
            EXPECT_NEAR ((double) tree[name], value, 1.0e-6) << name;
        EXPECT_FALSE (rig.undo.canUndo());

        // Value texts at the defaults and display keys in knob order.
        auto knobs = knobsOf (p);
        ASSERT_EQ (knobs.size(), row.knobTexts.size());
        for (size_t k = 0; k < knobs.size(); ++k)
        {
            EXPECT_EQ (knobs[k]->knob.getTextFromValue (knobs[k]->knob.getValue()), row.knobTexts[k]) << k;
            EXPECT_EQ (knobs[k]->displayKey, id * 100 + (int) k);
        }

        // A turn is one undo step.
        rig.undo.beginNewTransaction();
        knobs[0]->knob.setValue (0.9, juce::sendNotificationSync);
        EXPECT_NEAR ((double) tree[juce::String (row.firstKnob) + "0"], 0.9, 1e-9);
        EXPECT_TRUE (rig.undo.undo());
        EXPECT_FALSE (rig.undo.canUndo());

        // Macro marks: slot 2 of knob 0 holds 20103 -> used[3]; 20109 and "abc" mark nothing.
        const juce::String slot2 = juce::String (row.firstKnob) + "3";
        for (auto [source, mark] : { std::pair<juce::var, int> { 20103, 3 }, { 20109, -1 }, { "abc", -1 } })
        {
            tree.setProperty (slot2, source, nullptr);
            knobs[0]->slot (1).updateModTargetDisp();
            int used[8] = {};
            p.collectUsedMacros (used);
            for (int m = 0; m < 8; ++m)
                EXPECT_EQ (used[m], m == mark ? 1 : 0) << source.toString() << " macro " << m;
        }

        // Initialize of a folded, modulated, edited unit restores all, undoably.
        tree.setProperty (slot2, 20103, nullptr);
        knobs[0]->slot (1).updateModTargetDisp();
        tree.setProperty ("z", true, nullptr);
        for (auto [name, value] : row.defaults)
            tree.setProperty (name, juce::String (name).endsWith ("0") ? 0.77 : 1.0, nullptr);
        zvtest::pump (250);
        rig.undo.beginNewTransaction();
        p.initialize();
        zvtest::pump (250);
        // The knobs write on a timer, later on a loaded machine: wait for them, bounded.
        zvtest::pumpUntil ([&]
                           {
                               for (auto [name, value] : row.defaults)
                                   if (std::abs ((double) tree[name] - value) > 1.0e-6)
                                       return false;
                               return true;
                           });
        for (auto [name, value] : row.defaults)
            EXPECT_NEAR ((double) tree[name], value, 1.0e-6) << "after Initialize: " << name;
        EXPECT_FALSE ((bool) tree["z"]);
        EXPECT_TRUE ((bool) tree["a"]);
        EXPECT_EQ ((int) tree[slot2], 0);
        EXPECT_TRUE (rig.undo.canUndo());
        rig.undo.undo();
        EXPECT_NEAR ((double) tree[juce::String (row.firstKnob) + "0"], 0.77, 1e-9);
        rig.undo.redo();
        zvtest::pump (250);

        // Power off writes only "a"; knobs grey, selectors and labels hide.
        p.resized();
        ChangeLog log (tree);
        p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
        p.updatePowerState();
        zvtest::pump (150);
        log.tree.removeListener (&log);
        EXPECT_EQ (log.names, juce::StringArray ("a"));
        EXPECT_FALSE ((bool) tree["a"]);
        EXPECT_FALSE (p.getLabelPath().isVisible());
        EXPECT_TRUE (p.getCardPath().isVisible());
        for (int i = 0; i < p.getNumControls(); ++i)
        {
            auto* c = p.getControl (i);
            if (dynamic_cast<FxSelector*> (c) != nullptr)
                EXPECT_FALSE (c->isVisible()) << i;
            else
                EXPECT_FALSE (c->isEnabled()) << i;
        }
        p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
        p.updatePowerState();
        EXPECT_TRUE (p.getLabelPath().isVisible() || p.getLabelPath().getPath().isEmpty());
        for (auto* k : knobs)
            EXPECT_TRUE (k->isEnabled());
    }
}

TEST (EffectPanels, PhaserSyncChangesOnlyItsPropertyAndTheRateText)
{
    Rig rig;
    Scene scene (rig, panelRows()[1]);
    auto& p = *scene.panel;
    auto* sync = dynamic_cast<juce::Button*> (p.findControl ("j"));
    auto* rate = dynamic_cast<MKnobPanel*> (p.findControl ("c"));
    ASSERT_NE (sync, nullptr);
    ASSERT_NE (rate, nullptr);
    ChangeLog log (p.getUnitTree());
    sync->setToggleState (true, juce::sendNotificationSync);
    log.tree.removeListener (&log);
    EXPECT_EQ (log.names, juce::StringArray ("j"));
    EXPECT_EQ (rate->knob.getTextFromValue (0.4), "1");
    EXPECT_NEAR ((double) p.getUnitTree()["c0"], 0.4, 1e-6);
    EXPECT_EQ (sync->getProperties()["cnrflg"].toString(), "0010");
    // Initialize turns sync off through its binding.
    p.initialize();
    EXPECT_FALSE ((bool) p.getUnitTree()["j"]);
    EXPECT_EQ (rate->knob.getTextFromValue (0.4), "1.22 Hz");
}

TEST (EffectPanels, LayoutAtTwoLaneHeights)
{
    Rig rig;
    // Chorus at 200 px: card, strip and two rows; the third knob of a row is 52 px wide.
    Scene chorus (rig, panelRows()[0]);
    auto& c = *chorus.panel;
    EXPECT_EQ (c.findControl ("c")->getBounds(), juce::Rectangle<int> (28, 90, 56, 52));
    EXPECT_EQ (c.findControl ("e")->getBounds(), juce::Rectangle<int> (144, 90, 52, 52));
    EXPECT_EQ (c.findControl ("h")->getBounds(), juce::Rectangle<int> (144, 144, 52, 52));
    EXPECT_EQ (c.findControl ("b")->getBounds(), juce::Rectangle<int> (29, 64, 166, 20));
    EXPECT_FALSE (c.getLabelPath().getPath().isEmpty());
    // A low lane: an empty card, its boxes shrink to nothing, the rows keep their places.
    c.setBounds (0, 0, 200, 120);
    EXPECT_EQ (c.findControl ("c")->getBounds().getY(), 10);
    EXPECT_EQ (c.findControl ("f")->getBounds().getY(), 64);
    EXPECT_LE (c.findControl ("i")->getHeight(), 0);

    // Phaser: sync toggle 83 px, selector 82 x 20 beside it.
    Scene phaser (rig, panelRows()[1]);
    EXPECT_EQ (phaser.panel->findControl ("j")->getBounds(), juce::Rectangle<int> (28, 63, 83, 22));
    EXPECT_EQ (phaser.panel->findControl ("b")->getBounds(), juce::Rectangle<int> (113, 64, 82, 20));

    // Narrow panels at 87 px: 78 px available -> rows of 25.
    Scene env (rig, panelRows()[4]);
    env.panel->setBounds (0, 0, 89, 87);
    const auto k = knobsOf (*env.panel);
    EXPECT_EQ (k[0]->getBounds(), juce::Rectangle<int> (28, 6, 56, 23));
    EXPECT_EQ (k[1]->getBounds(), juce::Rectangle<int> (28, 31, 56, 23));
    EXPECT_EQ (k[2]->getBounds(), juce::Rectangle<int> (28, 56, 56, 23));
    Scene haas (rig, panelRows()[5]);
    haas.panel->setBounds (0, 0, 89, 87);
    EXPECT_EQ (knobsOf (*haas.panel)[0]->getBounds(), juce::Rectangle<int> (28, 31, 56, 23));

    // Folded: nothing of the body shows.
    haas.panel->getUnitTree().setProperty ("z", true, nullptr);
    zvtest::pump (50);
    haas.panel->resized();
    if (haas.panel->isFolded())
        EXPECT_FALSE (knobsOf (*haas.panel)[0]->isVisible());
}

TEST (EffectPanels, DeletedWithin300msNeverUpdatesLater)
{
    Rig rig;
    for (const auto& row : panelRows())
    {
        Scene scene (rig, row);
        scene.owned.reset();
    }
    zvtest::pump (400);
    SUCCEED();
}

TEST (EffectPanels, BiquadTextsGainVisibilityInitializeAndLayout)
{
    // Texts: Cutoff logarithmic and truncated, Q linear, Gain signed above the centre.
    const struct { TextRule rule; double x; const char* text; } texts[] = {
        { TextRule::filterCutoff, 0.0, "20 Hz" },   { TextRule::filterCutoff, 0.5, "664.1 Hz" },
        { TextRule::filterCutoff, 1.0, "22 kHz" },  { TextRule::biquadQ, 0.0, "0.1" },
        { TextRule::biquadQ, 1.0, "10.0" },         { TextRule::gain, 0.0, "-12.0 dB" },
        { TextRule::gain, 0.5, "0.0 dB" },          { TextRule::gain, 1.0, "+12.0 dB" },
    };
    for (const auto& t : texts)
        EXPECT_EQ (applyTextRule (t.rule, t.x), t.text) << t.x;

    Rig rig;
    Scene scene (rig, panelRows()[6]);
    auto* p = dynamic_cast<FX_BiquadPnl*> (scene.panel);
    ASSERT_NE (p, nullptr);
    auto& mode = p->getModeSelector();
    auto* gain = p->findControl ("e");
    zvtest::pump (350);
    EXPECT_FALSE (gain->isVisible()); // LP

    // Gain per type, through the strip (a click is one undoable write of "b").
    for (int type = 0; type < 7; ++type)
    {
        rig.undo.beginNewTransaction();
        mode.getButton (type).triggerClick();
        zvtest::pump (60);
        EXPECT_EQ ((int) p->getUnitTree()["b"], type);
        EXPECT_EQ (gain->isVisible(), type > 3) << type;
    }

    // Off on BELL: Gain stays, greyed; the strip hides.
    mode.select (5);
    zvtest::pump (60);
    p->getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p->updatePowerState();
    EXPECT_TRUE (gain->isVisible());
    EXPECT_FALSE (gain->isEnabled());
    EXPECT_FALSE (mode.isVisible());
    p->getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p->updatePowerState();

    // Initialize on HI returns LP and hides Gain once the strip syncs; undo brings both back.
    mode.select (6);
    zvtest::pump (60);
    rig.undo.beginNewTransaction();
    p->initialize();
    zvtest::pump (60);
    EXPECT_EQ ((int) p->getUnitTree()["b"], 0);
    EXPECT_FALSE (gain->isVisible());
    rig.undo.beginNewTransaction();
    rig.undo.undo();
    zvtest::pump (60);
    EXPECT_EQ ((int) p->getUnitTree()["b"], 6);
    EXPECT_TRUE (gain->isVisible());

    // Layout: knobs 56 px with 2 px gaps on the bottom row, the strip above, cells of 19 px
    // in a 142 px strip with 8 px left over.
    const auto c = p->findControl ("c")->getBounds(), d = p->findControl ("d")->getBounds();
    EXPECT_EQ (c.getWidth(), 56);
    EXPECT_EQ (c.getHeight(), 52);
    EXPECT_EQ (d.getX(), c.getRight() + 2);
    EXPECT_EQ (mode.getBottom() + 1 + 6, c.getY());
    // Display inset 2 px in its box, which ends on the row above the strip (strip = selector + 1).
    EXPECT_EQ (p->getDisplayArea().getBottom() + 2 + 1 + 1, mode.getY());
    mode.setSize (142, 21);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (mode.getButton (i).getBounds(), juce::Rectangle<int> (1 + 19 * i, 1, 19, 19)) << i;
    // A low lane clamps, never negative.
    p->setBounds (0, 0, 200, 40);
    for (int i = 0; i < p->getNumControls(); ++i)
        EXPECT_GE (p->getControl (i)->getHeight(), 0);
    EXPECT_GE (p->getDisplayArea().getHeight(), 0);
}

TEST (EffectPanels, LadderSmoothTypeStripInitializeAndLayout)
{
    EXPECT_EQ (applyTextRule (TextRule::truncatedPercent, 0.3), "30%");
    EXPECT_EQ (applyTextRule (TextRule::truncatedPercent, 0.999), "99%");
    EXPECT_EQ (applyTextRule (TextRule::truncatedPercent, 1.0), "100%");

    Rig rig;
    Scene scene (rig, panelRows()[7]);
    auto* p = dynamic_cast<FX_LadderPnl*> (scene.panel);
    ASSERT_NE (p, nullptr);
    auto* mode = dynamic_cast<FxSelector*> (p->findControl ("b"));
    auto* smooth = dynamic_cast<juce::Slider*> (p->findControl ("f"));
    ASSERT_NE (mode, nullptr);
    ASSERT_NE (smooth, nullptr);
    EXPECT_EQ (smooth->getTextFromValue (smooth->getValue()), "30%");
    EXPECT_EQ (smooth->getTooltip(), "Sets the smoothness of the cutoff change");
    EXPECT_EQ (mode->getNumButtons(), 3);

    // Layout: the strip splits 39.5 / 60.5; type buttons 21 px from x = 1; "Smooth" label
    // glyphs in the right part, the box right of them, inset 3 px.
    const auto c = p->findControl ("c")->getBounds();
    const auto strip = mode->getBounds().expanded (1);
    const int stripWidth = p->getDisplayArea().getWidth() + 4; // the box's width: the display is inset 2 px
    EXPECT_EQ (strip.getX(), c.getX());
    EXPECT_EQ (c.getWidth(), 56);
    EXPECT_EQ (strip.getWidth(), stripWidth - (int) (0.605 * stripWidth));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (mode->getButton (i).getBounds(), juce::Rectangle<int> (1 + 21 * i, 1, 21, mode->getHeight() - 2)) << i;
    const int r = (int) (0.605 * stripWidth);
    const int l = (int) (0.45 * (r - 1));
    EXPECT_EQ (smooth->getBounds(),
               juce::Rectangle<int> (strip.getRight() + 1 + l + 1, strip.getY(), r - 1 - l - 1, strip.getHeight()).reduced (3));
    EXPECT_FALSE (p->getLabelPath().getPath().isEmpty());
    const auto labelBox = p->getLabelPath().getPath().getBounds();
    EXPECT_GT (labelBox.getX(), (float) strip.getRight());
    EXPECT_LT (labelBox.getRight(), (float) smooth->getX());

    // Initialize on HP with Smooth moved: LP and 0.3 come back; undo restores both.
    mode->select (2);
    smooth->setValue (0.999, juce::sendNotificationSync);
    zvtest::pump (60);
    EXPECT_EQ ((int) p->getUnitTree()["b"], 2);
    rig.undo.beginNewTransaction();
    p->initialize();
    zvtest::pump (60);
    EXPECT_EQ ((int) p->getUnitTree()["b"], 0);
    EXPECT_EQ (mode->getSelectedIndex(), 0);
    EXPECT_NEAR ((double) p->getUnitTree()["f"], 0.3, 1e-6);
    rig.undo.beginNewTransaction();
    rig.undo.undo();
    zvtest::pump (60);
    EXPECT_EQ ((int) p->getUnitTree()["b"], 2);
    EXPECT_EQ (mode->getSelectedIndex(), 2);
    EXPECT_NEAR ((double) p->getUnitTree()["f"], 0.999, 1e-6);

    // A low lane clamps, never negative.
    p->setBounds (0, 0, 200, 40);
    for (int i = 0; i < p->getNumControls(); ++i)
        EXPECT_GE (p->getControl (i)->getHeight(), 0);
    EXPECT_GE (p->getDisplayArea().getHeight(), 0);
}

// The selector strip under the card: its top corners square; the bottom ones rounded, but
// for the bottom-left one where a sync toggle sits left of the strip.
TEST (EffectPanels, SelectorStripCorners)
{
    const struct
    {
        int type;
        bool roundedBottomLeft;
    } rows[] = { { 15, true }, { 16, true }, { 17, true }, { 33, true }, { 18, false }, { 19, false }, { 20, false } };
    for (const auto& row : rows)
    {
        Rig rig;
        EffectPanelScene<FX_TablePnl> scene (rig, row.type);
        ASSERT_NE (scene.panel, nullptr) << row.type;
        // The selector fills the strip less 1 px on every side.
        const auto strip = scene.panel->findControl ("b")->getBounds().expanded (1).toFloat();
        const auto& path = scene.panel->getCardPath().getPath();
        const float in = 0.25f;
        EXPECT_TRUE (path.contains (strip.getX() + in, strip.getY() + in)) << row.type << " top left";
        EXPECT_TRUE (path.contains (strip.getRight() - in, strip.getY() + in)) << row.type << " top right";
        EXPECT_EQ (path.contains (strip.getX() + in, strip.getBottom() - in), ! row.roundedBottomLeft) << row.type << " bottom left";
        EXPECT_FALSE (path.contains (strip.getRight() - in, strip.getBottom() - in)) << row.type << " bottom right";
        EXPECT_TRUE (path.contains (strip.getCentreX(), strip.getCentreY())) << row.type;
    }
}
