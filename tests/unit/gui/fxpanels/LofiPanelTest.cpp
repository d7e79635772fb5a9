// The lo-fi display and panel: which steps take a sample at which rate, the quantiser, the
// fitted staircase, the first picture, the engine's marker, enablement; the panel's texts,
// layout, power, Initialize and undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fxpanels/FxPanelFactory.h"
#include "gui/fxpanels/FX_LofiPnl.h"
#include "gui/fxpanels/FxSelector.h"
#include "gui/widgets/MKnobPanel.h"
#include "model/MasterData.h"
#include "tests/unit/gui/editor/PanelTestRig.h"
#include "tests/unit/gui/looks/LookTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace paneltest;

namespace
{
struct LofiRender : zvtest::LookTest
{
};

struct LofiScene : EffectPanelScene<FX_LofiPnl>
{
    explicit LofiScene (Rig& rig) : EffectPanelScene (rig, 29) {}
    MKnobPanel& knob (const char* p) { return *dynamic_cast<MKnobPanel*> (panel->findControl (p)); }
    juce::Slider& box (const char* p) { return *dynamic_cast<juce::Slider*> (panel->findControl (p)); }
    FxSelector& mode() { return *dynamic_cast<FxSelector*> (panel->findControl ("b")); }
};

constexpr int key = 29100 * 100;
} // namespace

TEST (LofiDisplay, SampleStepsAndLevels)
{
    struct Case
    {
        int rate;
        std::vector<int> steps; // empty: every step
    };
    const std::vector<int> everyFourth { 1, 128, 256, 384, 512 };
    const Case cases[] = {
        { 44100, {} },
        { 3913, everyFourth }, // below 44100 / sqrt 127 the hold step is 1
        { 100, everyFourth },
        { 3914, { 1, 64, 128, 192, 256, 320, 384, 448, 512 } }, // hold step 2
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto s = LofiDispPanel::computeSteps (c.rate, 65536);
        if (c.steps.empty())
        {
            ASSERT_EQ (s.sampleSteps.size(), 512u);
            for (int i = 0; i < 512; ++i)
                EXPECT_EQ (s.sampleSteps[(size_t) i], i + 1);
        }
        else
            EXPECT_EQ (s.sampleSteps, c.steps);
        // Between samples the value is held.
        for (int i = 1; i < 512; ++i)
            if (std::find (s.sampleSteps.begin(), s.sampleSteps.end(), i + 1) == s.sampleSteps.end())
                EXPECT_EQ (s.held[(size_t) i], s.held[(size_t) i - 1]) << i;
    }

    // Levels: two (and fewer) give one level, flat at 0; four give 0 and 0.5;
    // 16 bits a smooth wave of hundreds of values.
    for (int n : { 2, 1, 0, -5 })
        for (float v : LofiDispPanel::computeSteps (44100, n).held)
            ASSERT_EQ (v, 0.0f) << n;
    std::set<float> four, smooth;
    for (float v : LofiDispPanel::computeSteps (44100, 4).held)
        four.insert (v);
    for (float v : LofiDispPanel::computeSteps (44100, 65536).held)
        smooth.insert (v);
    EXPECT_EQ (four, (std::set<float> { 0.0f, 0.5f })); // 1 only where a sample meets the peak exactly
    EXPECT_GT (smooth.size(), 250u);
    // Step 1 reads the wave at 1 - 1/511: just below the start of its upside-down sine.
    EXPECT_NEAR (LofiDispPanel::computeSteps (44100, 65536).held[0], 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi / 511.0f), 1.0e-3f);
}

TEST (LofiDisplay, StaircaseFillsItsBand)
{
    // 200 x 100: c = 98, m = 9.8, band (1, 10.8, 198, 78.4); the stroke adds half its width.
    const float t = 2.0f;
    struct Case { int rate, levels; };
    for (const auto& c : { Case { 44100, 65536 }, Case { 1000, 8 }, Case { 44100, 2 } })
    {
        const auto b = LofiDispPanel::staircasePath (c.rate, c.levels, 200.0f, 100.0f, t).getBounds();
        EXPECT_NEAR (b.getX(), 1.0f, t);
        EXPECT_NEAR (b.getRight(), 199.0f, t);
        EXPECT_NEAR (b.getY(), 10.8f, t) << c.rate;
        EXPECT_NEAR (b.getBottom(), 89.2f, t) << c.rate;
    }
    // Two levels: the samples lie on the band's top, the start point is stretched to its bottom.
    const auto flat = LofiDispPanel::staircasePath (44100, 2, 200.0f, 100.0f, 1.0f);
    EXPECT_TRUE (flat.contains (100.0f, 10.8f));
    EXPECT_FALSE (flat.contains (100.0f, 50.0f));
    // Too narrow: left unscaled; too low: flat. Neither is NaN.
    for (auto [w, h] : { std::pair { 2.0f, 100.0f }, std::pair { 200.0f, 2.0f }, std::pair { 0.0f, 0.0f } })
    {
        const auto b = LofiDispPanel::staircasePath (3000, 16, w, h, 1.0f).getBounds();
        EXPECT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getHeight())) << w << " " << h;
        if (h <= 2.0f)
            EXPECT_LE (b.getHeight(), 1.0f + 1.0e-3f);
    }
}

TEST (LofiDisplay, FirstPictureMarkerAndEnablement)
{
    Rig rig;
    LofiDispPanel d (*rig.data, 29100);
    rig.editor->addAndMakeVisible (d);
    d.setBounds (0, 0, 192, 157);
    EXPECT_FLOAT_EQ (d.getLineThickness(), 3.14f);

    // The first layout draws once with the stored values; nothing published keeps them.
    d.getTicker().tick();
    EXPECT_EQ (d.getPictureCount(), 1);
    EXPECT_EQ (d.getLastValues(), (std::pair<int, int> { 44100, 65535 }));
    d.getTicker().tick();
    EXPECT_EQ (d.getPictureCount(), 1);
    EXPECT_FALSE (rig.data->fxValues.contains (key + 50)) << "a display never creates the marker";

    // 1.8 s after construction: drawn again, still 44100 and 65535.
    EXPECT_TRUE (zvtest::pumpUntil ([&] { return d.isDirty() || d.getPictureCount() > 1; }, LofiDispPanel::firstPictureMs + 3000));
    d.getTicker().tick();
    EXPECT_GE (d.getPictureCount(), 2);
    EXPECT_EQ (d.getLastValues(), (std::pair<int, int> { 44100, 65535 }));

    // A published block with new values: taken, the marker written back to 0.
    const int before = d.getPictureCount();
    rig.data->fxValues.publish (key + 51, 3000.0f);
    rig.data->fxValues.publish (key + 52, 16.0f);
    rig.data->fxValues.publish (key + 50, 1.0f);
    d.getTicker().tick();
    EXPECT_EQ (d.getLastValues(), (std::pair<int, int> { 3000, 16 }));
    EXPECT_EQ (d.getPictureCount(), before + 1);
    EXPECT_EQ (rig.data->fxValues.read (key + 50), 0.0f);
    // The same values again: no new picture.
    rig.data->fxValues.publish (key + 50, 1.0f);
    d.getTicker().tick();
    EXPECT_EQ (d.getPictureCount(), before + 1);

    // Disabled: the staircase hides and nothing is drawn; the grid stays. Enabled again: redrawn.
    const auto drawn = d.getStaircase().getPath().toString();
    d.setEnabled (false);
    EXPECT_FALSE (d.getStaircase().isVisible());
    EXPECT_TRUE (d.getGrid().isVisible());
    EXPECT_FALSE (d.getGrid().getPath().isEmpty());
    EXPECT_FALSE (d.getTicker().isRunning());
    d.createImg ({ 44100, 65535 });
    EXPECT_EQ (d.getStaircase().getPath().toString(), drawn);
    d.setEnabled (true);
    EXPECT_TRUE (d.getStaircase().isVisible());
    d.getTicker().tick();
    EXPECT_EQ (d.getPictureCount(), before + 2);

    // Re-enabled before the engine has published: redrawn with the stored values, not with
    // the zeros an absent key reads (no rate and no levels would be a flat line).
    LofiDispPanel e (*rig.data, 29200);
    rig.editor->addAndMakeVisible (e);
    e.setBounds (0, 0, 100, 80);
    e.setEnabled (false);
    e.setEnabled (true);
    e.getTicker().tick();
    EXPECT_EQ (e.getLastValues(), (std::pair<int, int> { 44100, 65535 }));
    EXPECT_EQ (e.getPictureCount(), 1);
}

TEST (LofiPanel, TextsDefaultsLayoutPowerInitializeAndUndo)
{
    Rig rig;
    LofiScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    auto tree = p.getUnitTree();
    EXPECT_EQ (p.getPanelHeight(), 262);
    EXPECT_FALSE (rig.undo.canUndo());

    // A new unit's texts.
    struct Text { const char* p; double x; const char* text; };
    auto text = [&] (const char* prop, double x)
    {
        if (auto* k = dynamic_cast<MKnobPanel*> (p.findControl (prop)))
            return k->knob.getTextFromValue (x);
        return s.box (prop).getTextFromValue (x);
    };
    for (const auto& t : { Text { "c", 1.0, "44.1 kHz" }, Text { "d", 1.0, "16 Bit" }, Text { "e", 1.0, "100" },
                           Text { "f", 1.0, "100 %" }, Text { "g", 0.0, "20.0Hz" }, Text { "h", 1.0, "21000.0Hz" },
                           Text { "c", 0.0, "100 Hz" }, Text { "d", 0.0, "1 Bit" }, Text { "d", 0.5, "8 Bit" },
                           Text { "d", 0.999, "16 Bit" }, Text { "d", 15.0 / 15.5, "16 Bit" },
                           Text { "d", 14.99 / 15.5, "15 Bit" }, Text { "h", 0.0, "500.0Hz" } })
        EXPECT_EQ (text (t.p, t.x), t.text) << t.p << " " << t.x;
    // Every bit depth has its band of the knob: 1 .. 16 Bit.
    for (int bits = 1; bits <= 16; ++bits)
        EXPECT_EQ (text ("d", (bits - 1) / 15.5 + 1.0e-9), juce::String (bits) + " Bit");
    const char* defaults[] = { "c", "d", "e", "f", "g", "h" };
    const char* shown[] = { "44.1 kHz", "16 Bit", "100", "100 %", "20.0Hz", "21000.0Hz" };
    for (int i = 0; i < 6; ++i)
    {
        auto* k = dynamic_cast<MKnobPanel*> (p.findControl (defaults[i]));
        const double v = k != nullptr ? k->knob.getValue() : s.box (defaults[i]).getValue();
        EXPECT_EQ (text (defaults[i], v), shown[i]) << defaults[i];
    }
    EXPECT_EQ (s.mode().getSelectedIndex(), 0);
    EXPECT_EQ ((int) tree["b"], 0);
    // The rate text steps from 999.9 Hz to 1 kHz at 1000 Hz, cut not rounded.
    const double at1k = std::log (10.0) / std::log (441.01);
    EXPECT_EQ (text ("c", at1k - 1.0e-7), "999.9 Hz");
    EXPECT_EQ (text ("c", at1k + 1.0e-7), "1 kHz");
    EXPECT_EQ (s.knob ("c").knob.getTooltip(), "Sets the sampling rate.");
    EXPECT_EQ (s.box ("g").getTooltip(), "Sets the cutoff frequency of the highpass filter.");
    EXPECT_EQ (s.knob ("e").knob.getTooltip(), "Sets the quality of the bit reduction.");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (dynamic_cast<MKnobPanel*> (p.getControl (k + 1))->displayKey, key + k);

    // Layout at 250 px.
    p.setBounds (0, 0, 262, 250);
    const std::pair<const char*, juce::Rectangle<int>> places[] = {
        { "c", { 28, 194, 56, 52 } },  { "d", { 86, 194, 56, 52 } },  { "e", { 144, 194, 56, 52 } },
        { "f", { 202, 194, 56, 52 } }, { "b", { 30, 6, 29, 157 } },   { "g", { 66, 169, 74, 16 } },
        { "h", { 181, 169, 74, 16 } },
    };
    for (const auto& [prop, r] : places)
        EXPECT_EQ (p.findControl (prop)->getBounds(), r) << prop;
    EXPECT_EQ (p.getDisplay().getBounds(), juce::Rectangle<int> (64, 6, 192, 157));
    EXPECT_EQ (p.getDisplayArea(), juce::Rectangle<float> (63.0f, 5.0f, 194.0f, 159.0f));
    // Modes stacked in thirds of the selector's height.
    const int row = (int) (155 * 0.333333f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (s.mode().getButton (i).getBounds(), juce::Rectangle<int> (1, 2 + i * row, 27, row - 2)) << i;
    const auto labels = p.getLabelPath().getPath().getBounds();
    EXPECT_GE (labels.getX(), 28.0f);
    EXPECT_LE (labels.getBottom(), 188.0f);
    EXPECT_GE (labels.getY(), 166.0f);

    // A lane too low for any row: everything clamps at zero.
    p.setBounds (0, 0, 262, 30);
    for (int i = 0; i < p.getNumControls(); ++i)
        EXPECT_GE (p.getControl (i)->getHeight(), 0) << i;
    EXPECT_EQ (p.getDisplay().getHeight(), 0);
    EXPECT_EQ (p.getDisplayArea().getHeight(), 0.0f);
    p.setBounds (0, 0, 262, 250);

    // Power off: everything greyed and in place, the labels gone, the staircase hidden.
    p.getTitleBar().powerButton.setToggleState (false, juce::sendNotificationSync);
    p.powerToggled();
    for (int i = 0; i < p.getNumControls(); ++i)
    {
        EXPECT_FALSE (p.getControl (i)->isEnabled()) << i;
        EXPECT_TRUE (p.getControl (i)->isVisible()) << i;
    }
    EXPECT_FALSE (p.getDisplay().isEnabled());
    EXPECT_FALSE (p.getDisplay().getStaircase().isVisible());
    EXPECT_TRUE (p.getDisplay().getGrid().isVisible());
    EXPECT_FALSE (p.getLabelPath().isVisible());
    EXPECT_EQ (p.findControl ("c")->getBounds(), juce::Rectangle<int> (28, 194, 56, 52));
    p.getTitleBar().powerButton.setToggleState (true, juce::sendNotificationSync);
    p.powerToggled();
    EXPECT_TRUE (p.getDisplay().getStaircase().isVisible());

    // A mode click is one undo step; undoing it switches back without another.
    rig.undo.clearUndoHistory();
    rig.undo.beginNewTransaction();
    s.mode().getButton (2).triggerClick();
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 2);
    rig.undo.beginNewTransaction();
    EXPECT_TRUE (rig.undo.undo());
    zvtest::pump (30);
    EXPECT_EQ ((int) tree["b"], 0);
    EXPECT_EQ (s.mode().getSelectedIndex(), 0);
    EXPECT_FALSE (rig.undo.canUndo());
}

// Drawn at 1x and 2x at 1500 Hz and 3 bits: a coarse staircase over the grid.
TEST_F (LofiRender, CoarseStaircase)
{
    Rig rig;
    LofiScene s (rig);
    ASSERT_NE (s.panel, nullptr);
    auto& p = *s.panel;
    s.frame (262, 250);
    zvtest::pump (400);
    p.updatePowerState();
    rig.data->fxValues.publish (key + 51, 1500.0f);
    rig.data->fxValues.publish (key + 52, 8.0f);
    rig.data->fxValues.publish (key + 50, 1.0f);
    p.getDisplay().getTicker().tick();
    ASSERT_EQ (p.getDisplay().getLastValues(), (std::pair<int, int> { 1500, 8 }));
    const auto area = p.getDisplay().getBounds().toFloat().translated (4.0f, 4.0f);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paneltest::paintLane (s.lane, 270, 258, scale);
        // The staircase's flat runs are lit; few levels give few distinct heights.
        const auto& path = p.getDisplay().getStaircase().getPath();
        std::set<int> heights;
        for (float x = 10.0f; x < area.getWidth() - 10.0f; x += 5.0f)
            for (float y = 0.0f; y < area.getHeight(); y += 0.5f)
                if (path.contains (x, y) && path.contains (x + 3.0f, y) && path.contains (x - 3.0f, y))
                {
                    float bottom = y;
                    while (path.contains (x, bottom + 0.25f))
                        bottom += 0.25f;
                    const float mid = 0.5f * (y + bottom);
                    heights.insert ((int) mid);
                    float lit = 0.0f;
                    for (float v = y; v <= bottom; v += 0.25f)
                        lit = juce::jmax (lit, image.getPixelAt ((int) ((area.getX() + x) * scale),
                                                                 (int) ((area.getY() + v) * scale)).getBrightness());
                    EXPECT_GT (lit, 0.6f) << x << " " << mid;
                    break;
                }
        EXPECT_GE (heights.size(), 2u);
        EXPECT_LE (heights.size(), 8u);

        ASSERT_TRUE (paneltest::writePng (image, "lofi", scale));
    }
}
