// The reverb panel and the reverb family's section: texts, the section's layout at two
// heights (the ducker halves, the Gain strip, the knob rows), power and Initialize.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_RvrbPnl.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace paneltest;

// Pins the reverb panel's texts, geometry, power handling and reset to fixed expected values. Each
// test builds its own rig and a scene on top of it, so nothing carries over between tests. The
// layout function is first run alone on plain rectangles; its result for a 192-px section must
// then match the control bounds of a real panel. Power is switched off in two steps, a write to
// the unit tree and then a call to powerToggled, before any control or pixel is checked.
TEST (ReverbPanel, Texts)
{
    Rig rig;
    EffectPanelScene<FX_RvrbPnl> s (rig, 41);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    EXPECT_EQ (p.getPanelHeight(), 200);
    // A control is either a knob panel holding its slider in knob, or a bare slider. The wrapper
    // is tried first, and a null cast leads on to the slider case.
    auto text = [&] (const char* prop, double v)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (prop)))
            return k->knob.getTextFromValue (v);
        return dynamic_cast<juce::Slider*> (p.findControl (prop))->getTextFromValue (v);
    };
    struct Text { const char* p; double x; const char* text; };
    // Where both ends are listed they pin the range, and the inner values pin the curve. The
    // middle of "e" is the geometric mean, sqrt (20 * 1300) = 161.2, while "j" is linear: -12 + 24
    // * 0.5 = 0.
    for (const auto& t : { Text { "b", 0.0, "0 ms" },      Text { "b", 0.5, "91.46 ms" },  Text { "b", 1.0, "500 ms" },
                           Text { "c", 0.5, "50" },        Text { "d", 0.35, "35" },       Text { "e", 0.0, "20 Hz" },
                           Text { "e", 0.5, "161.2 Hz" },  Text { "e", 1.0, "1.3 kHz" },   Text { "f", 0.0, "300 Hz" },
                           Text { "f", 0.5, "2.44 kHz" },  Text { "f", 1.0, "20 kHz" },    Text { "g", 0.3, "30 %" },
                           Text { "h", 1.0, "100" },       Text { "h", 0.0, "0" },         Text { "i", 0.0, "20 ms" },
                           Text { "i", 0.5, "141.9 ms" },  Text { "i", 0.75, "455 ms" },   Text { "i", 1.0, "1.5 s" },
                           Text { "j", 0.5, "0 dB" },      Text { "j", 1.0, "12 dB" },     Text { "j", 0.0, "-12 dB" } })
        EXPECT_EQ (text (t.p, t.x), t.text) << t.p << " " << t.x;
    // The key joins unit id and control index as id * 100 + index, here 4110000 to 4110005.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (p.getControl (k))->displayKey, 41100 * 100 + k);
    auto& gain = *dynamic_cast<juce::Slider*> (p.findControl ("j"));
    EXPECT_EQ (gain.getName(), "Gain");
    EXPECT_EQ ((int) gain.getProperties()["bi"], 1);
    EXPECT_EQ ((int) gain.getProperties()["numlines"], 25);
    EXPECT_EQ ((int) p.findControl ("h")->getProperties()["numlines"], 24);
}

TEST (ReverbPanel, SectionLayoutAtTwoHeights)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> ducker, strip, upper, lower, sens, release, gain;
    };
    // A 200-px panel 200 px high, and the 250-px-high column of the family's wider panels.
    const Case cases[] = {
        { 192, { 28, 4, 168, 58 }, { 28, 63, 168, 22 }, { 28, 90, 168, 52 }, { 28, 144, 168, 52 },
          { 40, 27, 65, 29 }, { 119, 27, 65, 29 }, { 95, 67, 66, 14 } },
        { 242, { 28, 4, 168, 108 }, { 28, 113, 168, 22 }, { 28, 140, 168, 52 }, { 28, 194, 168, 52 },
          { 40, 42, 65, 64 }, { 119, 42, 65, 64 }, { 95, 117, 66, 14 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // The section leaves 4 px above and below, so 192 belongs to a 200-px panel and 242 to a
        // 250-px one. The 50 extra pixels all go to the ducker box (58 to 108); the strip and both
        // knob rows keep their heights and only move down.
        const auto a = fxlayout::reverbSection ({ 28, 4, 168, c.height }, 52, 2.0f);
        EXPECT_EQ (a.duckerBox, c.ducker);
        EXPECT_EQ (a.gainStrip, c.strip);
        EXPECT_EQ (a.upperRow, c.upper);
        EXPECT_EQ (a.lowerRow, c.lower);
        EXPECT_EQ (a.sensBox, c.sens);
        EXPECT_EQ (a.releaseBox, c.release);
        EXPECT_EQ (a.gainBox, c.gain);
        // The two ducker boxes share the box equally, left and right.
        EXPECT_EQ (a.sensBox.getWidth(), a.releaseBox.getWidth());
        // Equal margins: 40 - 28 = 12 on the left, 196 - 184 = 12 on the right.
        EXPECT_EQ (a.sensBox.getX() - a.duckerBox.getX(), a.duckerBox.getRight() - a.releaseBox.getRight());
        // Must stop the test on failure, as the next line indexes the third knob.
        ASSERT_EQ (a.upperKnobs.size(), 3u);
        EXPECT_EQ (a.upperKnobs[2], juce::Rectangle<int> (144, c.upper.getY(), 52, 52)); // the third is 52 wide
        EXPECT_FALSE (a.captions.isEmpty());
    }
    // Strip, knob rows and gaps take 134 px (192 - 58), so at these heights nothing is left for
    // the ducker box. Sizes must stop at zero rather than go negative; positions are not checked.
    for (int h : { 0, 30, 100 })
    {
        const auto a = fxlayout::reverbSection ({ 28, 4, 168, h }, 52, 2.0f);
        for (auto r : { a.duckerBox, a.gainStrip, a.sensBox, a.releaseBox, a.gainBox })
            EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << h;
    }

    // The real panel must place its controls where the first case says, which ties the layout
    // function to what is on screen.
    Rig rig;
    EffectPanelScene<FX_RvrbPnl> s (rig, 41);
    ASSERT_NE (s.panel, nullptr);
    EXPECT_EQ (s.panel->findControl ("h")->getBounds(), cases[0].sens);
    EXPECT_EQ (s.panel->findControl ("i")->getBounds(), cases[0].release);
    EXPECT_EQ (s.panel->findControl ("j")->getBounds(), cases[0].gain);
    EXPECT_EQ (s.panel->findControl ("g")->getBounds(), juce::Rectangle<int> (144, 144, 52, 52));
}

TEST (ReverbPanel, PowerAndInitialize)
{
    Rig rig;
    EffectPanelScene<FX_RvrbPnl> s (rig, 41);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto unit = p.getUnitTree();

    // The null undo manager keeps this write out of the history, so the later undo cannot reach
    // it.
    unit.setProperty ("a", false, nullptr);
    p.powerToggled();
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_TRUE (p.getCardPath().isVisible());

    // Values away from the defaults, so that both the reset and its undo show up as changes.
    unit.setProperty ("h", 0.7, nullptr);
    unit.setProperty ("i", 0.1, nullptr);
    unit.setProperty ("j", 0.9, nullptr);
    zvtest::pump (50);
    // With the history emptied, whatever undo reverts below was recorded by initialize.
    rig.undo.clearUndoHistory();
    p.initialize();
    EXPECT_TRUE (p.isPowerOn());
    EXPECT_DOUBLE_EQ ((double) unit["h"], 0.0);
    EXPECT_DOUBLE_EQ ((double) unit["i"], 0.5);
    EXPECT_DOUBLE_EQ ((double) unit["j"], 0.5);
    // A single undo must restore the values and the power state together, so initialize has to
    // record them in one transaction.
    rig.undo.undo();
    EXPECT_DOUBLE_EQ ((double) unit["h"], 0.7);
    EXPECT_DOUBLE_EQ ((double) unit["j"], 0.9);
    EXPECT_FALSE ((bool) unit["a"]);
}

namespace
{
// GoogleTest takes the suite name from the fixture, hence an empty type for this file's render
// test.
struct ReverbRender : zvtest::LookTest
{
};
} // namespace

// Drawn at 1x and 2x: the captions light the ducker box and the Gain strip while on, not off.
TEST_F (ReverbRender, CaptionsFollowPower)
{
    Rig rig;
    EffectPanelScene<FX_RvrbPnl> s (rig, 41);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    s.frame (200, 200);
    zvtest::pump (400);
    // Paints the lane, saves the picture and counts bright pixels in the caption row. The areas
    // are in panel coordinates, so they are shifted by the 4-px lane margin: the row becomes x 32,
    // y 8, 168 x 23 before scaling.
    auto captionPixels = [&] (float scale, const juce::String& name)
    {
        auto image = paneltest::paintLane (s.lane, 208, 208, scale);
        paneltest::writePng (image, name, scale);
        // The caption row of the ducker box, above the two boxes.
        const auto area = p.getAreas().duckerBox.withHeight (p.getAreas().sensBox.getY() - p.getAreas().duckerBox.getY())
                              .translated (4, 4);
        int lit = 0;
        for (int y = (int) (area.getY() * scale); y < (int) (area.getBottom() * scale); ++y)
            for (int x = (int) (area.getX() * scale); x < (int) (area.getRight() * scale); ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return lit;
    };
    // Pixel counts grow with the square of the scale, so the threshold does too: 20 at 1x, 80 at
    // 2x.
    for (float scale : { 1.0f, 2.0f })
        EXPECT_GT (captionPixels (scale, "reverb"), (int) (20 * scale * scale)) << scale;
    // Painted right after the toggle with no message pump between, so the captions must go dark
    // synchronously.
    p.getUnitTree().setProperty ("a", false, nullptr);
    p.powerToggled();
    EXPECT_EQ (captionPixels (1.0f, "reverb-off"), 0);
}
