// The dual comb panel: delay texts following the range switches, the toggle row and the
// low-lane layout, Initialize switching the toggles off undoably, power greying all eleven.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_DualCombPnl.h"
#include "gui/widgets/AniWidgets.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
// Builds the panel of effect type 21 in a lane and checks it through its one-letter property
// names, which find the controls and, for most of them, are also the keys in the unit tree.
// Controls and tree share one state: tests change either side and read the other, running the
// message loop where later work may follow. The first tests read texts and bounds, the next runs
// Initialize, undo and power in that order, and the last paints the lane and samples pixels.
struct DualCombRender : zvtest::LookTest
{
};

struct CombScene : EffectPanelScene<FX_DualCombPnl>
{
    explicit CombScene (Rig& rig) : EffectPanelScene (rig, 21) {}
    // The property must name a control of the type asked for, since the cast is dereferenced at
    // once. The tests therefore assert that the panel exists before they use these helpers.
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (panel->findControl (p)); }
    juce::Button& button (const char* p) { return *dynamic_cast<juce::Button*> (panel->findControl (p)); }
};
} // namespace

TEST (DualCombPanel, DelayTextsFollowTheLongSwitchWhenFormed)
{
    Rig rig;
    CombScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    EXPECT_EQ (s.panel->getPanelHeight(), 200);

    struct Case { double x; const char* shortText; const char* longText; };
    // Both ranges start at 1 ms and follow one curve. At 0.5 the short text lies 6.22 ms up a span
    // of 34 and the long one 54.69 ms up a span of 299, about 18 % each.
    const Case cases[] = { { 0.0, "1 ms", "1 ms" }, { 0.3, "3.6 ms", "23.94 ms" },
                           { 0.5, "7.22 ms", "55.69 ms" }, { 1.0, "35 ms", "300 ms" } };
    for (auto [knobProperty, toggleProperty] : { std::pair<const char*, const char*> { "e", "b" }, { "f", "c" } })
    {
        auto& k = s.knob (knobProperty);
        auto& longSwitch = s.button (toggleProperty);
        for (const auto& c : cases)
        {
            // The knob is not moved between the two texts, so the difference comes from the switch
            // alone. Synchronous notification makes its listeners run before the text is asked
            // for.
            longSwitch.setToggleState (false, juce::sendNotificationSync);
            EXPECT_EQ (k.knob.getTextFromValue (c.x), c.shortText) << knobProperty << " " << c.x;
            longSwitch.setToggleState (true, juce::sendNotificationSync);
            EXPECT_EQ (k.knob.getTextFromValue (c.x), c.longText) << knobProperty << " " << c.x;
        }
        // The switch writes only its own property and leaves the knob's value alone.
        EXPECT_TRUE ((bool) s.panel->getUnitTree()[toggleProperty]);
        // A knob's value is stored under its property with "0" appended, here "e0" or "f0". Asking
        // for texts sets nothing, so the starting 0.3 must still be there.
        EXPECT_NEAR ((double) s.panel->getUnitTree()[juce::String (knobProperty) + "0"], 0.3, 1e-6);
        // Switched off again so that the first comb's switch cannot account for the long texts of
        // the second knob.
        longSwitch.setToggleState (false, juce::sendNotificationSync);
    }
    // The other texts, a table of (property, value, text).
    struct Text { const char* p; double x; const char* text; };
    // Positive texts carry a plus sign and zero carries none, which is why "i" is also asked at
    // its middle: -12 + 24 * 0.5 = 0.
    for (const auto& t : { Text { "g", 1.0, "100 %" }, Text { "h", 0.0, "-100" }, Text { "h", 1.0, "+100" },
                           Text { "i", 0.0, "-12.0 dB" }, Text { "i", 0.5, "0.0 dB" }, Text { "i", 1.0, "+12.0 dB" },
                           Text { "j", 1.0, "100 %" } })
        EXPECT_EQ (s.knob (t.p).knob.getTextFromValue (t.x), t.text) << t.p << " " << t.x;
    auto* hp = dynamic_cast<juce::Slider*> (s.panel->findControl ("k"));
    auto* lp = dynamic_cast<juce::Slider*> (s.panel->findControl ("l"));
    ASSERT_TRUE (hp != nullptr && lp != nullptr);
    EXPECT_EQ (hp->getTextFromValue (0.0), "20.0Hz");
    EXPECT_EQ (hp->getTextFromValue (1.0), "1000.0Hz");
    EXPECT_EQ (lp->getTextFromValue (0.8), "10506.1Hz");
    EXPECT_EQ (lp->getTextFromValue (1.0), "20000.0Hz");
    EXPECT_EQ (hp->getTooltip(), "Sets the cutoff frequency of the highpass filter.");
    // The display key follows the control's index, so the six knobs must stay the first six
    // controls and in this order; control 5 has key 2110005.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (s.panel->getControl (k))->displayKey, 21100 * 100 + k);
}

TEST (DualCombPanel, ToggleRowCardAndLowLane)
{
    Rig rig;
    CombScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    EXPECT_EQ (p.findControl ("e")->getBounds(), juce::Rectangle<int> (28, 90, 56, 52));
    EXPECT_EQ (p.findControl ("g")->getBounds(), juce::Rectangle<int> (144, 90, 52, 52));
    EXPECT_EQ (p.findControl ("j")->getBounds(), juce::Rectangle<int> (144, 144, 52, 52));
    // Toggles 56, 56 and 54 px at x = 28, 85 and 142.
    EXPECT_EQ (p.findControl ("b")->getBounds(), juce::Rectangle<int> (28, 63, 56, 22));
    EXPECT_EQ (p.findControl ("c")->getBounds(), juce::Rectangle<int> (85, 63, 56, 22));
    // Each toggle starts 1 px after the one before: 28 + 56 + 1 = 85 and 85 + 56 + 1 = 142. The
    // last is 2 px narrower so that it ends at 196, where the right-hand knobs end too.
    EXPECT_EQ (p.findControl ("d")->getBounds(), juce::Rectangle<int> (142, 63, 54, 22));
    EXPECT_EQ (p.findControl ("b")->getProperties()["cnrflg"].toString(), "0010");
    EXPECT_EQ (p.findControl ("c")->getProperties()["cnrflg"].toString(), "0000");
    EXPECT_EQ (p.findControl ("d")->getProperties()["cnrflg"].toString(), "0001");
    const std::pair<const char*, const char*> tips[] = {
        { "b", "Extends the delay range of the first comb filter to 300 ms." },
        { "c", "Extends the delay range of the second comb filter to 300 ms." },
        { "d", "Enables cross feedback." },
    };
    for (auto [property, tip] : tips)
        EXPECT_EQ (dynamic_cast<juce::Button*> (p.findControl (property))->getTooltip(), tip) << property;
    // The toggles brighten on hover as the other panels' toggles do.
    for (auto* t : { "b", "c", "d" })
        expectHoverToggle (p.findControl (t), t);
    // The Tone text rounds 200 x - 100 to the nearest.
    EXPECT_EQ (s.knob ("h").knob.getTextFromValue (0.6026), "+21");
    // 0.6026 gives 20.52, which truncation would show as +20.
    EXPECT_EQ (s.knob ("h").knob.getTextFromValue (0.5), "0");
    EXPECT_EQ (s.knob ("h").knob.getTextFromValue (0.0), "-100");
    // Only the card is drawn: its bounds end above the toggle row.
    const auto card = p.getCardPath().getPath().getBounds();
    // An empty path has its bottom at 0 and would pass the next check, so it is ruled out first.
    EXPECT_FALSE (card.isEmpty());
    EXPECT_LE (card.getBottom(), 63.0f);
    EXPECT_FALSE (p.getLabelPath().getPath().isEmpty());

    // Below 134 px plus the margins the card is empty; the rows keep their sizes.
    p.setBounds (0, 0, 200, 120);
    EXPECT_TRUE (p.getCardPath().getPath().isEmpty());
    EXPECT_EQ (p.findControl ("e")->getBounds().getHeight(), 52);
    EXPECT_EQ (p.findControl ("h")->getBounds().getHeight(), 52);
    // The highpass slider gives up its height, while the knob rows keep theirs.
    EXPECT_LE (p.findControl ("k")->getHeight(), 0);
}

TEST (DualCombPanel, InitializeSwitchesTogglesOffUndoablyAndPowerGreysAll)
{
    Rig rig;
    CombScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    // A ValueTree copy refers to the same data, so writes made here reach the panel.
    auto tree = p.getUnitTree();
    for (auto* t : { "b", "c", "d" })
        EXPECT_FALSE ((bool) tree[t]);
    EXPECT_NEAR ((double) tree["l"], 0.8, 1e-6);
    // Written without an undo manager, these values stay out of the history, and the undo below
    // can only bring back what Initialize changed.
    for (auto* t : { "b", "c", "d" })
        tree.setProperty (t, true, nullptr);
    tree.setProperty ("k", 0.5, nullptr);
    zvtest::pump (100);
    // A fresh transaction keeps Initialize apart from anything recorded earlier.
    rig.undo.beginNewTransaction();
    p.initialize();
    zvtest::pump (250);
    for (auto* t : { "b", "c", "d" })
        EXPECT_FALSE ((bool) tree[t]) << t;
    EXPECT_NEAR ((double) tree["k"], 0.0, 1e-9);
    ASSERT_TRUE (rig.undo.canUndo());
    // A single undo has to bring back all three toggles, so Initialize must change them within one
    // transaction.
    rig.undo.undo();
    for (auto* t : { "b", "c", "d" })
        EXPECT_TRUE ((bool) tree[t]) << t;
    rig.undo.redo();

    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.updatePowerState();
    // Three toggles, six knobs and two filter sliders, "b" to "l". The fixed count also keeps the
    // loop from passing on a panel with no controls.
    EXPECT_EQ (p.getNumControls(), 11);
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_TRUE (p.getCardPath().isVisible());
}

// Drawn at 1x and 2x with the second comb long and cross feedback on: the HP/LP labels in
// the card, the pressed toggles lit, the body to its right edge. Writes dualcomb-<scale>x.png.
TEST_F (DualCombRender, CardLabelsAndToggles)
{
    Rig rig;
    CombScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    // The lane leaves 4 px around the 200-px panel, so the background shows wherever the body
    // falls short.
    s.lane.setBounds (0, 0, 208, 208);
    p.setBounds (4, 4, 200, 200);
    s.button ("c").setToggleState (true, juce::sendNotificationSync);
    s.button ("d").setToggleState (true, juce::sendNotificationSync);
    zvtest::pump (400);
    p.resized();
    p.updatePowerState();
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = zvtest::paint ((int) (208 * scale), (int) (208 * scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            s.lane.paintEntireComponent (g, false);
        }, juce::Colour (0xff191a1b));
        // Takes positions in unscaled pixels, so the same checks serve both scales: at 2x, (10,
        // 20) reads image pixel (20, 40).
        auto px = [&] (int X, int Y) { return image.getPixelAt ((int) ((float) X * scale), (int) ((float) Y * scale)); };
        // Counts bright points in unscaled steps. At 2x it reads every second pixel, so the counts
        // stay comparable between the scales.
        auto lightIn = [&] (juce::Rectangle<int> r)
        {
            int light = 0;
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    light += px (x, y).getBrightness() > 0.7f ? 1 : 0;
            return light;
        };
        // "HP" in the card's label band.
        EXPECT_GT (lightIn ({ p.getX() + 32, p.getY() + 6, 28, 16 }), 3);
        // The first (off) and second (on) range switches differ in their fill.
        const auto first = p.findControl ("b")->getBounds().translated (p.getX(), p.getY());
        const auto second = p.findControl ("c")->getBounds().translated (p.getX(), p.getY());
        // Both points lie at the same place within their toggle, so the colours can be compared
        // directly.
        EXPECT_NE (px (first.getX() + 4, first.getCentreY()), px (second.getX() + 4, second.getCentreY()));
        EXPECT_TRUE (zvtest::near (px (p.getRight() - 2, p.getBottom() - 3), juce::Colour (0xff4b4a4a), 6));

        // The scale is written with one decimal, giving dualcomb-1.0x.png and dualcomb-2.0x.png,
        // so the second picture does not replace the first.
        ASSERT_TRUE (zvtest::keepPng (image, "dualcomb-" + juce::String (scale, 1) + "x.png"));
    }
}
