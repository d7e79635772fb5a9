// The grain delay panel: its pitch column on the delay section (texts, the 49 Tune
// positions, the read-out and its once-per-burst redraw), the Pre/FDBK selector, the
// column's layout, Initialize and power.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_GrnDlPnl.h"
#include "gui/fxpanels/FxPitchRows.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace paneltest;

namespace
{
// Builds the grain delay panel as unit type 11. knob() dereferences an unchecked cast, so it may
// be asked for knob properties only, not for the selector "s". text() formats a value without
// moving the knob.
struct GrainScene : EffectPanelScene<FX_GrnDlPnl>
{
    explicit GrainScene (Rig& rig) : EffectPanelScene (rig, 11) {}
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (panel->findControl (p)); }
    juce::String text (const char* p, double x) { return knob (p).knob.getTextFromValue (x); }
};

// The read-out's text, recovered by drawing the same text into the same box.
bool readoutShows (FX_GrnDlPnl& p, const juce::String& text)
{
    // The panel keeps the read-out as a path, so there is no string to read back. An empty
    // expected path is rejected, since it would match a read-out that was never drawn.
    const auto expected = fxlayout::readoutPath (text, p.getReadoutBox());
    return ! expected.isEmpty() && p.getReadoutPath().getPath().getBounds() == expected.getBounds()
        && p.getReadoutPath().getPath().toString() == expected.toString();
}
} // namespace

TEST (GrainDelayPanel, PitchTextsTunePositionsAndReadout)
{
    Rig rig;
    GrainScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    EXPECT_EQ (p.getPanelHeight(), 383);
    EXPECT_EQ (p.getNumControls(), 18);
    auto tree = p.getUnitTree();
    // The read-out is redrawn with a delay after a change, so the first one needs time to appear
    // before it is compared.
    zvtest::pump (600);

    // Defaults.
    EXPECT_EQ (s.text ("p", s.knob ("p").knob.getValue()), "0 st");
    EXPECT_EQ (s.text ("q", (double) tree["q0"]), "0 cent");
    // The default of 0.6 on a linear range from 5 to 150 ms: 5 + 0.6 * 145 = 92.0.
    EXPECT_EQ (s.text ("r", (double) tree["r0"]), "92.0 ms");
    EXPECT_EQ (p.getPositionSelector().getSelectedIndex(), 0);
    EXPECT_TRUE (readoutShows (p, "0.00 st"));

    // Tune snaps to 49 positions, -24 .. +24, +1 just above the centre.
    auto& tune = s.knob ("p").knob;
    std::set<juce::String> texts;
    // 1001 values are far finer than the 49 positions, so each position is hit, and the set keeps
    // one copy of each text. The values are set without notification, which keeps the sweep out of
    // the tree.
    for (int i = 0; i <= 1000; ++i)
    {
        tune.setValue (i / 1000.0, juce::dontSendNotification);
        texts.insert (s.text ("p", tune.getValue()));
    }
    EXPECT_EQ (texts.size(), 49u);
    tune.setValue (1.0, juce::dontSendNotification);
    // The top position is 48 steps of 0.0208333, which is 0.9999984 and not 1. The text must
    // round: 48 * 0.9999984 - 24 is 23.99992, which would read +23 if it were cut.
    EXPECT_NEAR (tune.getValue(), 0.9999984, 1e-9);
    EXPECT_EQ (s.text ("p", tune.getValue()), "+24 st");
    tune.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (s.text ("p", tune.getValue()), "-24 st");
    // 0.6 of a step above the centre is past the halfway point, so the knob snaps up to +1 and not
    // back to 0.
    tune.setValue (0.5 + pitchrows::tuneStep * 0.6, juce::dontSendNotification);
    EXPECT_EQ (s.text ("p", tune.getValue()), "+1 st");

    struct Case { const char* p; double x; const char* text; };
    // 0.501 is a tenth of a cent above the centre: the number rounds to 0, but the plus sign comes
    // from the value before rounding. Only the exact centre has no sign.
    for (const auto& c : { Case { "q", 0.0, "-50 cent" }, Case { "q", 0.501, "+0 cent" }, Case { "q", 1.0, "+50 cent" },
                           Case { "r", 0.0, "5.0 ms" }, Case { "r", 1.0, "150.0 ms" } })
        EXPECT_EQ (s.text (c.p, c.x), c.text) << c.p << " " << c.x;

    // Read-out of the knobs' own values: (Tune, Fine) -> text.
    struct Readout { double tune, fine; const char* text; };
    // The total is the semitones of Tune plus the cents of Fine divided by 100: +24 and +50 cent
    // give +24.50, while 0 and +25 cent give +0.25.
    for (const auto& r : { Readout { 1.0, 1.0, "+24.50 st" }, Readout { 0.0, 0.0, "-24.50 st" },
                           Readout { 0.5, 0.75, "+0.25 st" }, Readout { 0.5, 0.25, "-0.25 st" },
                           Readout { 0.5 + pitchrows::tuneStep, 0.5, "+1.00 st" } })
    {
        tune.setValue (r.tune, juce::dontSendNotification);
        s.knob ("q").knob.setValue (r.fine, juce::dontSendNotification);
        // The knobs were set silently, so nothing has asked for a redraw; this call does it at
        // once from their present values.
        p.updatePitchReadout();
        EXPECT_TRUE (readoutShows (p, r.text)) << r.text;
        EXPECT_EQ (fxtext::pitchReadout (fxtext::pitchTotal (tune.getValue(), r.fine)), r.text);
    }
    EXPECT_EQ (s.knob ("p").knob.getTooltip(), "Shifts the pitch of the delayed signal +/- 24st.");
    EXPECT_EQ (p.getPositionSelector().getButton (1).getTooltip(), "Selects the modulation target.");
    // The display keys run on without a gap although the letters jump from "l" to "p": "l" is k =
    // 7 and "p" is k = 8, so the order of this string matters.
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (p.findControl (juce::String::charToString ((juce::juce_wchar) ("efghijklpqr"[k]))))
                       ->displayKey,
                   11100 * 100 + k);
}

TEST (GrainDelayPanel, BurstOfTuneChangesRedrawsReadoutOnceAndUndoRedraws)
{
    Rig rig;
    GrainScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    // The redraw from building the panel must be over before the counter is read, or it would be
    // counted as part of the burst.
    ASSERT_TRUE (zvtest::pumpUntil ([&] { return ! p.isReadoutPending(); }, 5000));
    EXPECT_FALSE (rig.undo.canUndo()) << (double) p.getUnitTree()["p0"];
    auto& tune = s.knob ("p").knob;
    const int before = p.getReadoutBuilds();
    // Puts the six changes below into one transaction, so that a single undo later goes from +6
    // straight back to 0.
    rig.undo.beginNewTransaction();
    for (int step = 1; step <= 6; ++step)
        tune.setValue (0.5 + step * pitchrows::tuneStep, juce::sendNotificationSync);
    // Each change is notified synchronously, yet none may redraw within the loop: the redraw is
    // put off until the message loop runs.
    EXPECT_EQ (p.getReadoutBuilds(), before);
    // Under load the message loop may be slow: wait for the redraw, then make sure no
    // second one follows.
    zvtest::pumpUntil ([&] { return p.getReadoutBuilds() != before; });
    zvtest::pump (60);
    EXPECT_EQ (p.getReadoutBuilds(), before + 1);
    // The one redraw must show the last value of the burst, not the first.
    EXPECT_TRUE (readoutShows (p, "+6.00 st"));

    rig.undo.beginNewTransaction();
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return readoutShows (p, "0.00 st"); }));
}

TEST (GrainDelayPanel, PositionSelectorColumnLayoutInitializeAndPower)
{
    Rig rig;
    GrainScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto tree = p.getUnitTree();
    zvtest::pump (400);
    using R = juce::Rectangle<int>;
    struct Place { const char* p; R bounds; };
    for (const auto& c : { Place { "r", R (267, 144, 56, 52) }, Place { "s", R (327, 152, 50, 36) },
                           Place { "p", R (267, 90, 56, 52) }, Place { "q", R (325, 90, 54, 52) } })
        EXPECT_EQ (p.findControl (c.p)->getBounds(), c.bounds) << c.p;
    // The read-out box spans x 267 to 379 and y 4 to 85, so it ends 5 px above the Tune and Fine
    // knobs at y = 90.
    EXPECT_EQ (p.getReadoutBox(), juce::Rectangle<float> (267.0f, 4.0f, 112.0f, 81.0f));
    auto& sel = p.getPositionSelector();
    EXPECT_EQ (sel.getButton (0).getBounds(), R (0, 0, 50, 18));
    // 18 px, a 1 px gap and 17 px add up to the selector's height of 36.
    EXPECT_EQ (sel.getButton (1).getBounds(), R (0, 19, 50, 17));
    EXPECT_TRUE (p.getCardPath().getPath().contains (300.0f, 40.0f));

    // FDBK writes 1 once; a second click writes nothing; undo shows Pre again.
    int writes = 0;
    // Counts the changes reported for "s" and ignores other properties. It holds a reference to
    // writes, which therefore has to outlive it.
    struct Count : juce::ValueTree::Listener
    {
        int& n;
        explicit Count (int& c) : n (c) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { n += id == juce::Identifier ("s"); }
    } counter (writes);
    tree.addListener (&counter);
    rig.undo.beginNewTransaction();
    sel.getButton (1).triggerClick();
    // The click is posted, not run at once, so the first change has to arrive before the second
    // click is sent.
    zvtest::pumpUntil ([&] { return writes > 0; });
    sel.getButton (1).triggerClick();
    zvtest::pump (50);
    EXPECT_EQ (writes, 1);
    EXPECT_EQ ((int) tree["s"], 1);
    rig.undo.beginNewTransaction();
    ASSERT_TRUE (rig.undo.undo());
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return sel.getSelectedIndex() == 0; }));
    // Unregistered before counter goes out of scope, and before Initialize writes "s" again.
    tree.removeListener (&counter);

    // Initialize: pitch knobs and the selector to their defaults, the ducker kept.
    sel.select (1);
    // Moves the values away from their defaults so that Initialize has something to reset. The
    // null undo manager keeps this set-up out of the undo history.
    tree.setProperty ("p0", 0.0, nullptr);
    tree.setProperty ("r0", 0.1, nullptr);
    tree.setProperty ("m", 0.4, nullptr);
    zvtest::pump (200);
    p.initialize();
    // Waits for both the tree and the delayed read-out, as the value is written before the path is
    // redrawn.
    zvtest::pumpUntil ([&] { return (int) tree["s"] == 0 && readoutShows (p, "0.00 st"); });
    EXPECT_EQ ((int) tree["s"], 0);
    EXPECT_NEAR ((double) tree["r0"], 0.6, 1e-6);
    // "m" belongs to the ducker and keeps the 0.4 set above.
    EXPECT_NEAR ((double) tree["m"], 0.4, 1e-9);
    EXPECT_TRUE (readoutShows (p, "0.00 st"));

    // Power off: the read-out hidden, the column greyed, the readout box kept.
    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.updatePowerState();
    EXPECT_FALSE (p.getReadoutPath().isVisible());
    for (auto* c : { "p", "q", "r", "s" })
        EXPECT_FALSE (p.findControl (c)->isEnabled()) << c;
    // The point (300, 40) lies inside the read-out box, so finding it in the card path shows that
    // the box remains while its text is hidden.
    EXPECT_TRUE (p.getCardPath().getPath().contains (300.0f, 40.0f));
    p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p.updatePowerState();
    EXPECT_TRUE (p.getReadoutPath().isVisible());

    // Low lanes clamp.
    for (int h : { 100, 30, 0 })
    {
        // These heights are too small for the stacked rows, down to nothing at all, so each
        // subtraction in the layout has to stop at zero.
        p.setBounds (0, 0, 383, h);
        for (int i = 0; i < p.getNumControls(); ++i)
            EXPECT_GE (p.getControl (i)->getHeight(), 0) << h << " " << i;
        EXPECT_GE (p.getReadoutBox().getHeight(), 0.0f);
    }
}
