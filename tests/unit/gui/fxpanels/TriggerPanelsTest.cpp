// The panels around a trigger box (triggered envelope, repeat): the box's layout, the
// envelope curve and its debounce, the held and latching triggers with the undo manager,
// the power click that stops a latching trigger, and the re-sync that must not write.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_RepeatPnl.h"
#include "gui/fxpanels/FX_TrigEnvPnl.h"
#include "gui/widgets/MBtnPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
constexpr int envId = 47100, repeatId = 46100;

MKnobPanel& knobOf (FX_TablePnl& p, const char* property)
{
    return *dynamic_cast<MKnobPanel*> (p.findControl (property));
}

juce::Slider& boxOf (FX_TablePnl& p, const char* property)
{
    return *dynamic_cast<juce::Slider*> (p.findControl (property));
}

juce::String textOf (FX_TablePnl& p, const char* property, double v)
{
    if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (property)))
        return k->knob.getTextFromValue (v);
    return boxOf (p, property).getTextFromValue (v);
}

// Records every value a property takes.
struct PropertyLog : juce::ValueTree::Listener
{
    PropertyLog (juce::ValueTree t, juce::Identifier p) : tree (t), property (p) { tree.addListener (this); }
    ~PropertyLog() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& p) override
    {
        if (p == property)
            values.push_back ((bool) t.getProperty (p));
    }
    juce::ValueTree tree;
    juce::Identifier property;
    std::vector<bool> values;
};

void press (BtnBase& b)
{
    b.mouseDown (zvtest::mouseAt (b, b.getLocalBounds().getCentre().toFloat()));
}

void release (BtnBase& b)
{
    b.mouseUp (zvtest::mouseAt (b, b.getLocalBounds().getCentre().toFloat()));
}
} // namespace

TEST (TriggerBox, LayoutOfTheThreeForms)
{
    // A 262-px panel's body (right of the 24-px title strip), 200 px high.
    const juce::Rectangle<int> body (24, 0, 238, 200);
    using Side = fxlayout::TriggerBoxSpec::Side;

    fxlayout::TriggerBoxSpec half;
    half.side = Side::half;
    half.captionTrim = 5;
    half.captionFraction = 0.33f;
    half.leftCaption = "Shape";
    half.rightCaption = "Gain";
    const auto e = fxlayout::triggerBox (body, 4, 52, 2.0f, half);
    EXPECT_EQ (e.knobRow, juce::Rectangle<int> (28, 144, 230, 52));
    EXPECT_EQ (e.strip, juce::Rectangle<int> (28, 116, 230, 22));
    EXPECT_EQ (e.upper, juce::Rectangle<int> (28, 4, 230, 109));
    EXPECT_EQ (e.side, juce::Rectangle<int> (144, 4, 114, 109)); // 230 / 2 + 1 less 2 px
    EXPECT_EQ (e.triggerBox, juce::Rectangle<int> (28, 4, 114, 109));
    EXPECT_EQ (e.trigger, juce::Rectangle<int> (56, 16, 58, 85)); // 28 / 12 insets
    EXPECT_EQ (e.leftBox, juce::Rectangle<int> (73, 119, 67, 16));
    EXPECT_EQ (e.rightBox, juce::Rectangle<int> (183, 119, 67, 16));
    EXPECT_FALSE (e.captions.isEmpty());
    // The display box is filled (with the strip); only the trigger box is outlined.
    EXPECT_TRUE (e.filled.contains (200.0f, 50.0f));
    EXPECT_TRUE (e.filled.contains (100.0f, 128.0f));
    EXPECT_FALSE (e.outlined.contains (100.0f, 50.0f));
    EXPECT_TRUE (e.outlined.getBounds().expanded (0.01f).contains (e.triggerBox.toFloat().expanded (0.5f, 0.0f)
                                                                       .withTrimmedBottom (0.5f)));

    fxlayout::TriggerBoxSpec plate;
    plate.side = Side::fixed;
    plate.sideWidth = 67;
    plate.sideOutlined = true;
    plate.insetX = 54;
    plate.stripButtonWidth = 56;
    plate.leftCaption = "HP";
    plate.rightCaption = "LP";
    const auto r = fxlayout::triggerBox (body, 4, 52, 2.0f, plate);
    EXPECT_EQ (r.side, juce::Rectangle<int> (193, 4, 65, 109)); // the 65-px Pan plate
    EXPECT_EQ (r.triggerBox, juce::Rectangle<int> (28, 4, 163, 109));
    EXPECT_EQ (r.trigger, juce::Rectangle<int> (82, 16, 55, 85)); // 54 / 12 insets
    EXPECT_EQ (r.stripButton, juce::Rectangle<int> (28, 116, 56, 22));
    EXPECT_EQ (r.stripBox, juce::Rectangle<int> (85, 116, 173, 22));
    // Halves 86 / 87; captions 25 / 26 px; boxes less their first pixel and 3 px all round.
    EXPECT_EQ (r.leftBox, juce::Rectangle<int> (114, 119, 54, 16));
    EXPECT_EQ (r.rightBox, juce::Rectangle<int> (201, 119, 54, 16));
    EXPECT_TRUE (r.outlined.getBounds().contains (r.side.toFloat().withTrimmedRight (0.5f).withTrimmedBottom (0.5f)));
    EXPECT_FALSE (r.filled.contains (220.0f, 50.0f));

    // The narrow form: no side plate, the column 1 px lower, the toggle across the strip.
    fxlayout::TriggerBoxSpec narrow;
    narrow.insetX = 2;
    narrow.topOffset = 1;
    narrow.stripButtonWidth = -1;
    const auto n = fxlayout::triggerBox ({ 24, 0, 65, 200 }, 4, 52, 2.0f, narrow);
    EXPECT_EQ (n.stripButton, juce::Rectangle<int> (28, 116, 57, 22));
    EXPECT_EQ (n.triggerBox, juce::Rectangle<int> (28, 5, 57, 108));
    EXPECT_EQ (n.trigger, juce::Rectangle<int> (30, 17, 53, 84));
    EXPECT_TRUE (n.filled.isEmpty());

    // Any height: nothing negative.
    for (int h : { 0, 10, 60, 90 })
    {
        const auto s = fxlayout::triggerBox ({ 24, 0, 238, h }, 4, 52, 2.0f, plate);
        for (auto rect : { s.knobRow, s.strip, s.upper, s.side, s.triggerBox, s.trigger, s.leftBox, s.rightBox })
            EXPECT_TRUE (rect.getWidth() >= 0 && rect.getHeight() >= 0) << h << " " << rect.toString();
    }
}

TEST (TrigEnvPanel, TextsKeysAndLayout)
{
    Rig rig;
    EffectPanelScene<FX_TrigEnvPnl> s (rig, 47);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    EXPECT_EQ (p.getPanelHeight(), 262);

    struct Text { const char* p; double x; const char* text; };
    for (const auto& t : { Text { "b", 0.0, "0.01 ms" }, Text { "b", 1.0, "300 ms" }, Text { "c", 0.0, "0.00 ms" },
                           Text { "c", 1.0, "999 ms" }, Text { "d", 1.0, "999 ms" }, Text { "d", 0.0, "0.05 ms" },
                           Text { "e", 0.5, "50 %" }, Text { "f", 0.999, "99" }, Text { "f", 0.5, "50" },
                           Text { "g", 0.5, "0.0dB" }, Text { "g", 1.0, "+12.0dB" }, Text { "g", 0.0, "-12.0dB" } })
        EXPECT_EQ (textOf (p, t.p, t.x), t.text) << t.p << " " << t.x;
    EXPECT_EQ (boxOf (p, "f").getTooltip(), "Controls the envelope shape.");
    EXPECT_EQ ((int) boxOf (p, "g").getProperties()["bi"], 1);
    EXPECT_EQ ((int) boxOf (p, "g").getProperties()["numlines"], 25);
    EXPECT_FALSE (boxOf (p, "f").getProperties().contains ("numlines"));

    // The trigger takes key + 0, the knobs + 1 .. + 4.
    EXPECT_EQ (p.getTrigger().displayKey, envId * 100);
    int k = 1;
    for (auto* prop : { "b", "c", "d", "e" })
        EXPECT_EQ (knobOf (p, prop).displayKey, envId * 100 + k++) << prop;
    EXPECT_TRUE (p.getTrigger().button.isMomentary());
    EXPECT_EQ (p.getTrigger().button.getProperties()["svgname"].toString(), "trig");

    EXPECT_EQ (p.getTrigger().getBounds(), juce::Rectangle<int> (56, 16, 58, 85));
    EXPECT_EQ (p.getDisplay().getBounds(), juce::Rectangle<int> (148, 8, 106, 101));
    EXPECT_EQ (boxOf (p, "f").getBounds(), juce::Rectangle<int> (73, 119, 67, 16));
    EXPECT_EQ (boxOf (p, "g").getBounds(), juce::Rectangle<int> (183, 119, 67, 16));
    EXPECT_EQ (knobOf (p, "b").getBounds(), juce::Rectangle<int> (28, 144, 56, 52));
    EXPECT_EQ (knobOf (p, "e").getBounds(), juce::Rectangle<int> (202, 144, 56, 52));
}

TEST (TrigEnvPanel, EnvelopePathAndItsDebounce)
{
    Rig rig;
    EffectPanelScene<FX_TrigEnvPnl> s (rig, 47);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    const auto plot = d.getPlotArea();
    ASSERT_GT (plot.getWidth(), 50.0f);

    // Attack, Hold, Decay at full end at 0.3, 0.65 and 1.0 of the plot width.
    struct Case { double a, h, dc, end; };
    for (const auto& c : { Case { 1, 0, 0, 0.3 }, Case { 1, 1, 0, 0.65 }, Case { 1, 1, 1, 1.0 }, Case { 0, 0, 1, 0.35 } })
    {
        knobOf (p, "b").knob.setValue (c.a, juce::sendNotificationSync);
        knobOf (p, "c").knob.setValue (c.h, juce::sendNotificationSync);
        knobOf (p, "d").knob.setValue (c.dc, juce::sendNotificationSync);
        p.refreshDisplay();
        const auto b = d.getCurve().getPath().getBounds();
        EXPECT_NEAR (b.getRight(), plot.getX() + (float) c.end * plot.getWidth(), 1.5f) << c.end;
        EXPECT_NEAR (b.getX(), plot.getX(), 1.0f);
        EXPECT_LE (b.getY(), plot.getY() + 1.0f); // reaches the top
    }
    // All zero: one vertical stroke at the plot's left edge, the plot's height.
    for (auto* prop : { "b", "c", "d" })
        knobOf (p, prop).knob.setValue (0.0, juce::sendNotificationSync);
    p.refreshDisplay();
    const auto v = d.getCurve().getPath().getBounds();
    EXPECT_LE (v.getWidth(), 1.5f);
    EXPECT_NEAR (v.getCentreX(), plot.getX(), 1.0f);
    EXPECT_NEAR (v.getHeight(), plot.getHeight(), 1.5f);

    // Shape redraws after the 3-ms debounce; Mix, Gain and the trigger never. (A loaded
    // machine delays the timer: wait for the redraw, bounded.)
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return ! p.isRefreshPending(); })); // the knobs' and the first refresh
    const int before = d.getRebuilds();
    boxOf (p, "f").setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (p.isRefreshPending());
    EXPECT_EQ (d.getRebuilds(), before);
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return d.getRebuilds() > before; }));
    EXPECT_EQ (d.getRebuilds(), before + 1);
    EXPECT_FLOAT_EQ (d.shape, 1.0f);
    knobOf (p, "e").knob.setValue (0.2, juce::sendNotificationSync);
    boxOf (p, "g").setValue (0.9, juce::sendNotificationSync);
    p.getTrigger().button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (p.isRefreshPending());
    zvtest::pump (40);
    EXPECT_EQ (d.getRebuilds(), before + 1);

    // Power off hides curve and captions and greys every control; on shows the curve at once.
    p.getUnitTree().setProperty ("a", false, nullptr);
    p.powerToggled();
    EXPECT_FALSE (d.isVisible());
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_TRUE (p.getOutlinePath().isVisible());
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    p.getUnitTree().setProperty ("a", true, nullptr);
    p.powerToggled();
    EXPECT_TRUE (d.isVisible());
    EXPECT_EQ (d.getRebuilds(), before + 3);
}

TEST (TrigEnvPanel, HeldTriggerMacrosAndInitializeWithUndo)
{
    Rig rig;
    EffectPanelScene<FX_TrigEnvPnl> s (rig, 47);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto unit = p.getUnitTree();
    auto& button = p.getTrigger().button;
    rig.undo.clearUndoHistory();

    // Press and release: "h0" true while held, then false, each an undo step.
    PropertyLog log (unit, "h0");
    press (button);
    EXPECT_TRUE ((bool) unit["h0"]);
    rig.undo.beginNewTransaction();
    release (button);
    EXPECT_FALSE ((bool) unit["h0"]);
    EXPECT_EQ (log.values, (std::vector<bool> { true, false }));
    rig.undo.beginNewTransaction();
    rig.undo.undo();
    EXPECT_TRUE ((bool) unit["h0"]);
    rig.undo.undo();
    EXPECT_FALSE ((bool) unit["h0"]);

    // A macro only in a trigger slot is not marked; one in a knob slot is.
    unit.setProperty ("h1", 20100, nullptr);
    unit.setProperty ("c3", 20102, nullptr);
    p.getTrigger().refreshSlots();
    knobOf (p, "c").refreshSlots();
    int used[8] = {};
    p.collectUsedMacros (used);
    EXPECT_EQ (used[0], 0);
    EXPECT_EQ (used[2], 1);

    // Initialize: boxes to 0.5, the trigger off with its slots cleared; one undo brings all back.
    unit.setProperty ("f", 0.1, nullptr);
    unit.setProperty ("g", 0.9, nullptr);
    unit.setProperty ("h0", true, nullptr);
    unit.setProperty ("h2", 40.0, nullptr);
    zvtest::pump (50); // the widgets follow the tree
    rig.undo.beginNewTransaction();
    p.initialize();
    zvtest::pump (50);
    EXPECT_DOUBLE_EQ ((double) unit["f"], 0.5);
    EXPECT_DOUBLE_EQ ((double) unit["g"], 0.5);
    EXPECT_FALSE ((bool) unit["h0"]);
    EXPECT_EQ ((int) unit["h1"], 0);
    rig.undo.beginNewTransaction();
    rig.undo.undo();
    EXPECT_DOUBLE_EQ ((double) unit["f"], 0.1);
    EXPECT_DOUBLE_EQ ((double) unit["g"], 0.9);
    EXPECT_TRUE ((bool) unit["h0"]);
    EXPECT_EQ ((int) unit["h1"], 20100);
}

TEST (RepeatPanel, TextsSyncKeysAndLayout)
{
    Rig rig;
    EffectPanelScene<FX_RepeatPnl> s (rig, 46);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    EXPECT_EQ (p.getPanelHeight(), 262);
    auto unit = p.getUnitTree();
    zvtest::pump (50);
    ASSERT_TRUE (p.isRateSynced()); // a new unit is synced

    struct Text { const char* p; double x; const char* text; };
    const double above = std::nextafter (0.5, 1.0), below = std::nextafter (0.5, 0.0);
    for (const auto& t : { Text { "c", 0.0, "1/128" },   Text { "c", 0.4, "1/12" },     Text { "c", 17.0 / 17.5, "1/1" },
                           Text { "c", 0.97, "3/4" },     Text { "d", 0.5, "x1.0" },     Text { "d", above, "x1" },
                           Text { "d", below, "x0.99" },  Text { "d", 0.75, "x2.5" },    Text { "d", 0.0, "x0.25" },
                           Text { "d", 1.0, "x4" },       Text { "g", 0.5, "C" },        Text { "g", 0.0, "L: 100" },
                           Text { "g", 1.0, "R: 100" },   Text { "e", 0.5, "100" },      Text { "e", 1.0, "200" },
                           Text { "f", 1.0, "100 %" },    Text { "h", 0.0, "20 Hz" },    Text { "h", 0.5, "316.6 Hz" },
                           Text { "h", 1.0, "5 kHz" },    Text { "i", 0.0, "50 Hz" },    Text { "i", 0.5, "1 kHz" },
                           Text { "i", 1.0, "20 kHz" } })
        EXPECT_EQ (textOf (p, t.p, t.x), t.text) << t.p << " " << t.x;

    // Sync writes only "b"; Duration keeps its value and switches its text.
    ChangeLog changes (unit);
    auto& sync = *dynamic_cast<juce::Button*> (p.findControl ("b"));
    sync.triggerClick();
    zvtest::pump (50);
    EXPECT_EQ (changes.names, juce::StringArray { "b" });
    EXPECT_FALSE (p.isRateSynced());
    EXPECT_FLOAT_EQ ((float) unit["c0"], 0.4f);
    for (const auto& t : { Text { "c", 0.0, "30 ms" }, Text { "c", 0.4, "121 ms" }, Text { "c", 1.0, "1000 ms" } })
        EXPECT_EQ (textOf (p, t.p, t.x), t.text) << t.x;
    EXPECT_EQ (knobOf (p, "c").knob.getTextFromValue (knobOf (p, "c").knob.getValue()), "121 ms");

    EXPECT_EQ (p.getTrigger().displayKey, repeatId * 100);
    int k = 1;
    for (auto* prop : { "c", "d", "e", "f", "g" })
        EXPECT_EQ (knobOf (p, prop).displayKey, repeatId * 100 + k++) << prop;
    EXPECT_FALSE (p.getTrigger().button.isMomentary());
    EXPECT_EQ (p.getTrigger().button.getProperties()["svgname"].toString(), "repeat");

    // The 65-px Pan plate with its knob, the trigger 54 px in, sync and the HP / LP boxes.
    EXPECT_EQ (p.getAreas().side.getWidth(), 65);
    EXPECT_EQ (knobOf (p, "g").getBounds(), juce::Rectangle<int> (197, 22, 57, 73));
    EXPECT_EQ (p.getTrigger().getBounds(), juce::Rectangle<int> (82, 16, 55, 85));
    EXPECT_EQ (sync.getBounds(), juce::Rectangle<int> (28, 116, 56, 22));
    EXPECT_EQ (boxOf (p, "h").getBounds(), juce::Rectangle<int> (114, 119, 54, 16));
    EXPECT_EQ (boxOf (p, "i").getBounds(), juce::Rectangle<int> (201, 119, 54, 16));
    int x = 28;
    for (auto* prop : { "c", "d", "e", "f" })
    {
        EXPECT_EQ (knobOf (p, prop).getBounds(), juce::Rectangle<int> (x, 144, 56, 52)) << prop;
        x += 58;
    }
}

TEST (RepeatPanel, LatchingTriggerStopsWithThePowerClickInOneUndoStep)
{
    Rig rig;
    EffectPanelScene<FX_RepeatPnl> s (rig, 46);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto unit = p.getUnitTree();
    auto& trigger = p.getTrigger().button;
    auto& power = p.getTitleBar().powerButton;
    zvtest::pump (50);
    rig.undo.clearUndoHistory();

    // Latching: one click on, the next off.
    trigger.triggerClick();
    zvtest::pump (30);
    EXPECT_TRUE ((bool) unit["j0"]);
    trigger.triggerClick();
    zvtest::pump (30);
    EXPECT_FALSE ((bool) unit["j0"]);
    trigger.triggerClick();
    zvtest::pump (30);
    ASSERT_TRUE ((bool) unit["j0"]);

    // The power click stops it: "a" and "j0" in one undo step.
    rig.undo.beginNewTransaction();
    power.triggerClick();
    zvtest::pump (30);
    EXPECT_FALSE ((bool) unit["a"]);
    EXPECT_FALSE ((bool) unit["j0"]);
    EXPECT_FALSE (trigger.isEnabled());
    rig.undo.beginNewTransaction();
    rig.undo.undo();
    EXPECT_TRUE ((bool) unit["a"]);
    EXPECT_TRUE ((bool) unit["j0"]);
    rig.undo.redo();
    EXPECT_FALSE ((bool) unit["a"]);
    EXPECT_FALSE ((bool) unit["j0"]);

    // Power on again leaves it off.
    zvtest::pump (30);
    power.triggerClick();
    zvtest::pump (30);
    EXPECT_TRUE ((bool) unit["a"]);
    EXPECT_FALSE ((bool) unit["j0"]);
    EXPECT_TRUE (trigger.isEnabled());

    // A trigger slot marks no macro; a knob slot does.
    unit.setProperty ("j3", 20104, nullptr);
    unit.setProperty ("g1", 20105, nullptr);
    p.getTrigger().refreshSlots();
    knobOf (p, "g").refreshSlots();
    int used[8] = {};
    p.collectUsedMacros (used);
    EXPECT_EQ (used[4], 0);
    EXPECT_EQ (used[5], 1);
}

TEST (RepeatPanel, ResyncOnlyGreysTheTriggerAndKeepsHistory)
{
    Rig rig;
    EffectPanelScene<FX_RepeatPnl> s (rig, 46);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto unit = p.getUnitTree();
    zvtest::pump (50);

    // A redo step waiting, then a loaded state with the unit off and its trigger on.
    knobOf (p, "f").knob.setValue (0.2, juce::sendNotificationSync);
    rig.undo.beginNewTransaction();
    rig.undo.undo();
    ASSERT_TRUE (rig.undo.canRedo());
    unit.setProperty ("a", false, nullptr);
    unit.setProperty ("j0", true, nullptr);
    ChangeLog changes (unit);
    zvtest::pump (50);

    // Re-binding, the re-sync after loads and undo, and the delayed first refresh.
    p.reattach();
    p.powerToggled();
    p.updatePowerState();
    zvtest::pump (400);
    EXPECT_TRUE ((bool) unit["j0"]);
    EXPECT_FALSE ((bool) unit["a"]);
    EXPECT_TRUE (changes.names.isEmpty()) << changes.names.joinIntoString (",");
    EXPECT_TRUE (rig.undo.canRedo());
    EXPECT_FALSE (p.getTrigger().isEnabled());
    EXPECT_TRUE (p.getTrigger().button.getToggleState());

    // A fresh panel on that state changes nothing either.
    Rig rig2;
    auto loaded = rig2.unit ("F", repeatId);
    loaded.copyPropertiesFrom (unit, nullptr);
    EffectPanelScene<FX_RepeatPnl> s2 (rig2, 46);
    ASSERT_NE (s2.panel, nullptr);
    ChangeLog changes2 (s2.panel->getUnitTree());
    zvtest::pump (400);
    EXPECT_TRUE ((bool) s2.panel->getUnitTree()["j0"]);
    EXPECT_TRUE (changes2.names.isEmpty());
    EXPECT_FALSE (rig2.undo.canUndo());
}

TEST (RepeatPanel, InitializeResetsBoxesSyncAndTriggerUndoably)
{
    Rig rig;
    EffectPanelScene<FX_RepeatPnl> s (rig, 46);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto unit = p.getUnitTree();
    unit.setProperty ("b", false, nullptr);
    unit.setProperty ("h", 0.5, nullptr);
    unit.setProperty ("i", 0.2, nullptr);
    unit.setProperty ("j0", true, nullptr);
    unit.setProperty ("j1", 20100, nullptr);
    unit.setProperty ("j2", 70.0, nullptr);
    zvtest::pump (50);
    rig.undo.clearUndoHistory();

    p.initialize();
    zvtest::pump (50);
    EXPECT_TRUE ((bool) unit["b"]);
    EXPECT_DOUBLE_EQ ((double) unit["h"], 0.0);
    EXPECT_DOUBLE_EQ ((double) unit["i"], 1.0);
    EXPECT_FALSE ((bool) unit["j0"]);
    EXPECT_EQ ((int) unit["j1"], 0);
    rig.undo.undo();
    EXPECT_FALSE ((bool) unit["b"]);
    EXPECT_DOUBLE_EQ ((double) unit["h"], 0.5);
    EXPECT_DOUBLE_EQ ((double) unit["i"], 0.2);
    EXPECT_TRUE ((bool) unit["j0"]);
    EXPECT_EQ ((int) unit["j1"], 20100);
}

namespace
{
struct TriggerRender : zvtest::LookTest
{
    // The panel in its lane at 1x and 2x, saved for a look; returns the 1x image.
    template <typename Panel>
    juce::Image render (EffectPanelScene<Panel>& s, const juce::String& name)
    {
        auto& p = *s.panel;
        s.frame (p.getPanelHeight(), 200);
        return paneltest::paintLaneAt1xAnd2x (s.lane, name);
    }
};

int litPixels (const juce::Image& image, juce::Rectangle<int> area, float brightness = 0.7f)
{
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            lit += image.getPixelAt (x, y).getBrightness() > brightness ? 1 : 0;
    return lit;
}
} // namespace

TEST_F (TriggerRender, TriggeredEnvelope)
{
    Rig rig;
    EffectPanelScene<FX_TrigEnvPnl> s (rig, 47);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    zvtest::pump (400);
    auto image = render (s, "trigenv");
    const auto display = p.getDisplay().getBounds().translated (4, 4);
    EXPECT_GT (litPixels (image, display), 60); // the curve
    // Off: the curve goes, the box outlines stay.
    p.getUnitTree().setProperty ("a", false, nullptr);
    p.powerToggled();
    image = render (s, "trigenv-off");
    EXPECT_EQ (litPixels (image, display), 0);
}

TEST_F (TriggerRender, Repeat)
{
    Rig rig;
    EffectPanelScene<FX_RepeatPnl> s (rig, 46);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    zvtest::pump (400);
    p.getTrigger().button.setToggleState (true, juce::sendNotificationSync);
    auto image = render (s, "repeat");
    // The HP / LP captions in the strip.
    const auto strip = p.getAreas().stripBox.translated (4, 4);
    EXPECT_GT (litPixels (image, strip, 0.85f), 15);
}
