// The clipper panel: the four shapes, the curve filling its box in every mode, a click
// redrawing it, one pending retry whatever happens while it cannot draw, layout and power.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_ClipPnl.h"
#include "gui/widgets/MKnobPanel.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
struct ClipRender : zvtest::LookTest
{
};

struct ClipScene : EffectPanelScene<FX_ClipPnl>
{
    explicit ClipScene (Rig& rig) : EffectPanelScene (rig, 30) {}
    FxSelector& modes() { return *dynamic_cast<FxSelector*> (panel->findControl ("b")); }
};

juce::Rectangle<float> targetOf (juce::Rectangle<float> a)
{
    return { a.getX() + 1.0f, a.getY() + 0.11f * a.getHeight(), a.getWidth() - 2.0f, 0.78f * a.getHeight() };
}
} // namespace

TEST (ClipPanel, ShapesOfTheFourModes)
{
    struct Case { int mode; float u, f; };
    const Case cases[] = {
        { 0, 3.0f, 1.0f },   { 0, -0.5f, -0.5f }, { 0, -3.0f, -1.0f },
        { 1, 0.0f, 0.0f },   { 1, 1.0f, 0.70710678f }, { 1, -3.0f, -0.9486833f },
        { 2, 1.0f, 2.0f / 3.0f }, { 2, 2.5f, 2.0f / 3.0f }, { 2, -1.0f, -2.0f / 3.0f }, { 2, 0.5f, 0.5f - 0.125f * 0.333333f },
        { 3, 2.0f, 1.0f },   { 3, -2.0f, -1.0f }, { 3, 0.0f, 0.0f },
        { 7, 3.0f, 1.0f },   { -2, 0.2f, 0.2f }, // out-of-range modes clamp to 3 and 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR (FX_ClipPnl::shape (c.mode, c.u), c.mode == 7 ? FX_ClipPnl::shape (3, c.u) : c.f, 2.0e-4)
            << c.mode << " " << c.u;
}

TEST (ClipPanel, EveryModeFillsTheBoxAndAClickRedraws)
{
    Rig rig;
    ClipScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    EXPECT_EQ (p.getPanelHeight(), 200);
    zvtest::pump (50);
    const auto area = p.getCurveArea();
    ASSERT_GT (area.getWidth(), 10.0f);
    const auto target = targetOf (area);
    const float stroke = juce::jlimit (1.0f, 3.0f, 0.03f * target.getHeight());
    juce::String previous;
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE (mode);
        s.modes().getButton (mode).triggerClick();
        zvtest::pump (20);
        EXPECT_EQ ((int) p.getUnitTree()["b"], mode);
        const auto b = p.getCurve().getPath().getBounds();
        EXPECT_NEAR (b.getX(), target.getX(), 0.55f * stroke); // a sloped butt end reaches out a little
        EXPECT_NEAR (b.getRight(), target.getRight(), 0.55f * stroke);
        EXPECT_NEAR (b.getY(), target.getY() - 0.5f * stroke, 0.6f * stroke);
        EXPECT_NEAR (b.getBottom(), target.getBottom() + 0.5f * stroke, 0.6f * stroke);
        const auto now = p.getCurve().getPath().toString();
        EXPECT_NE (now, previous);
        previous = now;
    }
    // The knobs change nothing of the curve.
    dynamic_cast<MKnobPanel*> (p.findControl ("c"))->knob.setValue (0.9, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_EQ (p.getCurve().getPath().toString(), previous);
}

TEST (ClipPanel, OneRetryWhileItCannotDrawThenDrawnWithin800ms)
{
    Rig rig;
    ClipScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    zvtest::pump (50);
    const int before = p.getRetriesScheduled();
    p.setEnabled (false);
    p.getCurve().setPath ({});
    for (int i = 0; i < 20; ++i)
    {
        p.setBounds (0, 0, 200, 180 + i);
        p.powerToggled();
        s.modes().getButton (i % 4).triggerClick();
    }
    EXPECT_TRUE (p.isRetryPending());
    EXPECT_EQ (p.getRetriesScheduled(), before + 1);
    EXPECT_TRUE (p.getCurve().getPath().isEmpty());
    p.setEnabled (true);
    zvtest::pump (850);
    EXPECT_FALSE (p.isRetryPending());
    EXPECT_FALSE (p.getCurve().getPath().isEmpty());

    // Too narrow to draw: the old curve stays, one retry waits.
    const auto drawn = p.getCurve().getPath().toString();
    p.setBounds (0, 0, 30, 200);
    p.createShapePath();
    EXPECT_TRUE (p.isRetryPending());
    EXPECT_EQ (p.getCurve().getPath().toString(), drawn);
    s.owned.reset(); // the pending retry finds no panel
    zvtest::pump (850);
}

TEST (ClipPanel, TextsLayoutPowerAndInitialize)
{
    Rig rig;
    ClipScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto text = [&] (const char* prop, double v)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (prop)))
            return k->knob.getTextFromValue (v);
        return dynamic_cast<juce::Slider*> (p.findControl (prop))->getTextFromValue (v);
    };
    struct Text { const char* p; double x; const char* text; };
    for (const auto& t : { Text { "c", 0.0, "0" }, Text { "c", 0.5, "50" }, Text { "d", 1.0, "+12.0 dB" },
                           Text { "d", 0.0, "-12.0 dB" }, Text { "e", 1.0, "100 %" }, Text { "f", 0.0, "20.0Hz" },
                           Text { "f", 1.0, "1000.0Hz" }, Text { "g", 0.0, "500.0Hz" }, Text { "g", 1.0, "21000.0Hz" } })
        EXPECT_EQ (text (t.p, t.x), t.text) << t.p << " " << t.x;

    // Content 172 x 200 less the margins: 164 x 192; knobs at the bottom, strip above them.
    EXPECT_EQ (p.findControl ("c")->getBounds(), juce::Rectangle<int> (28, 144, 56, 52));
    EXPECT_EQ (p.findControl ("d")->getBounds(), juce::Rectangle<int> (86, 144, 56, 52));
    EXPECT_EQ (p.findControl ("e")->getBounds(), juce::Rectangle<int> (144, 144, 52, 52));
    // Working width 168; display height 192 - 52 - 6 - 23 = 111; selector column 33 px.
    EXPECT_EQ (p.findControl ("b")->getBounds(), juce::Rectangle<int> (30, 6, 28, 107));
    EXPECT_EQ (p.getCurveArea(), juce::Rectangle<float> (62.0f, 5.0f, 133.0f, 109.0f));
    EXPECT_EQ (s.modes().getButton (3).getBounds(), juce::Rectangle<int> (1, 2 + 3 * 26, 26, 24));
    // Strip at y 116, 22 high; halves of 84: label 25, box from +29.
    EXPECT_EQ (p.findControl ("f")->getBounds(), juce::Rectangle<int> (57, 119, 52, 16));
    EXPECT_EQ (p.findControl ("g")->getBounds(), juce::Rectangle<int> (141, 119, 52, 16));
    EXPECT_FALSE (p.getLabelPath().getPath().isEmpty());

    // Power off: all six controls greyed, curve and labels gone, axes and card stay.
    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.powerToggled();
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    EXPECT_FALSE (p.getCurve().isVisible());
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_TRUE (p.getAxes().isVisible());
    EXPECT_TRUE (p.getCardPath().isVisible());
    p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_TRUE (p.getCurve().isVisible());

    // Initialize: mode 0, HP 0, LP 1, undoable.
    auto tree = p.getUnitTree();
    s.modes().getButton (2).triggerClick();
    tree.setProperty ("f", 0.4, nullptr);
    tree.setProperty ("g", 0.3, nullptr);
    zvtest::pump (100);
    rig.undo.beginNewTransaction();
    p.initialize();
    zvtest::pump (250);
    EXPECT_EQ ((int) tree["b"], 0);
    EXPECT_NEAR ((double) tree["f"], 0.0, 1e-9);
    EXPECT_NEAR ((double) tree["g"], 1.0, 1e-9);
    EXPECT_EQ (s.modes().getSelectedIndex(), 0);
    EXPECT_TRUE (rig.undo.canUndo());
}

// Drawn at 1x and 2x on mode "3": the curve lit in the display, the axes through its middle.
TEST_F (ClipRender, ModeThreeCurve)
{
    Rig rig;
    ClipScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    s.frame (200, 200);
    zvtest::pump (400);
    s.modes().getButton (2).triggerClick();
    zvtest::pump (50);
    ASSERT_EQ (s.modes().getSelectedIndex(), 2);
    p.resized();
    p.updatePowerState();
    const auto area = p.getCurveArea().translated (4.0f, 4.0f);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paneltest::paintLane (s.lane, 208, 208, scale);
        auto px = [&] (float X, float Y) { return image.getPixelAt ((int) (X * scale), (int) (Y * scale)); };
        // The curve crosses the centre; its flat top lies 11 % below the area's top at the right.
        EXPECT_TRUE (zvtest::near (px (area.getCentreX() + 0.3f, area.getCentreY()), juce::Colour (0xffc0c0c0), 40));
        const float top = area.getY() + 0.11f * area.getHeight();
        EXPECT_GT (px (area.getRight() - 6.0f, top + 0.5f).getBrightness(), 0.6f);
        EXPECT_LT (px (area.getRight() - 6.0f, top + 10.0f).getBrightness(), 0.3f);

        ASSERT_TRUE (paneltest::writePng (image, "clipper", scale));
    }
}
