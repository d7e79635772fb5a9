// The formant panel: the five vowels, the big letter following what the engine publishes
// (and redrawn after folding), texts, layout, power and the voice selector.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_FormantPnl.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// Only the drawing test BigLetter runs on this fixture; the other tests use plain TEST and build
// their own Rig and scene.
struct FormantRender : zvtest::LookTest
{
};

// Builds the formant panel as unit type 27. Both accessors dereference the cast without checking
// it, so the property passed to knob() must belong to an MKnobPanel and "b" must be the selector.
struct FormantScene : EffectPanelScene<FX_FormantPnl>
{
    explicit FormantScene (Rig& rig) : EffectPanelScene (rig, 27) {}
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (panel->findControl (p)); }
    FxSelector& voice() { return *dynamic_cast<FxSelector*> (panel->findControl ("b")); }
};

// Base of the unit's published values: 27100 * 100 = 2710000. The four knobs show key + 0 to key +
// 3, and the vowel index is published at key + 51.
constexpr int key = 27100 * 100;

// Gives the expected outline as text so two paths can be compared with one EXPECT_EQ. It uses the
// display's present size, so call it after layout and again after each resize rather than keeping
// the result.
juce::String letterOf (VowelDisplay& d, const char* name)
{
    return VowelDisplay::letterPath (name, (float) d.getWidth(), (float) d.getHeight()).toString();
}
} // namespace

TEST (FormantPanel, VowelsTextsAndTheSnappingKnob)
{
    // The rig is declared before the scene because the scene is built on it; locals die in reverse
    // order, so the panel goes first.
    Rig rig;
    FormantScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto tree = p.getUnitTree();
    EXPECT_EQ (p.getPanelHeight(), 200);
    // Creating the panel fills in the unit's defaults, and that must not leave a step the user
    // could undo.
    EXPECT_FALSE (rig.undo.canUndo());

    struct Text { const char* p; double x; const char* text; };
    // 0.2499 still reads "A": the text moves on only when a quarter is reached, it does not round.
    // The "e" texts run linearly from -10 to +10 dB, so 0.75 gives 20 * 0.75 - 10 = +5.0, with a
    // plus sign above zero and none at zero.
    for (const auto& t : { Text { "c", 0.0, "A" }, Text { "c", 0.25, "E" }, Text { "c", 0.5, "I" }, Text { "c", 0.75, "O" },
                           Text { "c", 1.0, "U" }, Text { "c", 0.2499, "A" }, Text { "d", 0.5, "50 %" },
                           Text { "e", 0.5, "0.0 dB" }, Text { "e", 1.0, "+10.0 dB" }, Text { "e", 0.0, "-10.0 dB" },
                           Text { "e", 0.75, "+5.0 dB" }, Text { "f", 1.0, "100 %" } })
        EXPECT_EQ (s.knob (t.p).knob.getTextFromValue (t.x), t.text) << t.p << " " << t.x;
    // A new unit: A, 50 %, 0.0 dB, 100 %, "Men".
    const char* shown[] = { "A", "50 %", "0.0 dB", "100 %" };
    const char* props[] = { "c", "d", "e", "f" };
    // The index k ties three things together: the property, its default text and its display key,
    // so the order of props must match the order of the published values.
    for (int k = 0; k < 4; ++k)
    {
        auto& knob = s.knob (props[k]);
        EXPECT_EQ (knob.knob.getTextFromValue (knob.knob.getValue()), shown[k]);
        EXPECT_EQ (knob.displayKey, key + k);
    }
    EXPECT_EQ ((int) s.knob ("e").knob.getProperties()["cent"], 1);
    EXPECT_EQ (s.knob ("c").knob.getTooltip(), "Sets the vowel.");
    EXPECT_EQ (s.voice().getSelectedIndex(), 0);
    EXPECT_EQ (s.voice().getButton (2).getButtonText(), "Children");
    EXPECT_EQ (s.voice().getButton (0).getTooltip(), "Selects the filter type");

    // The knob snaps to the five positions.
    s.knob ("c").knob.setValue (0.3, juce::sendNotificationSync);
    // The snapped value, not the one set, reaches the tree. Unlike the text, the knob goes to the
    // nearest quarter: 0.3 falls to 0.25 and 0.9 rises to 1.0. Quarters are exact in binary, so an
    // exact comparison holds.
    EXPECT_DOUBLE_EQ ((double) tree["c0"], 0.25);
    s.knob ("c").knob.setValue (0.9, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) tree["c0"], 1.0);
}

TEST (FormantPanel, TheLetterFollowsTheEngineAndComesBackAfterFolding)
{
    Rig rig;
    FormantScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    // Nothing published: "A".
    d.getTicker().tick();
    EXPECT_EQ (d.getShownIndex(), 0);
    EXPECT_EQ (d.getLetter().getPath().toString(), letterOf (d, "A"));
    // Gives the comparison above its meaning: two empty paths would also be equal.
    EXPECT_FALSE (d.getLetter().getPath().isEmpty());

    // The engine's vowel, whatever the knob says; out-of-range indices clamp.
    struct Case { float value; const char* letter; };
    // Fractions are cut, not rounded: 2.7 shows index 2, "I". The values of 1.0e20 lie far outside
    // the range of int, so the clamp has to come before the conversion, which would otherwise be
    // undefined. Valid values follow the extreme ones to show that the display recovers.
    for (const auto& c : { Case { 3.0f, "O" }, Case { 1.0f, "E" }, Case { 4.0f, "U" }, Case { 2.7f, "I" },
                           Case { 9.0f, "U" }, Case { -3.0f, "A" }, Case { 2.0f, "I" }, Case { 1.0e20f, "U" },
                           Case { -1.0e20f, "A" }, Case { 3.0f, "O" }, Case { 0.0f, "A" } })
    {
        rig.data->fxValues.publish (key + 51, c.value);
        // Ticking by hand makes the display read the value now, so the check does not depend on
        // when the timer fires.
        d.getTicker().tick();
        EXPECT_EQ (d.getLetter().getPath().toString(), letterOf (d, c.letter)) << c.value;
    }
    EXPECT_TRUE (d.getLetter().getPath().getBounds().getWidth() > 10.0f);

    // Folded: drawn afresh later; unfolded: running again within a second.
    rig.data->fxValues.publish (key + 51, 2.0f);
    // Folding is a tree property; pumping the message loop gives the panel time to react before
    // isFolded() is asserted.
    p.getUnitTree().setProperty ("z", true, nullptr);
    zvtest::pump (50);
    ASSERT_TRUE (p.isFolded());
    p.resized();
    // -1 matches no vowel, so whichever index the engine publishes counts as a change after
    // unfolding and the letter is drawn again.
    EXPECT_EQ (d.getShownIndex(), -1);
    EXPECT_FALSE (d.getTicker().isRunning());
    p.getUnitTree().setProperty ("z", false, nullptr);
    zvtest::pump (50);
    p.resized();
    zvtest::pump (1000);
    EXPECT_TRUE (d.getTicker().isRunning());
    d.getTicker().tick();
    EXPECT_EQ (d.getLetter().getPath().toString(), letterOf (d, "I"));
}

TEST (FormantPanel, LayoutPowerAndInitialize)
{
    Rig rig;
    FormantScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto tree = p.getUnitTree();
    p.setBounds (0, 0, 200, 250);
    const std::pair<const char*, juce::Rectangle<int>> places[] = {
        { "c", { 33, 23, 56, 122 } }, { "d", { 28, 194, 56, 52 } }, { "e", { 86, 194, 56, 52 } },
        { "f", { 144, 194, 52, 52 } }, { "b", { 29, 167, 166, 20 } },
    };
    for (const auto& [prop, r] : places)
        EXPECT_EQ (p.findControl (prop)->getBounds(), r) << prop;
    // The display shares its top edge, y = 5, with the knob box and ends at 96 + 99 = 195, 5 px
    // short of the panel's width of 200.
    EXPECT_EQ (p.getDisplayArea(), juce::Rectangle<float> (96.0f, 5.0f, 99.0f, 159.0f));
    // The knob box outline: (29, 5, 64, 158) stroked 1 px wide.
    const auto box = p.getUnderlay().getPath().getBounds();
    // A 1 px stroke lies half on each side of the outline, so the bounds grow by 0.5: left 29 -
    // 0.5, right 29 + 64 + 0.5, bottom 5 + 158 + 0.5.
    EXPECT_NEAR (box.getX(), 28.5f, 0.01f);
    EXPECT_NEAR (box.getRight(), 93.5f, 0.01f);
    EXPECT_NEAR (box.getBottom(), 163.5f, 0.01f);
    // Three voices side by side in thirds.
    const int cell = (int) (0.333333f * 164.0f);
    // 0.333333 * 164 is 54.67, cut to 54. The buttons therefore start at 2, 56 and 110, each 52
    // wide with 2 px between them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (s.voice().getButton (i).getBounds(), juce::Rectangle<int> (2 + i * cell, 1, cell - 2, 18)) << i;

    // A lane too low for any row.
    p.setBounds (0, 0, 200, 20);
    // At 20 px the fixed rows no longer fit, so subtracting them from the height has to stop at
    // zero instead of giving negative sizes.
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_GE (p.getControl (i)->getHeight(), 0) << i;
    EXPECT_EQ (p.getDisplayArea().getHeight(), 0.0f);
    p.setBounds (0, 0, 200, 250);

    // Power off: the voices and the letter go, the knobs grey, the knob box stays.
    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_FALSE (s.voice().isVisible());
    EXPECT_FALSE (p.getDisplay().isVisible());
    for (auto* k : { "c", "d", "e", "f" })
        EXPECT_FALSE (p.findControl (k)->isEnabled()) << k;
    EXPECT_TRUE (p.getUnderlay().isVisible());
    p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_TRUE (s.voice().isVisible());
    EXPECT_TRUE (p.getDisplay().isVisible());

    // "Women" then Initialize: back to "Men" and the knob defaults, undoably.
    s.voice().getButton (1).triggerClick();
    s.knob ("c").knob.setValue (0.75, juce::sendNotificationSync);
    // triggerClick() only posts the click, so the tree holds the new voice after the message loop
    // has run, not before.
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 1);
    // Separates the set-up from Initialize. In a shared transaction the undo below would also take
    // back the click on "Women", and "b" would stay 0.
    rig.undo.beginNewTransaction();
    p.initialize();
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 0);
    EXPECT_EQ (s.voice().getSelectedIndex(), 0);
    EXPECT_DOUBLE_EQ ((double) tree["c0"], 0.0);
    rig.undo.undo();
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 1);
    // The selector must follow the tree on undo too, not only its own clicks.
    EXPECT_EQ (s.voice().getSelectedIndex(), 1);
}

// Drawn at 1x and 2x singing "O": the big letter lit in its card, the Vowel knob in its box.
TEST_F (FormantRender, BigLetter)
{
    Rig rig;
    FormantScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    s.frame (200, 250);
    zvtest::pump (400);
    p.updatePowerState();
    rig.data->fxValues.publish (key + 51, 3.0f);
    p.getDisplay().getTicker().tick();
    // Moves the letter's bounds from the display's coordinates to those of the lane: first the
    // display's position in the panel, then the panel's 4 px offset in the lane. The same margin
    // on both sides makes the painted area 208 x 258 for a panel of 200 x 250.
    const auto glyph = p.getDisplay().getLetter().getPath().getBounds() + p.getDisplay().getPosition().toFloat()
                       + juce::Point<float> (4.0f, 4.0f);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paneltest::paintLane (s.lane, 208, 258, scale);
        // The "O" ring: lit on its left stroke, dark in its middle.
        const float midY = glyph.getCentreY();
        float lit = 0.0f;
        // Scans the left quarter at mid-height and keeps the brightest pixel, so the exact stroke
        // position does not matter. Steps of 0.5 reach each pixel column at 2x as well.
        for (float x = glyph.getX(); x < glyph.getX() + 0.25f * glyph.getWidth(); x += 0.5f)
            lit = juce::jmax (lit, image.getPixelAt ((int) (x * scale), (int) (midY * scale)).getBrightness());
        EXPECT_GT (lit, 0.85f);
        // The dark centre tells a ring from a filled shape, which would pass the brightness check
        // on the left.
        EXPECT_LT (image.getPixelAt ((int) (glyph.getCentreX() * scale), (int) (midY * scale)).getBrightness(), 0.2f);
        EXPECT_GT (glyph.getHeight(), 18.0f);

        ASSERT_TRUE (paneltest::writePng (image, "formant", scale));
    }
}
