// The simple, mod and tape delay panels on the shared delay section: their own texts and
// tooltips, the N/T/D selector through clicks, undo, loads, power and Initialize, the
// mod delay's target selector, Initialize, layouts, power, the tape delay's wow/flutter
// column, and renders.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_ModDlPnl.h"
#include "gui/fxpanels/FX_SmpDlPnl.h"
#include "gui/fxpanels/FX_TapeDlPnl.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// Builds the simple, mod and tape delay panels (types 10, 13 and 14) on a test rig and checks them
// from three sides: their controls, the unit's value tree and the rig's undo history. Scene finds
// controls by property name as the widget a test needs, and WriteCount counts the changes of one
// property. A test acts on one side, then reads another; where an update is deferred it pumps the
// message loop in between. The last test uses this fixture to paint the panels into images.
struct DelayRender : zvtest::LookTest
{
};

// The accessors dereference their cast unchecked, so a name must exist on the panel and be of the
// kind asked for. The same letter can be different controls: "s" is a selector on the mod delay
// and a knob on the tape delay.
template <typename Panel>
struct Scene : EffectPanelScene<Panel>
{
    Scene (Rig& rig, int type) : EffectPanelScene<Panel> (rig, type) {}
    // The base depends on Panel, so this-> is needed for the compiler to look up the inherited
    // member when the template is instantiated.
    juce::Component* find (const char* p) { return this->panel->findControl (p); }
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (find (p)); }
    juce::Button& button (const char* p) { return *dynamic_cast<juce::Button*> (find (p)); }
    juce::Slider& box (const char* p) { return *dynamic_cast<juce::Slider*> (find (p)); }
    // Formats x as the control would show it, without moving the control. A knob's slider sits
    // inside its MKnobPanel, while a ducker box such as "m" is itself the slider, hence the two
    // casts.
    juce::String text (const char* p, double x)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (find (p)))
            return k->knob.getTextFromValue (x);
        return box (p).getTextFromValue (x);
    }
};

struct WriteCount : juce::ValueTree::Listener
{
    explicit WriteCount (juce::Identifier p) : id (p) {}
    // The comparison binds tighter than +=, so a change of the watched property adds 1 and a
    // change of another adds 0.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { writes += p == id; }
    juce::Identifier id;
    int writes = 0;
};
} // namespace

TEST (DelayPanels, OwnTextsTooltipsAndDefaults)
{
    Rig rig;
    Scene<FX_SmpDlPnl> simple (rig, 10);
    Scene<FX_ModDlPnl> mod (rig, 13);
    Scene<FX_TapeDlPnl> tape (rig, 14);
    ASSERT_NE (simple.panel, nullptr);
    ASSERT_NE (mod.panel, nullptr);
    ASSERT_NE (tape.panel, nullptr);
    // The width is held against getPanelHeight(), which is the panel's extent across the screen:
    // the layout test passes the same 262 and 383 as widths. The shared section has 14 controls;
    // the mod delay adds p to u (14 + 6 = 20), the tape delay p to s (14 + 4 = 18).
    struct Identity { FX_DelayPnl* p; int width; int controls; };
    for (const auto& i : { Identity { simple.panel, 262, 14 }, Identity { mod.panel, 383, 20 },
                           Identity { tape.panel, 383, 18 } })
    {
        EXPECT_EQ (i.p->getPanelHeight(), i.width);
        EXPECT_EQ (i.p->getNumControls(), i.controls);
    }

    // A new unit's tree, and the display keys of the side columns.
    auto tree = mod.panel->getUnitTree();
    // A knob stores its value under its name plus "0", toggles, selectors and boxes under the
    // plain name. The tolerance leaves room for defaults held as float: 0.3f is about 1.2e-8 away
    // from 0.3.
    for (auto [name, value] : { std::pair<const char*, double> { "o", 2 }, { "s", 0 }, { "t", 0 }, { "u", 0 }, { "p0", 0.3 },
                                { "q0", 0.5 }, { "r0", 0.0 }, { "m", 0.0 }, { "n", 0.5 }, { "b", 1 } })
        EXPECT_NEAR ((double) tree[name], value, 1e-6) << name;
    EXPECT_TRUE (tree.hasProperty ("r6"));
    auto simpleTree = simple.panel->getUnitTree();
    for (auto [name, value] : { std::pair<const char*, double> { "a", 1 }, { "o", 2 }, { "b", 1 }, { "c", 0 }, { "d", 0 },
                                { "e0", 0.55 }, { "f0", 0.5 }, { "g0", 0.5 }, { "h0", 0.35 }, { "i0", 0 }, { "j0", 0.8 },
                                { "k0", 0.5 }, { "l0", 0.3 }, { "m", 0 }, { "n", 0.5 } })
        EXPECT_NEAR ((double) simpleTree[name], value, 1e-6) << name;
    EXPECT_TRUE (simpleTree.hasProperty ("l6"));
    // The mod delay's own controls follow the 14 shared ones, so k = 8 is control 14 with key
    // 1310008 and k = 10 is control 16 with key 1310010.
    for (int k = 8; k <= 10; ++k)
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (mod.panel->getControl (14 + k - 8))->displayKey, 13100 * 100 + k);
    const char* tapeKnobs[] = { "p", "q", "r", "s" };
    // Runs from key 1410008 for "p" to 1410011 for "s".
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (tape.knob (tapeKnobs[k]).displayKey, 14100 * 100 + 8 + k);
    // Building three panels and writing their defaults must leave nothing in the history, or the
    // user's first undo would take back the setup.
    EXPECT_FALSE (rig.undo.canUndo());

    // The section's texts on the two new members, and their own.
    struct Case { const char* p; double x; const char* text; };
    for (auto* s : { static_cast<Scene<FX_SmpDlPnl>*> (&simple) })
        for (const auto& c : { Case { "e", 0.55f, "1/8" }, Case { "e", 0.0, "1/128" }, Case { "e", 1.0, "1/1" },
                               Case { "h", 0.35f, "41" }, Case { "i", 0.5, "155.1 Hz" }, Case { "i", 0.8, "529.3 Hz" },
                               Case { "j", 0.5, "3.16 kHz" }, Case { "j", 0.8f, "9.56 kHz" }, Case { "n", 0.5, "141.9 ms" } })
            EXPECT_EQ (s->text (c.p, c.x), c.text) << c.p << " " << c.x;
    // The expected "j" texts fit a geometric scale from 500 Hz to 20 kHz: at 0.8, 500 x 40^0.8 is
    // about 9563 Hz, shown as 9.56 kHz.
    const Case modCases[] = {
        { "e", 0.55f, "1/8" },   { "p", 0.0, "0.01 Hz" }, { "p", 0.3f, "0.31 Hz" }, { "p", 1.0, "20.00 Hz" },
        { "q", 0.5, "50 %" },    { "r", 0.0, "0 %" },     { "j", 0.0, "500 Hz" },   { "j", 0.8f, "9.56 kHz" },
        { "j", 1.0, "20 kHz" },  { "i", 0.0, "20 Hz" },   { "n", 0.0, "20 ms" },    { "n", 0.5, "141.9 ms" },
        { "n", 1.0, "1.5 s" },   { "m", 0.42, "42" },
    };
    for (const auto& c : modCases)
        EXPECT_EQ (mod.text (c.p, c.x), c.text) << c.p << " " << c.x;
    // The LFO rate follows its own sync toggle, the time the delay's.
    mod.button ("t").setToggleState (true, juce::sendNotificationSync);
    for (const auto& c : { Case { "p", 0.0, "64" }, Case { "p", 0.3f, "3" }, Case { "p", 1.0, "1/64" }, Case { "e", 0.55f, "1/8" } })
        EXPECT_EQ (mod.text (c.p, c.x), c.text) << c.p << " " << c.x;
    // Now the two toggles stand the other way round, "t" on and "b" off, so a text that reads the
    // wrong one fails here even if it passed before.
    mod.button ("b").setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (mod.text ("e", 0.55f), "206 ms");
    EXPECT_EQ (mod.text ("p", 0.3f), "3");
    for (const auto& c : { Case { "p", 0.3f, "30" }, Case { "q", 0.5, "50 %" }, Case { "r", 0.5, "50" }, Case { "s", 0.1f, "10 %" } })
        EXPECT_EQ (tape.text (c.p, c.x), c.text) << c.p;

    EXPECT_EQ (simple.box ("m").getTooltip(), "The higher this value, the ducking will occur at a lower threshold level.");
    EXPECT_EQ (simple.box ("n").getTooltip(), "Sets the time it takes the ducking signal to return to initial value.");
    EXPECT_EQ (mod.box ("m").getTooltip(), "Sets the ducker sensitivity");
    EXPECT_EQ (mod.button ("t").getTooltip(), "BPM synced speed.");
    EXPECT_EQ (mod.knob ("p").knob.getTooltip(), "Sets the modulation speed.");
    EXPECT_EQ (mod.panel->getTargetSelector().getButton (1).getTooltip(), "Selects the modulation target.");
    EXPECT_EQ (tape.knob ("q").knob.getTooltip(), "Sets the wow depth.");

}

// The N/T/D selector follows the sync property through every way it changes; the simple
// delay's also hides while the unit is off.
TEST (DelayPanels, CharacterSelectorFollowsSyncEverywhere)
{
    for (int type : { 10, 13, 14 })
    {
        SCOPED_TRACE (type);
        // A new rig for each type keeps one panel's undo steps out of the next one's history.
        Rig rig;
        EffectPanelScene<FX_DelayPnl> s (rig, type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        auto tree = p.getUnitTree();
        auto& sync = p.getSyncButton();
        auto& power = p.getTitleBar().powerButton;
        // Lets the panel's deferred updates run, so they cannot be mistaken for the effect of the
        // first step.
        zvtest::pump (350);
        const bool hidesWhileOff = type == 10;
        // The null undo manager keeps the write out of the history. The property is set first so
        // that the re-binding and the power update after it see the new value.
        auto load = [&] (bool synced)
        {
            // As a state load: the tree changes outside the history, the lane re-binds and re-syncs.
            tree.setProperty ("b", synced, nullptr);
            p.reattach();
            p.powerToggled();
        };
        // One action and the state expected once it has settled: the sync toggle and the power.
        struct Step
        {
            const char* what;
            std::function<void()> run;
            bool synced, on;
        };
        // The steps share one panel and one history, so their order matters: "redo" needs the
        // "undo" just before it. A new transaction ahead of a write limits the next undo to that
        // write, which is why "undo while off" brings sync back but leaves the power off. While
        // off, sync is changed through the tree because the toggle is greyed and takes no click.
        const Step steps[] = {
            { "new unit", [] {}, true, true },
            { "click sync off", [&] { rig.undo.beginNewTransaction(); sync.triggerClick(); }, false, true },
            { "undo", [&] { rig.undo.undo(); }, true, true },
            { "redo", [&] { rig.undo.redo(); }, false, true },
            { "load synced", [&] { load (true); }, true, true },
            { "load free", [&] { load (false); }, false, true },
            { "load synced again", [&] { load (true); }, true, true },
            { "power off", [&] { rig.undo.beginNewTransaction(); power.triggerClick(); }, true, false },
            { "sync off while off (undo history)", [&] { rig.undo.beginNewTransaction(); tree.setProperty ("b", false, &rig.undo); }, false, false },
            { "undo while off", [&] { rig.undo.undo(); }, true, false },
            { "power on", [&] { power.triggerClick(); }, true, true },
            { "re-bind", [&] { p.reattach(); }, true, true },
            { "click sync off again", [&] { sync.triggerClick(); }, false, true },
            { "Initialize", [&] { p.initialize(); }, true, true },
        };
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);
            step.run();
            // triggerClick() only posts a message, and the selector follows the tree later, so
            // nothing may be read before the loop has run.
            zvtest::pump (150);
            // These two are asserted because later steps build on this state; a failure ends the
            // whole test, the remaining types included.
            ASSERT_EQ (sync.getToggleState(), step.synced);
            ASSERT_EQ (p.isPowerOn(), step.on);
            // With the power off and sync on, type 10 gives true && (false || false), so hidden,
            // while types 13 and 14 give true && (false || true), so shown. With sync off it is
            // hidden on all three.
            EXPECT_EQ (p.getCharSelector().isVisible(), step.synced && (step.on || ! hidesWhileOff));
            // Being enabled depends on the power alone, whatever the sync toggle or the type.
            EXPECT_EQ (p.getCharSelector().isEnabled(), step.on);
        }
    }
}

TEST (DelayPanels, ModTargetSelectorWritesOnceAndFollowsUndo)
{
    Rig rig;
    Scene<FX_ModDlPnl> s (rig, 13);
    ASSERT_NE (s.panel, nullptr);
    auto& target = s.panel->getTargetSelector();
    auto tree = s.panel->getUnitTree();
    EXPECT_EQ (target.getSelectedIndex(), 0);
    EXPECT_TRUE (target.getButton (0).getToggleState());
    WriteCount log ("s");
    tree.addListener (&log);
    // The click arrives as a message, so the lambda pumps briefly before the caller reads the
    // tree.
    auto click = [] (juce::Button& b)
    {
        b.triggerClick();
        zvtest::pump (20);
    };
    rig.undo.beginNewTransaction();
    click (target.getButton (1));
    EXPECT_EQ ((int) tree["s"], 1);
    EXPECT_EQ (log.writes, 1);
    click (target.getButton (1)); // already lit: nothing
    EXPECT_EQ (log.writes, 1);
    rig.undo.beginNewTransaction();
    // The framework's timer thread counts a new timer's first tick from when it went idle; a
    // running timer keeps its clock current, so the selector's delay is real.
    struct Tick : juce::Timer { void timerCallback() override {} } tick;
    tick.startTimer (5);
    // Gives the 5 ms timer time to fire before the undo, so the timer thread is already awake when
    // the selector's delay begins.
    zvtest::pump (20);
    const auto undone = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (rig.undo.undo());
    // undo() puts the property back before it returns; the buttons still show the old target until
    // the selector refreshes itself.
    EXPECT_EQ ((int) tree["s"], 0);
    zvtest::pump (50);
    // Not yet, unless a loaded machine stretched the wait towards the selector's delay.
    if (juce::Time::getMillisecondCounterHiRes() - undone < 60.0)
        EXPECT_TRUE (target.getButton (1).getToggleState());
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return target.getButton (0).getToggleState(); }));
    EXPECT_FALSE (target.getButton (1).getToggleState());
    // The tree keeps a bare pointer to log, and log is destroyed before both the tree and the
    // panel, so it has to be taken off first.
    tree.removeListener (&log);
}

TEST (DelayPanels, InitializeChangesAndKeeps)
{
    struct Row
    {
        int type;
        int character; // "o" after Initialize
    };
    // Each run sets "o" to 1 beforehand. The mod and tape delays keep that 1, while the simple
    // delay goes to 0, which is not the 2 a new unit starts with.
    for (const auto& row : { Row { 10, 0 }, Row { 13, 1 }, Row { 14, 1 } })
    {
        SCOPED_TRACE (row.type);
        Rig rig;
        EffectPanelScene<FX_DelayPnl> s (rig, row.type);
        ASSERT_NE (s.panel, nullptr);
        auto tree = s.panel->getUnitTree();
        // Every value differs from a new unit's default, so a property that Initialize failed to
        // reset, or reset when it should be kept, shows up. Written without the undo manager, they
        // are the state the undo at the end has to return to.
        for (auto [name, value] : { std::pair<const char*, juce::var> { "o", 1 }, { "b", false }, { "c", true }, { "d", true },
                                    { "m", 0.7 }, { "n", 0.2 }, { "e0", 0.9 }, { "l0", 0.9 }, { "e3", 20102 } })
            tree.setProperty (name, value, nullptr);
        // Only the mod delay has these as selector and toggle properties; on the tape delay "s" is
        // a knob, with its value under "s0".
        if (row.type == 13)
            for (auto [name, value] : { std::pair<const char*, juce::var> { "s", 1 }, { "t", true }, { "u", 1 }, { "q0", 0.1 } })
                tree.setProperty (name, value, nullptr);
        // Lets the controls take in the new values first, so late writes do not fall into the
        // transaction opened next.
        zvtest::pump (250);
        // Puts everything Initialize writes into one transaction, which the single undo() below
        // depends on.
        rig.undo.beginNewTransaction();
        s.panel->initialize();
        zvtest::pump (250);
        // The knobs write on a timer, later on a loaded machine: wait for them, bounded.
        zvtest::pumpUntil ([&] { return (bool) tree["b"] && std::abs ((double) tree["e0"] - 0.55) < 1e-6 && std::abs ((double) tree["l0"] - 0.3) < 1e-6; });
        // Changed: the toggles, the knobs and their slots.
        EXPECT_TRUE ((bool) tree["b"]);
        EXPECT_FALSE ((bool) tree["c"]);
        EXPECT_FALSE ((bool) tree["d"]);
        EXPECT_NEAR ((double) tree["e0"], 0.55, 1e-6);
        EXPECT_NEAR ((double) tree["l0"], 0.3, 1e-6);
        EXPECT_EQ ((int) tree["e3"], 0);
        if (row.type == 13)
        {
            EXPECT_EQ ((int) tree["s"], 0);
            EXPECT_FALSE ((bool) tree["t"]);
            EXPECT_EQ ((int) tree["u"], 0);
            EXPECT_NEAR ((double) tree["q0"], 0.5, 1e-6);
            EXPECT_TRUE (s.panel->findControl ("s") != nullptr
                         && static_cast<FxSelector*> (s.panel->findControl ("s"))->getButton (0).getToggleState());
        }
        // Kept: the ducker boxes; the character only on the mod and tape delays.
        EXPECT_NEAR ((double) tree["m"], 0.7, 1e-9);
        EXPECT_NEAR ((double) tree["n"], 0.2, 1e-9);
        EXPECT_EQ ((int) tree["o"], row.character);
        EXPECT_EQ (s.panel->getCharSelector().getSelectedIndex(), row.character);
        EXPECT_TRUE (s.panel->getCharSelector().isVisible());
        // One undo step brings it all back.
        EXPECT_TRUE (rig.undo.undo());
        EXPECT_NEAR ((double) tree["m"], 0.7, 1e-9);
        // Undo restores the stored value itself, so 1e-9 is enough. The 1e-6 above is for defaults
        // that went through float: 0.55f is about 1.2e-8 off.
        EXPECT_NEAR ((double) tree["e0"], 0.9, 1e-9);
        EXPECT_EQ ((int) tree["o"], 1);
    }
}

TEST (DelayPanels, LayoutsAt250)
{
    Rig rig;
    using R = juce::Rectangle<int>;
    struct Place { const char* p; R bounds; };
    // Simple delay, 262 x 250.
    {
        Scene<FX_SmpDlPnl> s (rig, 10);
        ASSERT_NE (s.panel, nullptr);
        s.panel->setBounds (0, 0, 262, 250);
        // The knob rows hang from the bottom: 250 - 4 - 52 = 194 for the lower one, 194 - 2 - 52 =
        // 140 for the upper. Compared with a 200 px lane they move down by 50, and the ducker
        // boxes take up the extra height.
        for (const auto& c : { Place { "e", R (28, 140, 56, 52) }, Place { "f", R (86, 140, 56, 52) },
                               Place { "h", R (202, 140, 56, 52) }, Place { "i", R (28, 194, 56, 52) },
                               Place { "l", R (202, 194, 56, 52) }, Place { "b", R (28, 113, 56, 22) },
                               Place { "o", R (88, 116, 50, 16) },  Place { "c", R (142, 113, 56, 22) },
                               Place { "d", R (199, 113, 59, 22) }, Place { "m", R (45, 42, 86, 64) },
                               Place { "n", R (155, 42, 86, 64) } })
            EXPECT_EQ (s.find (c.p)->getBounds(), c.bounds) << c.p;
        const auto& bg = s.panel->getCardPath().getPath();
        // The right edge is 28 + 230 = 258, 4 px short of the panel's 262. The bottom is 4 + 131 =
        // 135, the foot of the toggle row at 113 + 22.
        EXPECT_EQ (bg.getBounds(), juce::Rectangle<float> (28, 4, 230, 131));   // ducker box down to the N/T/D cell
        EXPECT_TRUE (bg.contains (113.0f, 125.0f));                            // the selector cell
        EXPECT_FALSE (bg.contains (56.0f, 125.0f));                            // not behind sync
    }
    // Mod delay, 383 x 250.
    {
        Scene<FX_ModDlPnl> s (rig, 13);
        ASSERT_NE (s.panel, nullptr);
        s.panel->setBounds (0, 0, 383, 250);
        // The side column runs from 267 to 379, 4 px short of the panel's 383. Its knob rows hold
        // 56 + 2 + 54 = 112, so the right knob is the narrower one.
        for (const auto& c : { Place { "e", R (28, 140, 56, 52) },  Place { "l", R (202, 194, 56, 52) },
                               Place { "b", R (28, 113, 56, 22) },  Place { "o", R (88, 116, 50, 16) },
                               Place { "d", R (199, 113, 59, 22) }, Place { "m", R (45, 42, 86, 64) },
                               Place { "n", R (155, 42, 86, 64) },  Place { "r", R (267, 194, 56, 52) },
                               Place { "s", R (327, 202, 50, 36) }, Place { "p", R (267, 140, 56, 52) },
                               Place { "q", R (325, 140, 54, 52) }, Place { "t", R (267, 113, 56, 22) },
                               Place { "u", R (325, 114, 53, 20) } })
            EXPECT_EQ (s.find (c.p)->getBounds(), c.bounds) << c.p;
        auto& target = s.panel->getTargetSelector();
        // Button bounds are relative to the selector, whose 36 px split into 18, a 1 px gap and
        // 17.
        EXPECT_EQ (target.getButton (0).getBounds(), R (0, 0, 50, 18));
        EXPECT_EQ (target.getButton (1).getBounds(), R (0, 19, 50, 17));
        const auto& bg = s.panel->getCardPath().getPath();
        // The divider is one pixel wide, so the probe uses the middle of pixel column 262.
        EXPECT_TRUE (bg.contains (262.5f, 150.0f));   // divider
        EXPECT_TRUE (bg.contains (320.0f, 50.0f));    // heading box
        EXPECT_TRUE (bg.contains (350.0f, 125.0f));   // wave cell
        EXPECT_FALSE (bg.contains (290.0f, 125.0f));  // not behind the modulation sync
        // The heading must stay between 4 and 112, just above the toggle row at 113. Its centre
        // gets 2 px of play because letter outlines are seldom symmetric.
        const auto heading = s.panel->getHeading().getPath().getBounds();
        EXPECT_TRUE (juce::Rectangle<float> (267, 4, 112, 108).contains (heading));
        EXPECT_NEAR (heading.getCentreX(), 267 + 56, 2.0f);
        // Too low for all rows: nothing negative, the heading box goes first.
        for (int h : { 130, 60, 0 })
        {
            s.panel->setBounds (0, 0, 383, h);
            for (int i = 0; i < s.panel->getNumControls(); ++i)
                EXPECT_GE (s.panel->getControl (i)->getHeight(), 0) << h << " " << i;
            // The same panel is shrunk step by step, so this also proves that the path drawn at
            // 250 is cleared and not left over.
            EXPECT_TRUE (s.panel->getHeading().getPath().isEmpty()) << h;
        }
    }
    // Tape delay, 383 x 200: side knobs 56 / 54 and 56 / 56 under the display card.
    {
        Scene<FX_TapeDlPnl> s (rig, 14);
        ASSERT_NE (s.panel, nullptr);
        // Both rows end at 379 but divide the 112 px differently: the lower has a 2 px gap and a
        // 54 px right knob, the upper two full 56 px knobs side by side.
        for (const auto& c : { Place { "r", R (267, 144, 56, 52) }, Place { "s", R (325, 144, 54, 52) },
                               Place { "p", R (267, 90, 56, 52) },  Place { "q", R (323, 90, 56, 52) } })
            EXPECT_EQ (s.find (c.p)->getBounds(), c.bounds) << c.p;
        // The display sits one pixel inside the column at either side, 268 to 378, and ends at 84,
        // 6 px above the upper knobs.
        EXPECT_EQ (s.panel->getDisplay().getBounds(), R (268, 5, 110, 79));
        EXPECT_TRUE (s.panel->getCardPath().getPath().contains (300.0f, 40.0f));
    }
}

TEST (DelayPanels, PowerAndTheTapeColumn)
{
    Rig rig;
    Scene<FX_ModDlPnl> mod (rig, 13);
    Scene<FX_TapeDlPnl> tape (rig, 14);
    ASSERT_NE (mod.panel, nullptr);
    ASSERT_NE (tape.panel, nullptr);
    zvtest::pump (350);
    // The casts to the shared base give the list one element type, so a single loop serves both
    // panels.
    for (auto* p : { static_cast<FX_DelayPnl*> (mod.panel), static_cast<FX_DelayPnl*> (tape.panel) })
    {
        p->getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
        p->powerToggled();
        for (int i = 0; i < p->getNumControls(); ++i)
            EXPECT_FALSE (p->getControl (i)->isEnabled()) << i;
        EXPECT_FALSE (p->getLabelPath().isVisible());
        EXPECT_TRUE (p->getCardPath().isVisible());
    }
    // The heading goes with the labels when the power is off, while the card behind them stays.
    EXPECT_FALSE (mod.panel->getHeading().isVisible());
    EXPECT_TRUE (mod.panel->getCharSelector().isVisible()); // visibility is the sync's business
    auto& display = tape.panel->getDisplay();
    EXPECT_FALSE (display.isVisible());
    EXPECT_FALSE (display.isEnabled());
    for (auto* p : { static_cast<FX_DelayPnl*> (mod.panel), static_cast<FX_DelayPnl*> (tape.panel) })
    {
        p->getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
        p->powerToggled();
        EXPECT_TRUE (p->getLabelPath().isVisible());
    }
    EXPECT_TRUE (mod.panel->getHeading().isVisible());
    EXPECT_TRUE (display.isVisible());
    EXPECT_FALSE (display.getCurve().getPath().isEmpty());

    // Wow Dep, Fltr Spd and Fltr Dep rebuild the curve; Wow Spd does not.
    struct Case { const char* p; bool rebuilds; };
    for (const auto& c : { Case { "p", false }, Case { "q", true }, Case { "r", true }, Case { "s", true } })
    {
        // Taken afresh for each knob, so a rebuild caused by the one before does not count for the
        // next.
        const auto before = display.getCurve().getPath().toString();
        // The synchronous notification lets the rebuild happen inside setValue(), so no pumping is
        // needed. The new value must differ from the current one, since a slider set to the value
        // it has notifies nobody.
        tape.knob (c.p).knob.setValue (0.93, juce::sendNotificationSync);
        EXPECT_EQ (display.getCurve().getPath().toString() != before, c.rebuilds) << c.p;
    }
    // The dot rides the phase the engine publishes at + 50.
    rig.data->fxValues.publish (14100 * 100 + 50, 0.5f);
    // Ticks by hand instead of waiting for the display's timer. The published phase of 0.5, under
    // key 1410050, must put the dot halfway across the curve area.
    display.getTicker().tick();
    EXPECT_NEAR (display.getDot().getPath().getBounds().getCentreX(), display.getCurveArea().getCentreX(), 0.01f);
    // Folded: the display goes with the column.
    tape.panel->getFoldButton().setToggleState (true, juce::dontSendNotification);
    // The fold button was set without a notification, so the layout has to be asked for directly.
    tape.panel->resized();
    EXPECT_FALSE (display.isVisible());
}

// The three delay panels drawn at 1x and 2x: the N/T/D letters lit on "D", the ducker texts,
// the tape's curve.
TEST_F (DelayRender, SimpleModAndTape)
{
    Rig rig;
    for (int type : { 10, 13, 14 })
    {
        EffectPanelScene<FX_DelayPnl> s (rig, type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        const int w = p.getPanelHeight();
        // Leaves a 4 px margin round the 250 px high panel: 250 + 8 = 258, and 262 + 8 = 270 or
        // 383 + 8 = 391 across.
        s.lane.setBounds (0, 0, w + 8, 258);
        p.setBounds (4, 4, w, 250);
        zvtest::pump (400);
        // The panel lies at (4, 4) in the lane, and the image shows the lane, so the selector's
        // bounds are moved by that much.
        const auto selector = p.getCharSelector().getBounds().translated (4, 4);
        // Button bounds are relative to the selector, so its position is added. Only the x is used
        // below: the pixel is taken close to the selector's top edge, where it meets the cell's
        // fill and not the letter.
        const auto d = p.getCharSelector().getButton (2).getBounds().getCentre() + selector.getPosition();
        for (float scale : { 1.0f, 2.0f })
        {
            // The image grows with the scale and the drawing is scaled to match, so type 10 at 2x
            // gives 540 x 516 pixels of real detail and not an enlarged 1x picture.
            auto image = zvtest::paint ((int) ((float) (w + 8) * scale), (int) (258 * scale), [&] (juce::Graphics& g)
            {
                g.addTransform (juce::AffineTransform::scale (scale));
                s.lane.paintEntireComponent (g, false);
            }, juce::Colour (0xff191a1b));
            // The lit "D": a light cell.
            EXPECT_GT (image.getPixelAt ((int) ((float) d.x * scale), (int) ((float) selector.getY() * scale + 2)).getBrightness(),
                       0.5f)
                << type;
            // Indexed by type - 10, so types 11 and 12 need the blanks to keep 13 and 14 in place;
            // type 13 at 2x is saved as moddelay-2.0x.png.
            const juce::String names[] = { "simpledelay", "", "", "moddelay", "tapedelay" };
            ASSERT_TRUE (zvtest::keepPng (image, names[type - 10] + "-" + juce::String (scale, 1) + "x.png"));
        }
    }
}
