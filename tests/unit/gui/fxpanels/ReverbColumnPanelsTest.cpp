// The tremverb and modverb panels: the reverb section's texts and their own rates, defaults
// on a bare tree, the stored position clamped at binding, the right column's layout, power,
// Initialize and undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_ReverbColumnPnls.h"
#include "gui/widgets/AsgmKnob.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace paneltest;

namespace
{
// Base for the drawing test at the end of the file, the one test here declared with TEST_F. The
// others check text, bounds and tree values and build all they need themselves.
struct ColumnRender : zvtest::LookTest
{
};

// Asks a control for the text of a position without moving it, so tree and undo history stay as
// they were. A knob panel keeps its slider in a member, while a plain box is a slider itself,
// hence the two casts. The property must name one of these two kinds.
juce::String textOf (FX_TablePnl& p, const char* prop, double v)
{
    if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (prop)))
        return k->knob.getTextFromValue (v);
    return dynamic_cast<juce::Slider*> (p.findControl (prop))->getTextFromValue (v);
}

struct Text { const char* p; double x; const char* text; };
// Positions run from 0 to 1 and hold for both panels. For "l" the three rows fit a straight line
// in dB: 24 * 0.5 - 12 = 0. The rate "h" is left out because the two panels give it different
// ranges.
const Text sectionTexts[] = {
    { "b", 0.5, "91.46 ms" }, { "b", 1.0, "500 ms" }, { "c", 0.5, "50" },     { "e", 0.25, "56.8 Hz" },
    { "e", 0.5, "161.2 Hz" }, { "f", 0.5, "2.44 kHz" }, { "g", 0.3, "30 %" }, { "i", 0.3, "30 %" },
    { "j", 0.42, "42" },      { "k", 0.0, "20 ms" },  { "k", 0.5, "141.9 ms" }, { "k", 1.0, "1.5 s" },
    { "l", 0.0, "-12 dB" },   { "l", 0.5, "0 dB" },   { "l", 1.0, "12 dB" },
};
} // namespace

TEST (ReverbColumnPanels, Texts)
{
    Rig rig;
    EffectPanelScene<FX_TremverbPnl> trem (rig, 43);
    EffectPanelScene<FX_ModverbPnl> mod (rig, 42);
    ASSERT_NE (trem.panel, nullptr);
    ASSERT_NE (mod.panel, nullptr);
    for (FX_TablePnl* p : { (FX_TablePnl*) trem.panel, (FX_TablePnl*) mod.panel })
        for (const auto& t : sectionTexts)
            EXPECT_EQ (textOf (*p, t.p, t.x), t.text) << p->getTitleBar().getTitle() << " " << t.p << " " << t.x;

    // Tremverb: 0.05 .. 20.00 Hz free, note values while synced; the toggle switches the text.
    auto& tp = *trem.panel;
    for (const auto& t : { Text { "h", 0.0, "0.05 Hz" }, Text { "h", 1.0, "20.00 Hz" } })
        EXPECT_EQ (textOf (tp, t.p, t.x), t.text) << t.x;
    // The synchronous notification runs the toggle's listeners before the call returns, so the
    // tree can be read on the next line without a pump.
    tp.getSyncToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE ((bool) tp.getUnitTree()["n"]);
    for (const auto& t : { Text { "h", 0.0, "64" }, Text { "h", 1.0, "1/64" }, Text { "h", 0.5, "1/2" } })
        EXPECT_EQ (textOf (tp, t.p, t.x), t.text) << t.x;
    // Switching back shows that the text follows the toggle in both directions: position 1 reads
    // 20.00 Hz, then 1/64, then 20.00 Hz again.
    tp.getSyncToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (textOf (tp, "h", 1.0), "20.00 Hz");
    EXPECT_EQ (tp.getSyncToggle().getProperties()["cnrflg"].toString(), "0011");
    EXPECT_EQ (tp.getSyncToggle().getTooltip(), "BPM synced speed");

    // Modverb: hundredths padded with blanks to five characters, then "Hz".
    const double atTwo = std::log (1.0 + 195.5 * 299.0 / 496.0) / std::log (300.0);
    // These texts fit hundredths = 5 + (300^x - 1) * 496 / 299, cut to a whole number. Position
    // 0.3 gives about 12.5 and shows 0.12, position 1 gives 501. atTwo solves the curve for 200.5,
    // half a step from either neighbour, so a floating-point error in the logarithm cannot tip the
    // text to 1.99.
    for (const auto& t : { Text { "h", 0.0, "0.05 Hz" }, Text { "h", 0.3, "0.12 Hz" }, Text { "h", atTwo, "2    Hz" },
                           Text { "h", 1.0, "5.01 Hz" } })
        EXPECT_EQ (FX_ModverbPnl::rateText (t.x), t.text) << t.x;
    // The line above calls the static function directly; this one goes through the knob and proves
    // that it uses that function.
    EXPECT_EQ (textOf (*mod.panel, "h", 0.3), "0.12 Hz");

    // Tooltips and display keys.
    EXPECT_EQ (dynamic_cast<MKnobPanel*> (tp.findControl ("h"))->knob.getTooltip(), "Sets the tremolo speed.");
    EXPECT_EQ (dynamic_cast<MKnobPanel*> (mod.panel->findControl ("i"))->knob.getTooltip(), "Sets the modulation depth.");
    for (auto* p : { (FX_TablePnl*) trem.panel, (FX_TablePnl*) mod.panel })
    {
        const int k = 0;
        juce::ignoreUnused (k);
        const char* letters = "bcdefghi";
        // The knob's place in the letters is its key offset: "b" is 0, "h" is 6 and "i" is 7. For
        // a unit with id 43100 the key of "h" is therefore 4310006.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (dynamic_cast<MKnobPanel*> (p->findControl (juce::String::charToString (letters[i])))->displayKey,
                       p->getUnitId() * 100 + i);
    }
    EXPECT_EQ (tp.getPanelHeight(), 271);
    EXPECT_EQ (mod.panel->getPanelHeight(), 271);
    EXPECT_EQ (tp.getPositionSelector().getButton (1).getButtonText(), "Post");
    EXPECT_EQ (tp.getPositionSelector().getButton (0).getTooltip(), "Selects the filter type");
}

TEST (ReverbColumnPanels, DefaultsAndTheStoredPosition)
{
    struct Row { int type; std::vector<std::pair<const char*, double>> defaults; };
    // A knob's base value is stored under its letter with a 0 appended, a plain box or selector
    // under the bare letter.
    const std::vector<std::pair<const char*, double>> common {
        { "b0", 0 }, { "c0", 0.5 }, { "d0", 0.35 }, { "e0", 0 }, { "f0", 1 }, { "g0", 0.3 }, { "h0", 0.3 }, { "i0", 0.3 },
        { "j", 0 },  { "k", 0.5 },  { "l", 0.5 },   { "m", 0 },
    };
    auto withSync = common;
    withSync.push_back ({ "n", 0 });
    for (const auto& row : { Row { 43, withSync }, Row { 42, common } })
    {
        SCOPED_TRACE (row.type);
        Rig rig;
        EffectPanelScene<FX_ReverbColumnPnl> s (rig, row.type);
        ASSERT_NE (s.panel, nullptr);
        auto tree = s.panel->getUnitTree();
        EXPECT_TRUE ((bool) tree["a"]);
        for (auto [name, value] : row.defaults)
        {
            // The presence check has to come first: an absent property converts to 0, so a missing
            // "m" or "j" would otherwise pass as a correct default.
            ASSERT_TRUE (tree.hasProperty (name)) << name;
            EXPECT_NEAR ((double) tree[name], value, 1e-6) << name;
        }
        // Each slot owns two suffixes, odd for the source and even for the depth. "b2" and "b4"
        // are thus the depths of the first and second slot, "i6" that of the third.
        for (auto* slot : { "b2", "b4", "i6" }) // slot depths; the sources stay absent until assigned
            EXPECT_TRUE (tree.hasProperty (slot)) << slot;
        EXPECT_EQ (tree.hasProperty ("n"), row.type == 43);
        // The defaults must be written without the undo manager, or the user's first undo would
        // strip a new unit of its values.
        EXPECT_FALSE (rig.undo.canUndo());

        // A stored position above 1 binds as "Post", a negative one as "Pre".
        for (auto [stored, shown] : { std::pair { 3.0, 1 }, std::pair { -2.0, 0 }, std::pair { 1.0, 1 } })
        {
            Rig r2;
            // The value goes into the tree before the panel exists, so it is the binding that
            // meets it. A fresh rig for each value keeps an earlier panel from having corrected
            // the tree already.
            r2.unit ("F", row.type * 1000 + 100).setProperty ("m", stored, nullptr);
            EffectPanelScene<FX_ReverbColumnPnl> t (r2, row.type);
            zvtest::pump (20);
            EXPECT_EQ (t.panel->getPositionSelector().getSelectedIndex(), shown) << stored;
        }
    }
}

TEST (ReverbColumnPanels, ColumnLayoutAt250AndALowLane)
{
    Rig rig;
    EffectPanelScene<FX_TremverbPnl> trem (rig, 43);
    EffectPanelScene<FX_ModverbPnl> mod (rig, 42);
    for (FX_ReverbColumnPnl* p : { (FX_ReverbColumnPnl*) trem.panel, (FX_ReverbColumnPnl*) mod.panel })
    {
        SCOPED_TRACE (p->getTitleBar().getTitle());
        p->setBounds (0, 0, 271, 250);
        EXPECT_EQ (p->getColumn(), juce::Rectangle<int> (205, 4, 62, 242));
        EXPECT_EQ (p->getDivider(), juce::Rectangle<int> (200, 4, 1, 242));
        const auto& a = p->getAreas();
        // The left part spans x = 28 to 196. The box ends at y = 112, the strip runs from 113 to
        // 135 and the knob rows start at 140 and 194, the lower one ending at 246, 4 px above the
        // panel's bottom.
        EXPECT_EQ (a.duckerBox, juce::Rectangle<int> (28, 4, 168, 108));
        EXPECT_EQ (a.gainStrip, juce::Rectangle<int> (28, 113, 168, 22));
        const std::pair<const char*, juce::Rectangle<int>> places[] = {
            { "b", { 28, 140, 56, 52 } },  { "d", { 144, 140, 52, 52 } }, { "e", { 28, 194, 56, 52 } },
            { "h", { 208, 140, 56, 52 } }, { "i", { 208, 194, 56, 52 } }, { "j", { 40, 42, 65, 64 } },
            { "k", { 119, 42, 65, 64 } },  { "l", { 95, 117, 66, 14 } },
        };
        for (const auto& [prop, r] : places)
            EXPECT_EQ (p->findControl (prop)->getBounds(), r) << prop;
        // Pre / Post side by side in halves.
        auto& sel = p->getPositionSelector();
        // The selector is 60 px wide in both panels, so a cell is (60 - 2) / 2 = 29 and the second
        // button starts at x = 31 with a width of 27.
        const int cell = (int) (0.5f * (float) (sel.getWidth() - 2));
        EXPECT_EQ (sel.getButton (1).getBounds(), juce::Rectangle<int> (2 + cell, 1, cell - 2, sel.getHeight() - 2));
        EXPECT_FALSE (p->getLabelPath().getPath().isEmpty());
    }
    // Both columns fill y = 4 to 135, level with the gain strip's end. The tremverb splits that
    // into header, selector and sync toggle, while the modverb has no toggle and gives the room to
    // its header. The selector sits inside its area by 1 px at the sides and 2 px above and below.
    EXPECT_EQ (trem.panel->getHeader(), juce::Rectangle<int> (205, 4, 62, 44));
    EXPECT_EQ (trem.panel->getSelectorArea(), juce::Rectangle<int> (205, 50, 62, 43));
    EXPECT_EQ (trem.panel->getPositionSelector().getBounds(), juce::Rectangle<int> (206, 52, 60, 39));
    EXPECT_EQ (trem.panel->getSyncToggle().getBounds(), juce::Rectangle<int> (205, 94, 62, 41));
    EXPECT_EQ (mod.panel->getHeader(), juce::Rectangle<int> (205, 4, 62, 108));
    EXPECT_EQ (mod.panel->getSelectorArea(), juce::Rectangle<int> (205, 114, 62, 21));
    EXPECT_EQ (mod.panel->getPositionSelector().getBounds(), juce::Rectangle<int> (206, 116, 60, 17));

    // So low that the knob rows take the whole height: the boxes and strips shrink to nothing.
    for (FX_ReverbColumnPnl* p : { (FX_ReverbColumnPnl*) trem.panel, (FX_ReverbColumnPnl*) mod.panel })
        for (int h : { 114, 60, 3 })
        {
            // Two rows of 52, the gap of 2 and the bottom margin of 4 take 110 px. At a height of
            // 114 the rows therefore start at y = 4, exactly where the header would, and the two
            // smaller heights push them past the top.
            p->setBounds (0, 0, 271, h);
            for (int i = 0; i < p->getNumControls(); ++i)
            {
                EXPECT_GE (p->getControl (i)->getWidth(), 0) << i;
                EXPECT_GE (p->getControl (i)->getHeight(), 0) << i;
            }
            // A component turns a negative size into 0 by itself, but a plain rectangle keeps it,
            // so here the layout has to do the clamping.
            EXPECT_EQ (p->getHeader().getHeight(), 0) << h;
            EXPECT_EQ (p->getSelectorArea().getHeight(), 0) << h;
            EXPECT_EQ (p->getAreas().duckerBox.getHeight(), 0) << h;
        }
}

// The stages share one tree and one undo manager, and each relies on the one before having left
// the position at "Pre" and the power on.
TEST (ReverbColumnPanels, PowerInitializeAndUndo)
{
    for (int type : { 43, 42 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        EffectPanelScene<FX_ReverbColumnPnl> s (rig, type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        auto tree = p.getUnitTree();
        auto& pos = p.getPositionSelector();

        // Off: every control greyed (the selector too: clicks do nothing), the texts gone.
        p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
        p.powerToggled();
        for (int i = 0; i < p.getNumControls(); ++i)
            EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
        EXPECT_TRUE (pos.isVisible());
        EXPECT_FALSE (p.getLabelPath().isVisible());
        pos.getButton (1).triggerClick();
        // triggerClick just posts a message. Without this pump the check below would pass even if
        // a greyed button still took the click.
        zvtest::pump (20);
        EXPECT_EQ ((int) tree["m"], 0);
        // Undo of a position change still reaches the buttons.
        rig.undo.beginNewTransaction();
        // Written straight to the tree while the unit is off: greying blocks the mouse, but the
        // path from tree to buttons must stay open.
        tree.setProperty ("m", 1, &rig.undo);
        zvtest::pump (20);
        EXPECT_EQ (pos.getSelectedIndex(), 1);
        rig.undo.undo();
        zvtest::pump (20);
        EXPECT_EQ (pos.getSelectedIndex(), 0);
        p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
        p.powerToggled();
        EXPECT_TRUE (p.getLabelPath().isVisible());

        // Post by a click is one undo step; undoing it switches back without another.
        rig.undo.clearUndoHistory();
        rig.undo.beginNewTransaction();
        pos.getButton (1).triggerClick();
        zvtest::pump (20);
        EXPECT_EQ ((int) tree["m"], 1);
        // Opens a new step before the undo, so that anything the buttons wrote while refreshing
        // could not merge into the click's step.
        rig.undo.beginNewTransaction();
        rig.undo.undo();
        zvtest::pump (20);
        EXPECT_EQ (pos.getSelectedIndex(), 0);
        // The history was cleared before the click, so one undo must empty it. A step left over
        // would mean that the refreshed selector had written to the tree again.
        EXPECT_FALSE (rig.undo.canUndo());

        // Edited, modulated, Post and synced: Initialize brings back every default.
        auto* rate = dynamic_cast<MKnobPanel*> (p.findControl ("h"));
        // "h3" is the source of the second slot, which slot (1) addresses counting from 0. This
        // edit and those below pass no undo manager, so the step found at the end comes from
        // Initialize.
        tree.setProperty ("h3", 20103, nullptr);
        rate->slot (1).updateModTargetDisp();
        for (auto [name, value] : { std::pair { "h0", 0.9 }, { "j", 0.7 }, { "k", 0.1 }, { "l", 0.9 }, { "m", 1.0 } })
            tree.setProperty (name, value, nullptr);
        if (type == 43)
            tree.setProperty ("n", true, nullptr);
        zvtest::pump (120);
        rig.undo.beginNewTransaction();
        p.initialize();
        zvtest::pump (120);
        for (auto [name, value] : { std::pair { "h0", 0.3 }, { "j", 0.0 }, { "k", 0.5 }, { "l", 0.5 }, { "m", 0.0 } })
            EXPECT_NEAR ((double) tree[name], value, 1e-6) << name;
        // Holds whether Initialize removes the source or sets it to 0, as an absent property also
        // reads 0.
        EXPECT_EQ ((int) tree["h3"], 0);
        EXPECT_EQ (pos.getSelectedIndex(), 0);
        if (type == 43)
        {
            EXPECT_FALSE ((bool) tree["n"]);
            // Besides the stored flag, the rate's text must have left the note values, on which
            // position 1 would read 1/64.
            EXPECT_EQ (textOf (p, "h", 1.0), "20.00 Hz");
        }
        EXPECT_TRUE (rig.undo.canUndo());
    }
}

// Drawn at 1x and 2x: the column's header text and the divider in sight, "Post" lit.
TEST_F (ColumnRender, BothPanels)
{
    for (int type : { 43, 42 })
    {
        SCOPED_TRACE (type);
        Rig rig;
        EffectPanelScene<FX_ReverbColumnPnl> s (rig, type);
        ASSERT_NE (s.panel, nullptr);
        auto& p = *s.panel;
        s.frame (271, 250);
        zvtest::pump (400);
        p.getPositionSelector().getButton (1).triggerClick();
        zvtest::pump (50);
        p.updatePowerState();
        // The panel lies 4 px inside the lane, which is why the picture is 271 + 8 by 250 + 8 and
        // all panel coordinates are shifted by 4. The button's bounds are relative to the
        // selector, so its position is added as well.
        const auto header = p.getHeader().toFloat().translated (4.0f, 4.0f);
        const auto divider = p.getDivider().toFloat().translated (4.0f, 4.0f);
        const auto post = p.getPositionSelector().getButton (1).getBounds().toFloat()
                          + p.getPositionSelector().getPosition().toFloat() + juce::Point<float> (4.0f, 4.0f);
        for (float scale : { 1.0f, 2.0f })
        {
            auto image = paneltest::paintLane (s.lane, 279, 258, scale);
            // Header text: some lit pixels across its middle row.
            float lit = 0.0f;
            // Half-pixel steps visit every image pixel at 2x. The brightest one counts, because
            // most of the row is background between thin strokes.
            for (float x = header.getX(); x < header.getRight(); x += 0.5f)
                lit = juce::jmax (lit, image.getPixelAt ((int) (x * scale), (int) (header.getCentreY() * scale)).getBrightness());
            EXPECT_GT (lit, 0.8f);
            // Half a pixel in hits the 1 px line at both scales: x = 204.5 becomes column 204 at
            // 1x and 409 at 2x.
            EXPECT_TRUE (zvtest::near (image.getPixelAt ((int) ((divider.getX() + 0.5f) * scale), (int) (divider.getCentreY() * scale)),
                                       juce::Colour (0xff171819), 12));
            // The lit "Post" button: the theme's on colour at its left edge.
            EXPECT_GT (image.getPixelAt ((int) ((post.getX() + 2.0f) * scale), (int) (post.getCentreY() * scale)).getBrightness(), 0.7f);

            ASSERT_TRUE (paneltest::writePng (image, type == 43 ? "tremverb" : "modverb", scale));
        }
    }
}
