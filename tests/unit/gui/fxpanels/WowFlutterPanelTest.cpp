// The wow/flutter display and panel: the curve as a table of knob values, the dot at the
// published phase (and hidden for a bad one), the one pending retry, knobs that rebuild
// the curve and the one that does not, layout and power.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_WowFlutterPnl.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

namespace
{
struct WowRender : zvtest::LookTest
{
};

struct WowScene : EffectPanelScene<FX_WowFlutterPnl>
{
    explicit WowScene (Rig& rig) : EffectPanelScene (rig, 23) {}
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (panel->findControl (p)); }
};

// Local maxima of the samples: the flutter's wiggles.
int wiggles (const WowFlutterDispPanel& d)
{
    int n = 0;
    for (int i = 1; i + 1 < WowFlutterDispPanel::numSamples; ++i)
        n += d.getSample (i) > d.getSample (i - 1) && d.getSample (i) >= d.getSample (i + 1) ? 1 : 0;
    return n;
}
} // namespace

TEST (WowFlutterDisplay, CurveFromTheKnobs)
{
    Rig rig;
    WowScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& d = s.panel->getDisplay();
    EXPECT_EQ (d.getCurve().getFill().colour, juce::Colour (0xffb7b7b7));
    auto set = [&] (double wowDep, double fltrSpd, double fltrDep)
    {
        s.knob ("d").knob.setValue (wowDep, juce::sendNotificationSync);
        s.knob ("e").knob.setValue (fltrSpd, juce::sendNotificationSync);
        s.knob ("f").knob.setValue (fltrDep, juce::sendNotificationSync);
    };
    // Wow Dep 0: flat at 0.5 whatever the flutter.
    set (0.0, 0.7, 1.0);
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (d.getSample (i), 0.5f, 1e-6f) << i;
    // Fltr Dep 0: one sine cycle rising first, between 0 and 1 at full depth.
    set (1.0, 0.5, 0.0);
    EXPECT_NEAR (d.getSample (0), 0.5f, 1e-5f);
    EXPECT_GT (d.getSample (10), d.getSample (0));
    EXPECT_NEAR (d.getSample (32), 1.0f, 1e-3f);
    EXPECT_NEAR (d.getSample (96), 0.0f, 1e-3f);
    EXPECT_EQ (wiggles (d), 1);
    // Fltr Spd 0 / 1: about 6.33 / 33.33 wiggles riding the cycle, seen in the phase-modulated samples.
    const auto bounds = d.getCurve().getPath().getBounds();
    EXPECT_NEAR (bounds.getX(), d.getCurveArea().getX(), 2.0f);
    EXPECT_NEAR (bounds.getRight(), d.getCurveArea().getRight(), 2.0f);
    set (1.0, 0.0, 1.0);
    const int slow = wiggles (d);
    set (1.0, 1.0, 1.0);
    const int fast = wiggles (d);
    EXPECT_GE (slow, 4);   // about 6.33 flutter cycles, each adding ripples
    EXPECT_LE (slow, 14);
    EXPECT_GT (fast, 2 * slow); // about 33.33
}

TEST (WowFlutterDisplay, DotFollowsAValidPhaseOnly)
{
    Rig rig;
    WowScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& d = s.panel->getDisplay();
    const int key = 23100 * 100 + 50;
    const auto a = d.getCurveArea();
    // Phase 1.0: sample 127 at the right edge.
    rig.data->fxValues.publish (key, 1.0f);
    d.getTicker().tick();
    auto b = d.getDot().getPath().getBounds();
    EXPECT_NEAR (b.getCentreX(), a.getRight(), 0.01f);
    EXPECT_NEAR (b.getCentreY(), a.getY() + (1.0f - d.getSample (127)) * a.getHeight(), 0.01f);
    // The same phase again: no rebuild.
    const int builds = d.getDotBuilds();
    d.getTicker().tick();
    EXPECT_EQ (d.getDotBuilds(), builds);
    // NaN and a negative phase hide the dot.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), -0.1f })
    {
        rig.data->fxValues.publish (key, 0.5f);
        d.getTicker().tick();
        EXPECT_FALSE (d.getDot().getPath().isEmpty());
        rig.data->fxValues.publish (key, bad);
        d.getTicker().tick();
        EXPECT_TRUE (d.getDot().getPath().isEmpty()) << bad;
    }
}

TEST (WowFlutterDisplay, NarrowDisplayKeepsOneRetry)
{
    Rig rig;
    MasterData& data = *rig.data;
    WowFlutterDispPanel d (data, 23100);
    rig.editor->addAndMakeVisible (d);
    d.setBounds (0, 0, 4, 40);
    for (int i = 0; i < 10; ++i)
        d.updateWavePath();
    EXPECT_EQ (d.getCurveArea().getWidth(), 0.0f);
    EXPECT_TRUE (d.isRetryPending());
    EXPECT_TRUE (d.getCurve().getPath().isEmpty());
    zvtest::pump (250);
    EXPECT_TRUE (d.isRetryPending()); // polls again
    d.setBounds (0, 0, 100, 40);
    EXPECT_FALSE (d.getCurve().getPath().isEmpty());
}

TEST (WowFlutterPanel, KnobsRebuildButWowSpeedDoesNotLayoutAndPower)
{
    Rig rig;
    WowScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto& d = p.getDisplay();
    EXPECT_EQ (p.getPanelHeight(), 148);
    struct Case { const char* p; bool rebuilds; };
    for (const auto& c : { Case { "c", false }, Case { "d", true }, Case { "e", true }, Case { "f", true } })
    {
        const auto before = d.getCurve().getPath().toString();
        s.knob (c.p).knob.setValue (0.93, juce::sendNotificationSync);
        EXPECT_EQ (d.getCurve().getPath().toString() != before, c.rebuilds) << c.p;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (p.getControl (k))->displayKey, 23100 * 100 + k);
    EXPECT_EQ (s.knob ("d").knob.getTextFromValue (0.0), "0 %");
    EXPECT_EQ (s.knob ("f").knob.getTextFromValue (1.0), "100 %");
    EXPECT_EQ (s.knob ("c").knob.getTextFromValue (1.0), "100");

    // Working width 116: two 56-px knobs 2 px apart in each row; display card on top.
    const auto wowSpd = p.findControl ("c")->getBounds(), wowDep = p.findControl ("d")->getBounds();
    EXPECT_EQ (wowSpd.getWidth(), 56);
    EXPECT_EQ (wowDep.getWidth(), 56);
    EXPECT_EQ (wowDep.getX(), wowSpd.getRight() + 2);
    EXPECT_EQ (p.findControl ("f")->getBounds().getBottom(), 196);
    EXPECT_EQ (p.findControl ("c")->getBounds().getBottom(), 142);
    EXPECT_EQ (d.getBounds().getBottom(), 84);

    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_FALSE (d.isVisible());
    EXPECT_FALSE (d.isEnabled());
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    EXPECT_TRUE (d.isRetryPending());
    p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_TRUE (d.isVisible());
    EXPECT_FALSE (d.getCurve().getPath().isEmpty());
}

// Drawn at 1x and 2x with the dot at phase 0.25: the curve lit, a white dot on it.
TEST_F (WowRender, CurveAndDot)
{
    Rig rig;
    WowScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    s.frame (148, 200);
    zvtest::pump (400);
    p.resized();
    p.updatePowerState();
    rig.data->fxValues.publish (23100 * 100 + 50, 0.25f);
    p.getDisplay().getTicker().tick();
    const auto dot = p.getDisplay().getDot().getPath().getBounds().getCentre()
                     + p.getDisplay().getPosition().toFloat() + juce::Point<float> (4.0f, 4.0f);
    for (float scale : { 1.0f, 2.0f })
    {
        auto image = paneltest::paintLane (s.lane, 156, 208, scale);
        EXPECT_GT (image.getPixelAt ((int) (dot.x * scale), (int) (dot.y * scale)).getBrightness(), 0.95f);
        ASSERT_TRUE (paneltest::writePng (image, "wowflutter", scale));
    }
}
