// The tape stop and reverse panels around their latching triggers: texts, defaults and
// keys, the power click that stops a running trigger in the same undo step while the
// re-sync path never writes, Initialize with undo, macros and layouts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_ReversePnl.h"
#include "gui/fxpanels/FX_TapeStpPnl.h"
#include "gui/widgets/MBtnPanel.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// The ids follow type * 1000 + 100, the form the loaded-state test also uses: 44 gives 44100 and
// 45 gives 45100. The render test adds 1 to tapeId for a second tape unit in the same lane.
constexpr int tapeId = 44100, reverseId = 45100;

// The property must belong to a control that is an MKnobPanel, because the cast result is
// dereferenced at once. The reverse panel's "h" and "i" are bare sliders and have to be reached
// through a juce::Slider cast instead.
MKnobPanel& knobOf (FX_TablePnl& p, const char* property)
{
    return *dynamic_cast<MKnobPanel*> (p.findControl (property));
}

// Asks a control how it would write the value v without moving the control, so one table can probe
// many positions. An MKnobPanel is tried first and answers through its inner knob.
juce::String textOf (FX_TablePnl& p, const char* property, double v)
{
    if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (property)))
        return k->knob.getTextFromValue (v);
    // Reached for "h" and "i" of the reverse panel, where findControl returns the slider itself
    // and not a knob panel around it.
    return dynamic_cast<juce::Slider*> (p.findControl (property))->getTextFromValue (v);
}

juce::Button& syncOf (FX_TablePnl& p) { return *dynamic_cast<juce::Button*> (p.findControl ("b")); }

// Either panel, made by the factory and bound in a lane.
struct TriggerScene : EffectPanelScene<FX_TriggerBoxPnl>
{
    // The rig is held by reference, so it has to be declared before the scene and outlive it, as
    // the tests here do.
    TriggerScene (Rig& r, int type) : EffectPanelScene (r, type), rig (r)
    {
        // The latching trigger sits under a different property in each type: "d" for 44, "j" for
        // 45. Tests append a digit to reach one slot, so trigger + "0" is d0 or j0, the latched
        // state, and trigger + "1" is its source.
        trigger = type == 44 ? "d" : "j";
        time = "c";
    }
    // Reads the tree through the panel, so the panel must exist. Tests that can fail to make one
    // assert on it first.
    juce::ValueTree unit() { return panel->getUnitTree(); }
    bool triggerOn() { return (bool) unit()[trigger + "0"]; }
    Rig& rig;
    juce::String trigger, time;
};
} // namespace

// Probes the text of single values, not the stored parameters. The same position of a time knob
// has two texts, depending on the sync toggle, so each case states which one it expects.
TEST (TapeReversePanels, ValueTextsTooltipsAndTheSyncFollowing)
{
    Rig rig;
    TriggerScene tape (rig, 44), reverse (rig, 45);
    ASSERT_NE (tape.panel, nullptr);
    ASSERT_NE (reverse.panel, nullptr);
    // x is a normalised position from 0 to 1, and synced is the state given to the "b" toggle
    // before the text is read.
    struct Case { FX_TablePnl* p; const char* property; bool synced; double x; const char* text; };
    // The free times fit a geometric scale: tape at 0.5 is 50 * 80^0.5, about 447 ms, and reverse
    // at 0.4 is 30 * (1000 / 30)^0.4, about 121.98, shown as 121 with its fraction dropped.
    // Reverse "d" has two straight halves that meet at x1.0: 0.25 gives 0.25 + 0.75 * 0.5 = 0.625,
    // shown as x0.62, and 0.6 gives 1 + 3 * 0.2 = 1.6.
    const Case cases[] = {
        { tape.panel, "c", false, 0.0, "50 ms" },      { tape.panel, "c", false, 0.5, "447 ms" },
        { tape.panel, "c", false, 1.0, "4000 ms" },    { tape.panel, "c", true, 0.0, "1/64" },
        { tape.panel, "c", true, 0.1, "1/48" },        { tape.panel, "c", true, 0.5, "1/6" },
        { tape.panel, "c", true, 1.0, "1/1" },
        { reverse.panel, "c", true, 0.0, "1/128" },    { reverse.panel, "c", true, 0.4, "1/12" },
        { reverse.panel, "c", true, 1.0, "1/1" },      { reverse.panel, "c", false, 0.0, "30 ms" },
        { reverse.panel, "c", false, 0.4, "121 ms" },  { reverse.panel, "c", false, 1.0, "1000 ms" },
        { reverse.panel, "d", false, 0.0, "x0.25" },   { reverse.panel, "d", false, 0.25, "x0.62" },
        { reverse.panel, "d", false, 0.5, "x1.0" },    { reverse.panel, "d", false, 0.6, "x1.6" },
        { reverse.panel, "d", false, 0.75, "x2.5" },   { reverse.panel, "d", false, 1.0, "x4" },
        { reverse.panel, "e", false, 0.5, "100" },     { reverse.panel, "e", false, 1.0, "200" },
        { reverse.panel, "f", false, 1.0, "100 %" },   { reverse.panel, "g", false, 0.0, "L: 100" },
        { reverse.panel, "g", false, 0.5, "C" },       { reverse.panel, "g", false, 1.0, "R: 100" },
        { reverse.panel, "h", false, 0.0, "20 Hz" },   { reverse.panel, "h", false, 0.5, "316.6 Hz" },
        { reverse.panel, "h", false, 1.0, "5 kHz" },   { reverse.panel, "i", false, 0.0, "50 Hz" },
        { reverse.panel, "i", false, 0.5, "1 kHz" },   { reverse.panel, "i", false, 1.0, "20 kHz" },
    };
    // Neighbouring cases switch between synced and free on the same panel, so the formatter has to
    // follow the toggle both ways and not just once.
    for (const auto& c : cases)
    {
        // The text follows the toggle the next time it is made; the value never moves.
        syncOf (*c.p).setToggleState (c.synced, juce::sendNotificationSync);
        EXPECT_EQ (textOf (*c.p, c.property, c.x), c.text) << c.p->getName() << " " << c.property << " " << c.x;
    }
    EXPECT_EQ (knobOf (*tape.panel, "c").knob.getTooltip(), "Sets the amount of time until tape reel stops.");
    EXPECT_EQ (knobOf (*reverse.panel, "e").knob.getTooltip(), "Controls the output volume.");
    EXPECT_EQ (dynamic_cast<juce::Slider*> (reverse.panel->findControl ("h"))->getTooltip(),
               "Sets the cutoff frequency of the highpass filter.");
    EXPECT_EQ (syncOf (*tape.panel).getProperties()["cnrflg"].toString(), "0011");
    EXPECT_EQ (syncOf (*reverse.panel).getProperties()["cnrflg"].toString(), "0010");
    // These are the two knobs whose middle position is the neutral one: "d" reads x1.0 and "g"
    // reads C at 0.5.
    for (auto* p : { "d", "g" })
        EXPECT_EQ ((int) knobOf (*reverse.panel, p).knob.getProperties()["cent"], 1) << p;
    EXPECT_FALSE (dynamic_cast<juce::Slider*> (reverse.panel->findControl ("h"))->getProperties().contains ("numlines"));
}

// Checks a freshly made panel first, then feeds values to its display keys, and reads the macros
// last. The order matters because the later parts write sources and macros into the same unit,
// which would spoil the default checks.
TEST (TapeReversePanels, DefaultsKeysAndLitTriggers)
{
    struct Row
    {
        int type;
        // Compared with getPanelHeight(), which for these panels is the extent across the lane:
        // the layout test passes that same value as the width in setBounds.
        int width;
        const char* icon;
        std::vector<std::pair<const char*, double>> defaults;
        // Offsets from id * 100. The trigger itself holds offset 0, so the knobs count from 1.
        std::vector<std::pair<const char*, int>> knobKeys;
        const char* timeText;
    };
    // The time texts agree with the synced cases of the first test: tape at 0.5 reads 1/6 and
    // reverse at 0.4 reads 1/12.
    const Row rows[] = {
        { 44, 89, "pause", { { "a", 1 }, { "b", 1 }, { "c0", 0.5 }, { "d0", 0 } }, { { "c", 1 } }, "1/6" },
        { 45, 262, "reverse",
          { { "a", 1 }, { "b", 1 }, { "c0", 0.4 }, { "d0", 0.5 }, { "e0", 0.5 }, { "f0", 1 }, { "g0", 0.5 }, { "h", 0 },
            { "i", 1 }, { "j0", 0 } },
          { { "c", 1 }, { "d", 2 }, { "e", 3 }, { "f", 4 }, { "g", 5 } }, "1/12" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.type);
        Rig rig;
        TriggerScene s (rig, row.type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        const int id = p.getUnitId();
        EXPECT_EQ (p.getPanelHeight(), row.width);
        // A trailing 0 marks the value slot of a control that also has a source and a macro slot.
        // "a", "b", "h" and "i" are stored under the bare name.
        for (auto [name, value] : row.defaults)
            EXPECT_NEAR ((double) s.unit()[name], value, 1e-6) << name;
        EXPECT_TRUE (s.unit().hasProperty (s.trigger + "6"));
        // Filling in the defaults and binding the panel must not leave anything to undo, or the
        // first undo after adding an effect would strip its parameters.
        EXPECT_FALSE (rig.undo.canUndo());
        // A new unit is synced: the time reads a note value.
        EXPECT_EQ (knobOf (p, "c").knob.getTextFromValue (knobOf (p, "c").knob.getValue()), row.timeText);

        auto& trigger = p.getTrigger();
        EXPECT_EQ (trigger.displayKey, id * 100);
        // The button latches: a click flips the stored state and it stays until the next click.
        EXPECT_FALSE (trigger.button.isMomentary());
        EXPECT_EQ (trigger.button.getProperties()["svgname"].toString(), row.icon);
        for (auto [name, k] : row.knobKeys)
            EXPECT_EQ (knobOf (p, name).displayKey, id * 100 + k) << name;

        // A source on the trigger and on the time knob: the value at + 0 lights the
        // trigger's text, the one at + 1 moves the time knob's ring.
        s.unit().setProperty (s.trigger + "1", 10100, nullptr);
        // Written without the undo manager, since this part is about the display and not about
        // history.
        s.unit().setProperty ("c1", 10100, nullptr);
        // The refresh command is handed straight to the handler, so the new source slot is taken
        // up before the values are published and without waiting for a posted message.
        trigger.handleCommandMessage (ModTargetPanel::refreshCommand);
        knobOf (p, "c").handleCommandMessage (ModTargetPanel::refreshCommand);
        // Key + 0 belongs to the trigger and key + 1 to the time knob, so one publish each shows
        // that neither control listens to the other's value.
        rig.data->fxValues.publish (id * 100 + 0, 1.0f);
        rig.data->fxValues.publish (id * 100 + 1, 0.3f);
        // The displays poll on a timer, which a loaded machine delays: wait for the change.
        const auto lit = [&] { return trigger.button.findColour (juce::TextButton::textColourOffId).getARGB() == 0xffd83473u; };
        // The ring counts as shown once its arc path has content, whatever its exact shape.
        const auto ringShown = [&] { return ! knobOf (p, "c").knob.getModulationArc().isEmpty(); };
        // Waits for both displays together. The wait ends on its own if they never change, so the
        // same conditions are checked again below to turn a timeout into a failure.
        zvtest::pumpUntil ([&] { return lit() && ringShown(); });
        EXPECT_EQ (trigger.button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffd83473u);
        EXPECT_FALSE (knobOf (p, "c").knob.getModulationArc().isEmpty());
        // A source value of 0 must bring both displays back: the trigger text to its dark colour
        // and the ring to an empty path.
        rig.data->fxValues.publish (id * 100 + 0, 0.0f);
        rig.data->fxValues.publish (id * 100 + 1, 0.0f);
        zvtest::pumpUntil ([&] { return ! lit() && ! ringShown(); });
        EXPECT_EQ (trigger.button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff202020u);
        EXPECT_TRUE (knobOf (p, "c").knob.getModulationArc().isEmpty());

        // Macros: one on a trigger slot is not reported, one on a knob slot is.
        s.unit().setProperty (s.trigger + "3", 20101, nullptr);
        // The index in the array is the macro id less 20100: 20104 is counted in used[4], while
        // 20101 on the trigger would land in used[1], which has to stay 0.
        s.unit().setProperty ("c3", 20104, nullptr);
        // Both controls reread their slots before the macros are collected, so the trigger's zero
        // cannot come from a slot it had not yet seen.
        trigger.refreshSlots();
        knobOf (p, "c").refreshSlots();
        // Starts at zero, so an entry that collectUsedMacros leaves alone reads as not used.
        int used[8] = {};
        p.collectUsedMacros (used);
        EXPECT_EQ (used[1], 0);
        EXPECT_EQ (used[4], 1);
    }
}

// Runs short scripts of user and lane steps against one panel and checks the power, the trigger
// and the number of undo actions after each. Switching off a triggered unit has to write two
// actions into one transaction, so that a single undo brings both back.
TEST (TapeReversePanels, PowerClickStopsTheTriggerInOneUndoStepAndReSyncNeverWrites)
{
    enum Step { clickTriggerOn, clickPowerOff, clickPowerOn, undo, redo, reSync, loadOffWithTriggerOn };
    // a is the power property and trigger the latched state, both read from the unit tree after
    // the step.
    struct Expect { bool a, trigger; int actions; }; // actions: added to the history by the step
    struct Sequence { const char* name; std::vector<std::pair<Step, Expect>> steps; };
    // Switching off while triggered costs 2 actions, the power and the trigger; with the trigger
    // already off it costs 1. Switching on again costs 1, because the trigger is not restored. The
    // last script has no click at all, so it alone keeps the prepared redo history to its end.
    const Sequence sequences[] = {
        { "off while triggered, undo, redo",
          { { clickTriggerOn, { true, true, 1 } }, { clickPowerOff, { false, false, 2 } }, { reSync, { false, false, 0 } },
            { undo, { true, true, 0 } }, { reSync, { true, true, 0 } }, { redo, { false, false, 0 } },
            { reSync, { false, false, 0 } } } },
        { "on again leaves the trigger off",
          { { clickTriggerOn, { true, true, 1 } }, { clickPowerOff, { false, false, 2 } },
            { clickPowerOn, { true, false, 1 } } } },
        { "off with the trigger off writes only the power",
          { { clickPowerOff, { false, false, 1 } }, { reSync, { false, false, 0 } } } },
        { "a loaded state stays as it is",
          { { loadOffWithTriggerOn, { false, true, 0 } }, { reSync, { false, true, 0 } } } },
    };
    // Each script gets its own rig and panel for each type, eight runs in all, so no history or
    // state carries over from one to the next.
    for (int type : { 44, 45 })
        for (const auto& seq : sequences)
        {
            SCOPED_TRACE (juce::String (type) + ": " + seq.name);
            Rig rig;
            TriggerScene s (rig, type);
            ASSERT_NE (s.panel, nullptr);
            auto& p = *s.panel;
            auto& power = p.getTitleBar().powerButton;
            zvtest::pump (350); // the delayed first refresh

            // A redo history that no re-sync may cut: an edit undone.
            rig.undo.beginNewTransaction();
            // This edit goes through the undo manager and is undone right after, which leaves one
            // step to redo. Any action recorded later would discard it, so canRedo() reveals even
            // a write that changes nothing visible.
            s.unit().setProperty ("c0", 0.9, &rig.undo);
            rig.undo.beginNewTransaction();
            rig.undo.undo();
            rig.undo.beginNewTransaction();
            // Holds until the first click. A click records an action, and a new action
            // legitimately drops whatever could be redone.
            bool keepRedo = true;

            for (const auto& [step, expect] : seq.steps)
            {
                // Opens a transaction for each step, so the actions of a click are not merged with
                // those of the step before and undo takes back one step.
                rig.undo.beginNewTransaction();
                const int before = rig.undo.getNumActionsInCurrentTransaction();
                // Measured for clicks and re-syncs only. For undo, redo and the load it stays 0,
                // which is why their expected count is 0.
                int added = 0;
                switch (step)
                {
                    case clickTriggerOn:
                        // triggerClick() posts the click, so the messages have to be pumped before
                        // anything can be read.
                        p.getTrigger().button.triggerClick();
                        zvtest::pump (20);
                        added = rig.undo.getNumActionsInCurrentTransaction() - before;
                        keepRedo = false;
                        break;
                    case clickPowerOff:
                    case clickPowerOn:
                        // The power button must show the state before the click: on ahead of a
                        // switch-off, off ahead of a switch-on. Otherwise the click would do the
                        // opposite of the step's name.
                        EXPECT_EQ (power.getToggleState(), step == clickPowerOff);
                        power.triggerClick();
                        zvtest::pump (20);
                        added = rig.undo.getNumActionsInCurrentTransaction() - before;
                        keepRedo = false;
                        break;
                    case undo:
                        // Takes back the whole last transaction. After a switch-off of a triggered
                        // unit both properties return to true at once.
                        rig.undo.undo();
                        zvtest::pump (20);
                        break;
                    case redo:
                        rig.undo.redo();
                        zvtest::pump (20);
                        break;
                    case reSync:
                    {
                        // What the lane does after undo, redo and loads, and the panel's
                        // late start: bind again, re-apply the power state.
                        const bool couldRedo = rig.undo.canRedo();
                        auto tree = s.unit();
                        p.setAttaches (tree);
                        p.powerToggled();
                        p.updatePowerState();
                        zvtest::pump (20);
                        added = rig.undo.getNumActionsInCurrentTransaction() - before;
                        EXPECT_EQ (rig.undo.canRedo(), couldRedo);
                        break;
                    }
                    case loadOffWithTriggerOn:
                        // A load bypasses the undo manager, and so do these writes. They create
                        // the pair that a power click never leaves behind: unit off, trigger still
                        // on.
                        s.unit().setProperty ("a", false, nullptr);
                        s.unit().setProperty (s.trigger + "0", true, nullptr);
                        zvtest::pump (20);
                        break;
                }
                EXPECT_EQ ((bool) s.unit()["a"], expect.a) << step;
                EXPECT_EQ (s.triggerOn(), expect.trigger) << step;
                EXPECT_EQ (added, expect.actions) << step;
                // After a click or a re-sync the trigger is usable exactly while the unit is on.
                if (step != undo && step != redo && step != loadOffWithTriggerOn)
                    EXPECT_EQ (p.getTrigger().isEnabled(), (bool) s.unit()["a"]) << step;
                // Catches a write in any step before the first click, including one that only
                // repeats the current value as an action.
                if (keepRedo)
                    EXPECT_TRUE (rig.undo.canRedo()) << step;
            }
        }
}

// Covers the other order from the script above: the state is there before the panel exists, so
// construction, binding and the delayed first power state all meet it.
TEST (TapeReversePanels, APanelBuiltOnAStateOffAndTriggeredLeavesItAsLoaded)
{
    // What a lane does after a load: a new panel, bound, its first power state 300 ms later.
    for (int type : { 44, 45 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        const juce::String trigger = type == 44 ? "d0" : "j0";
        // The unit is made under the id of its type, 44100 or 45100, and filled before the scene
        // builds a panel for it.
        auto unit = rig.unit ("F", type * 1000 + 100);
        unit.setProperty ("a", false, nullptr);
        unit.setProperty (trigger, true, nullptr);
        rig.undo.beginNewTransaction();
        // A recorded edit that is then undone leaves redo available and undo empty. Both are
        // checked at the end, so a write by the panel would show on either side.
        unit.setProperty ("c0", 0.25, &rig.undo);
        rig.undo.beginNewTransaction();
        rig.undo.undo(); // a redo history the panel must keep
        TriggerScene s (rig, type);
        ASSERT_NE (s.panel, nullptr);
        // Long enough to let the delayed first power state run before the explicit call below
        // repeats it.
        zvtest::pump (350);
        s.panel->powerToggled();
        EXPECT_FALSE ((bool) unit["a"]);
        EXPECT_TRUE ((bool) unit[trigger]);
        EXPECT_FALSE (rig.undo.canUndo());
        EXPECT_TRUE (rig.undo.canRedo());
        // Off means the trigger cannot be clicked, yet its button still shows the loaded latched
        // state. Disabling must not unlatch it.
        EXPECT_FALSE (s.panel->getTrigger().isEnabled());
        EXPECT_TRUE (s.panel->getTrigger().button.getToggleState());
    }
}

// Every value is moved off its default first, without undo, so that the reset and the undo each
// have a visible change to make.
TEST (TapeReversePanels, InitializeWithUndo)
{
    for (int type : { 44, 45 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        TriggerScene s (rig, type);
        auto& p = *s.panel;
        auto unit = s.unit();
        const juce::String t = s.trigger;
        unit.setProperty ("b", false, nullptr);
        unit.setProperty (t + "0", true, nullptr);
        unit.setProperty (t + "1", 10100, nullptr);
        unit.setProperty ("c0", 0.9, nullptr);
        if (type == 45)
        {
            unit.setProperty ("h", 0.7, nullptr);
            unit.setProperty ("i", 0.2, nullptr);
        }
        zvtest::pump (50);
        // Puts the whole reset into one transaction, which lets the single undo below restore all
        // of it.
        rig.undo.beginNewTransaction();
        p.initialize();
        zvtest::pump (50);
        EXPECT_TRUE ((bool) unit["b"]);
        EXPECT_FALSE ((bool) unit[t + "0"]);
        // The reset clears the source slot too, not only the value: 10100 becomes 0.
        EXPECT_EQ ((int) unit[t + "1"], 0);
        EXPECT_NEAR ((double) unit["c0"], type == 44 ? 0.5 : 0.4, 1e-6);
        if (type == 45)
        {
            EXPECT_EQ ((double) unit["h"], 0.0);
            EXPECT_EQ ((double) unit["i"], 1.0);
        }
        rig.undo.beginNewTransaction();
        // One undo has to bring back the toggle, the latched trigger, its source and the values
        // together.
        rig.undo.undo();
        zvtest::pump (50);
        EXPECT_FALSE ((bool) unit["b"]);
        EXPECT_TRUE ((bool) unit[t + "0"]);
        EXPECT_EQ ((int) unit[t + "1"], 10100);
        EXPECT_NEAR ((double) unit["c0"], 0.9, 1e-6);
        if (type == 45)
            EXPECT_NEAR ((double) unit["h"], 0.7, 1e-6);
    }
}

// Pins the rectangles at the normal lane size, then the power state of all controls, then the
// sizes in lanes too low for the content. The power is switched back on before the low lanes are
// tried.
TEST (TapeReversePanels, LayoutsPowerAndLowLanes)
{
    Rig rig;
    // Tape stop at 89 px: content 65, W = 57; the knob at x0, the toggle 57, the trigger 53.
    TriggerScene tape (rig, 44);
    auto& t = *tape.panel;
    // The column starts at 28, that is 24 plus a margin of 4, and its 57 px end at 85, 4 px short
    // of the panel's 89.
    EXPECT_EQ (knobOf (t, "c").getBounds(), juce::Rectangle<int> (28, 144, 56, 52));
    EXPECT_EQ (syncOf (t).getBounds(), juce::Rectangle<int> (28, 116, 57, 22));
    // The trigger is inset by 2 px on both sides of the 57 px column: 28 + 2 = 30 and 57 - 4 = 53.
    EXPECT_EQ (t.getTrigger().getBounds(), juce::Rectangle<int> (30, 17, 53, 84));
    // The tape panel draws no captions, but it does have box outlines.
    EXPECT_TRUE (t.getLabelPath().getPath().isEmpty());
    EXPECT_FALSE (t.getOutlinePath().getPath().isEmpty());

    // Reverse at 262 px.
    TriggerScene rev (rig, 45);
    auto& r = *rev.panel;
    EXPECT_EQ (knobOf (r, "g").getBounds(), juce::Rectangle<int> (197, 22, 57, 73));
    EXPECT_EQ (r.getTrigger().getBounds(), juce::Rectangle<int> (82, 16, 55, 85));
    // Four 56 px knobs with 2 px between them start at 28, 86, 144 and 202. The last ends at 258,
    // again 4 px before the panel's edge at 262.
    int x = 28;
    for (auto* k : { "c", "d", "e", "f" })
    {
        EXPECT_EQ (knobOf (r, k).getBounds(), juce::Rectangle<int> (x, 144, 56, 52)) << k;
        x += 58;
    }
    EXPECT_EQ (syncOf (r).getBounds(), juce::Rectangle<int> (28, 116, 56, 22));
    EXPECT_EQ (r.findControl ("h")->getBounds(), juce::Rectangle<int> (114, 119, 54, 16));
    EXPECT_EQ (r.findControl ("i")->getBounds(), juce::Rectangle<int> (201, 119, 54, 16));
    EXPECT_FALSE (r.getLabelPath().getPath().isEmpty());

    // Power off greys every control, hides the captions; the boxes stay.
    for (auto* p : { &t, &r })
    {
        // The property is written directly, so powerToggled() is called by hand to apply it to the
        // controls.
        p->getUnitTree().setProperty ("a", false, nullptr);
        p->powerToggled();
        for (int i = 0; i < p->getNumControls(); ++i)
            EXPECT_FALSE (p->getControl (i)->isEnabled()) << i;
        EXPECT_FALSE (p->getLabelPath().isVisible());
        EXPECT_TRUE (p->getOutlinePath().isVisible());
        p->getUnitTree().setProperty ("a", true, nullptr);
        p->powerToggled();
        for (int i = 0; i < p->getNumControls(); ++i)
            EXPECT_TRUE (p->getControl (i)->isEnabled()) << i;
    }

    // A lane so low that the box is under 24 px: the trigger gets no height; nothing negative.
    t.setBounds (0, 0, 89, 100);
    EXPECT_EQ (t.getTrigger().getHeight(), 0);
    // Height 0 is included because a lane can be collapsed completely; the areas have to shrink to
    // nothing and not turn negative.
    for (auto* p : { &t, &r })
        for (int h : { 0, 40, 120 })
        {
            // getPanelHeight() supplies the width here, and h is the height of the lane.
            p->setBounds (0, 0, p->getPanelHeight(), h);
            for (int i = 0; i < p->getNumControls(); ++i)
                EXPECT_TRUE (p->getControl (i)->getWidth() >= 0 && p->getControl (i)->getHeight() >= 0) << h;
        }
}

// The two panels in a lane, drawn offscreen at 1x and 2x, the reverse triggered by a source
// (its text lit) and the tape stop off. Writes fxtrigger-<scale>x.png for a look.
TEST (TapeReversePanels, RenderedInALane)
{
    Rig rig;
    // Tape, reverse and a second tape stand side by side, which puts a triggered, a source-lit and
    // a switched-off panel into one picture.
    PanelRowScene row (rig, { tapeId, reverseId, tapeId + 1 }, 220);
    ASSERT_TRUE (row.allMade());
    auto& lane = row.lane;
    auto& panels = row.panels;
    panels[2]->getUnitTree().setProperty ("a", false, nullptr);
    panels[0]->getUnitTree().setProperty ("d0", true, nullptr);
    auto& reverse = dynamic_cast<FX_ReversePnl&> (*panels[1]);
    reverse.getUnitTree().setProperty ("j1", 10100, nullptr);
    reverse.getTrigger().handleCommandMessage (ModTargetPanel::refreshCommand);
    // The key is reverseId * 100 + 0 = 4510000, the trigger's own slot, so its text lights without
    // j0 being set.
    rig.data->fxValues.publish (reverseId * 100, 1.0f);
    // Lets the panels' delayed first refresh pass before the power states are applied again.
    zvtest::pump (400);
    for (auto& p : panels)
        p->updatePowerState();
    EXPECT_EQ (reverse.getTrigger().button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffd83473u);

    // The lit reverse icon: pink pixels inside the trigger.
    auto pinkIn = [&] (const juce::Image& image, float scale)
    {
        // Adds up the offsets from button to trigger, trigger to panel and panel to lane, because
        // the image is painted in the lane's coordinates.
        const auto trig = reverse.getTrigger().button.getBounds() + reverse.getTrigger().getPosition() + reverse.getPosition();
        int pink = 0;
        // The bounds are in logical pixels and the image in scaled ones, so a trigger at y 20 is
        // scanned from row 40 at 2x.
        for (int yy = (int) ((float) trig.getY() * scale); yy < (int) ((float) trig.getBottom() * scale); ++yy)
            for (int xx = (int) ((float) trig.getX() * scale); xx < (int) ((float) trig.getRight() * scale); ++xx)
                pink += zvtest::near (image.getPixelAt (xx, yy), juce::Colour (0xffd83473), 40) ? 1 : 0;
        return pink;
    };
    // The published value reaches the trigger on a timer, later on a loaded machine: wait, bounded.
    zvtest::pumpUntil ([&] { return pinkIn (paneltest::paintLane (lane, 1.0f), 1.0f) > 20; });
    for (float scale : { 1.0f, 2.0f })
    {
        auto image = paneltest::paintLane (lane, scale);
        // The limit is the same at both scales. It only has to prove that the text is drawn lit,
        // not how many pixels it covers.
        EXPECT_GT (pinkIn (image, scale), 20) << scale;

        ASSERT_TRUE (paneltest::writePng (image, "fxtrigger", scale));
    }
}
