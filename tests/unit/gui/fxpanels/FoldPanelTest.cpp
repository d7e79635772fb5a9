// The fold distortion panel: the fold function, the curve filling its box at any drive, the
// drive poll rebuilding only on a real change and stopping when folded, layout and power.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_FoldPnl.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
struct FoldRender : zvtest::LookTest
{
};

struct FoldScene : EffectPanelScene<FX_FoldPnl>
{
    explicit FoldScene (Rig& rig) : EffectPanelScene (rig, 32) {}
};
} // namespace

TEST (FoldPanel, FoldFunction)
{
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f },  { 2.0f, 0.0f },
                                              { 3.0f, 1.0f }, { 2.5f, 0.5f }, { -1.0f, -1.0f }, { -2.5f, -0.5f },
                                              { -3.0f, -1.0f }, { 7.9f, 0.1f }, { -8.0f, 0.0f } };
    for (auto [x, y] : cases)
        EXPECT_NEAR (foldFunction (x), y, 1e-5f) << x;
    for (float x = -8.1f; x <= 8.1f; x += 0.01f)
        EXPECT_GE (foldFunction (x) * x, 0.0f) << x; // never the opposite sign
}

TEST (FoldPanel, CurveSpansTheBoxAtAnyDriveAndPollsOnlyRealChanges)
{
    Rig rig;
    FoldScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    EXPECT_EQ (p.getPanelHeight(), 200);
    const auto target = d.getTarget();
    ASSERT_GT (target.getWidth(), 10.0f);
    const float stroke = juce::jlimit (1.0f, 3.0f, 0.03f * target.getHeight());
    const int key = 32100 * 100 + 50;
    juce::String previous;
    for (float drive : { 1.0e-5f, 0.4f, 1.0f })
    {
        SCOPED_TRACE (drive);
        rig.data->fxValues.publish (key, drive);
        d.getTicker().tick();
        EXPECT_FLOAT_EQ (d.getLastDrive(), drive);
        const auto b = d.getCurve().getPath().getBounds();
        EXPECT_NEAR (b.getX(), target.getX(), 0.55f * stroke);
        EXPECT_NEAR (b.getRight(), target.getRight(), 0.55f * stroke);
        // Spans the box's full height; sharp folds add mitre tips of a few stroke widths.
        EXPECT_LE (b.getY(), target.getY());
        EXPECT_GE (b.getY(), target.getY() - 3.0f * stroke);
        EXPECT_GE (b.getBottom(), target.getBottom());
        EXPECT_LE (b.getBottom(), target.getBottom() + 3.0f * stroke);
        const auto now = d.getCurve().getPath().toString();
        EXPECT_NE (now, previous);
        previous = now;
    }
    // The same drive, or one within float tolerance: no rebuild.
    const int rebuilds = d.getRebuilds();
    d.getTicker().tick();
    rig.data->fxValues.publish (key, std::nextafter (1.0f, 0.0f));
    d.getTicker().tick();
    EXPECT_EQ (d.getRebuilds(), rebuilds);
    // Knobs and boxes do not change the curve.
    dynamic_cast<MKnobPanel*> (p.findControl ("c"))->knob.setValue (0.9, juce::sendNotificationSync);
    d.getTicker().tick();
    EXPECT_EQ (d.getRebuilds(), rebuilds);

    // Folded: the poll stops within its watch interval.
    d.updateRunning();
    EXPECT_TRUE (d.getTicker().isRunning());
    p.getUnitTree().setProperty ("z", true, nullptr);
    zvtest::pump (150);
    p.resized();
    zvtest::pump (FxDisplayBase::watchIntervalMs + 50);
    if (p.isFolded())
        EXPECT_FALSE (d.getTicker().isRunning());
}

TEST (FoldPanel, TextsLayoutAndPower)
{
    Rig rig;
    FoldScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto text = [&] (const char* prop, double v)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (prop)))
            return k->knob.getTextFromValue (v);
        return dynamic_cast<juce::Slider*> (p.findControl (prop))->getTextFromValue (v);
    };
    struct Text { const char* p; double x; const char* text; };
    for (const auto& t : { Text { "b", 1.0, "100" }, Text { "c", 0.5, "0.0 dB" }, Text { "c", 0.501, "+0.0 dB" },
                           Text { "d", 1.0, "100 %" }, Text { "e", 0.0, "20.0Hz" }, Text { "f", 1.0, "21000.0Hz" } })
        EXPECT_EQ (text (t.p, t.x), t.text) << t.p << " " << t.x;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (p.getControl (k))->displayKey, 32100 * 100 + k);

    // Working area 168 x 192: knobs at the bottom, strip 22 px above a 6-px gap, display on top.
    EXPECT_EQ (p.findControl ("b")->getBounds(), juce::Rectangle<int> (28, 144, 56, 52));
    EXPECT_EQ (p.findControl ("d")->getBounds(), juce::Rectangle<int> (144, 144, 52, 52));
    EXPECT_EQ (p.getDisplay().getBounds(), juce::Rectangle<int> (28, 4, 168, 111));
    // Halves of 84: label 25, box (28 + 26, 116, 58, 22) less 3 px.
    EXPECT_EQ (p.findControl ("e")->getBounds(), juce::Rectangle<int> (57, 119, 52, 16));
    EXPECT_EQ (p.findControl ("f")->getBounds(), juce::Rectangle<int> (141, 119, 52, 16));

    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.updatePowerState();
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    EXPECT_FALSE (p.getDisplay().getCurve().isVisible());
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_TRUE (p.getDisplay().getAxes().isVisible());
    EXPECT_TRUE (p.getCardPath().isVisible());
}

// Drawn at 1x and 2x at full drive: a folded wave, each half on its own side of the axis.
TEST_F (FoldRender, FullDrive)
{
    Rig rig;
    FoldScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    s.lane.setBounds (0, 0, 208, 208);
    p.setBounds (4, 4, 200, 200);
    rig.data->fxValues.publish (32100 * 100 + 50, 1.0f);
    p.getDisplay().getTicker().tick();
    zvtest::pump (400);
    p.resized();
    p.updatePowerState();
    for (float scale : { 1.0f, 2.0f })
    {
        auto image = zvtest::paint ((int) (208 * scale), (int) (208 * scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            s.lane.paintEntireComponent (g, false);
        }, juce::Colour (0xff191a1b));
        const auto d = p.getDisplay().getBounds().translated (4, 4);
        // Light pixels of the curve left of centre lie below the axis, right of it above.
        int wrongSide = 0, lit = 0;
        for (int y = d.getY() + 2; y < d.getBottom() - 2; ++y)
            for (int x = d.getX() + 4; x < d.getRight() - 4; ++x)
            {
                if (std::abs (x - d.getCentreX()) < 4 || std::abs (y - d.getCentreY()) < 3)
                    continue;
                if (image.getPixelAt ((int) (x * scale), (int) (y * scale)).getBrightness() < 0.6f)
                    continue;
                ++lit;
                wrongSide += (x < d.getCentreX()) == (y < d.getCentreY()) ? 1 : 0;
            }
        EXPECT_GT (lit, 50);
        EXPECT_EQ (wrongSide, 0);
        ASSERT_TRUE (zvtest::keepPng (image, "fold-" + juce::String (scale, 1) + "x.png"));
    }
}
